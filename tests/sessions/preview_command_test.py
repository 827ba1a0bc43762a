#!/usr/bin/env python3
"""The preview's command line answers before any work is done: `scripts/preview --help` prints
the options at once, installing and building nothing, and a page path that cannot be written is
refused in one line, with exit code 2, before the session is played (no traceback, no timeline)
and, by scripts/preview, before anything is built. The check of a page path leaves no file
behind. A session of one change says "1 change" in the timeline and on the page.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# A page path, and the one line the preview must answer with ({work} is the test's folder).
UNWRITABLE_PAGES = [
    ('{work}/no such folder/session.html',
     'preview: cannot write the page {work}/no such folder/session.html: the folder '
     '{work}/no such folder does not exist'),
    ('{work}', 'preview: cannot write the page {work}: it is a folder'),
    ('', 'preview: --html needs a file name'),
]
# Permission bits say yes to root here: only writing shows that /proc takes no files.
if os.path.isdir('/proc'):
    UNWRITABLE_PAGES.append(('/proc/x.html', 'preview: cannot write the page /proc/x.html: the '
                             'folder /proc takes no new files'))


def check_help(work):
    build = os.path.join(work, 'help-build')
    started = time.monotonic()
    run = subprocess.run([os.path.join(ROOT, 'scripts', 'preview'), '--build-dir', build,
                          '--help'], capture_output=True, text=True, timeout=60)
    took = time.monotonic() - started
    failures = []
    if run.returncode != 0 or not run.stdout.startswith('usage: scripts/preview '):
        failures.append('--help: exit code %d, printed %r' % (run.returncode, run.stdout[:200]))
    for option in ('--scenario', '--html', '--build-dir'):
        if option not in run.stdout:
            failures.append('--help does not name %s' % option)
    if run.stderr:
        failures.append('--help wrote to stderr: %r' % run.stderr[:500])
    if os.path.exists(build):
        failures.append('--help created the build folder %s' % build)
    # Installing or configuring takes seconds even when nothing is missing.
    if took > 5:
        failures.append('--help took %.1f s' % took)
    return failures


def check_unwritable(preview, work):
    scenario = os.path.join(HERE, 'tour.scenario')
    failures = []
    for page, message in UNWRITABLE_PAGES:
        page, message = page.format(work=work), message.format(work=work)
        # No programs exist at these paths: the page must be refused before they are looked for.
        run = subprocess.run([sys.executable, preview, '--scenario', scenario, '--html', page,
                              '--build-dir', os.path.join(work, 'no-build')],
                             capture_output=True, text=True, timeout=60)
        if run.returncode != 2 or run.stderr.splitlines() != [message] or run.stdout:
            failures.append('--html %s: exit code %d, stdout %r, stderr %r; expected 2 and %r'
                            % (page, run.returncode, run.stdout, run.stderr, message))
    # scripts/preview refuses it before it installs or builds anything.
    page, message = (text.format(work=work) for text in UNWRITABLE_PAGES[0])
    build = os.path.join(work, 'refused-build')
    started = time.monotonic()
    run = subprocess.run([os.path.join(ROOT, 'scripts', 'preview'), '--build-dir', build,
                          '--scenario', scenario, '--html', page],
                         capture_output=True, text=True, timeout=60)
    took = time.monotonic() - started
    if run.returncode != 2 or run.stderr.splitlines() != [message] or run.stdout:
        failures.append('scripts/preview --html %s: exit code %d, stdout %r, stderr %r; expected '
                        '2 and %r' % (page, run.returncode, run.stdout, run.stderr, message))
    if os.path.exists(build) or took > 5:
        failures.append('scripts/preview --html %s: built or installed first (%.1f s)'
                        % (page, took))
    # A path that can be written is tried and left as it was.
    page = os.path.join(work, 'new.html')
    run = subprocess.run([sys.executable, preview, '--scenario', scenario, '--html', page,
                          '--options-only'], capture_output=True, text=True, timeout=60)
    if run.returncode != 0 or run.stderr or os.path.lexists(page):
        failures.append('--html %s (writable): exit code %d, stderr %r, file left: %s'
                        % (page, run.returncode, run.stderr, os.path.lexists(page)))
    return failures


def check_one_change(preview, work, programs):
    """The boot session is one change (the boot presence, sent twice)."""
    page = os.path.join(work, 'boot.html')
    run = subprocess.run([sys.executable, preview, '--scenario',
                          os.path.join(ROOT, 'tests', 'e2e', 'sessions', 'boot.scenario'),
                          '--html', page, '--work', os.path.join(work, 'boot')] + programs,
                         capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        return ['the boot session failed (%d):\n%s%s' % (run.returncode, run.stdout, run.stderr)]
    failures = []
    first = run.stdout.splitlines()[0] if run.stdout else ''
    if not first.startswith('boot: 1 change, 2 Discord updates, '):
        failures.append('the timeline\'s summary: %r' % first)
    with open(page, encoding='utf-8') as file:
        if '1 change of the presence, 2 Discord updates' not in file.read():
            failures.append('the page\'s summary does not say "1 change of the presence, 2 '
                            'Discord updates"')
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--preview', required=True, help='tools/preview/preview.py')
    parser.add_argument('--work', required=True)
    # --wine-run, --simgame, --plugin, --recorder: the programs, passed on to the preview.
    options, programs = parser.parse_known_args()
    work = os.path.abspath(options.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    failures = (check_help(work) + check_unwritable(options.preview, work)
                + check_one_change(options.preview, work, programs))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
