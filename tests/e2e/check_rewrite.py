#!/usr/bin/env python3
"""run_session.py --rewrite (what scripts/rewrite-log runs) touches only an expected log that
differs from the run: one the run still matches is kept byte for byte, even when its two
threads' lines stand in another order than this run wrote them or it holds comments, and
nothing is printed as a difference; one that differs is rewritten and the difference shown.

    check_rewrite.py --wine-run W --simgame EXE --plugin ASI --recorder DLL --app-id ID
                     --work DIR
"""

import argparse
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCENARIO = os.path.join(HERE, 'sessions', 'boot.scenario')
EXPECTED = os.path.join(HERE, 'sessions', 'boot.log')


def matching_variant(lines):
    """boot.log with a comment and the worker's init line before the hooks line: the
    comparison ignores how the threads interleave, so the run still matches it."""
    hooks = next(i for i, line in enumerate(lines) if line.startswith('hooks '))
    init = next(i for i, line in enumerate(lines) if line.startswith('init thread=worker'))
    assert hooks < init, 'boot.log no longer has the hooks line before the init line'
    lines = list(lines)
    lines.insert(hooks, lines.pop(init))
    return ['# kept: the run still matches this log\n'] + lines


def differing_variant(lines):
    changed = [line.replace('"Booting up..."', '"Booting down..."', 1) for line in lines]
    assert changed != lines, 'boot.log no longer shows "Booting up..."'
    return changed


def rewrite(options, expected, work):
    return subprocess.run(
        [sys.executable, os.path.join(HERE, 'run_session.py'), '--rewrite',
         '--wine-run', options.wine_run, '--simgame', options.simgame, '--plugin', options.plugin,
         '--recorder', options.recorder, '--app-id', options.app_id, '--work', work,
         '--scenario', SCENARIO, '--expected', expected],
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors='replace',
        timeout=180)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    for name in ('--wine-run', '--simgame', '--plugin', '--recorder', '--app-id', '--work'):
        parser.add_argument(name, required=True)
    options = parser.parse_args()
    work = os.path.abspath(options.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with open(EXPECTED, encoding='latin-1') as file:
        original = file.readlines()
    problems = []

    kept = os.path.join(work, 'kept.log')
    lines = matching_variant(original)
    with open(kept, 'w', encoding='latin-1', newline='\n') as file:
        file.writelines(lines)
    run = rewrite(options, kept, os.path.join(work, 'kept'))
    with open(kept, encoding='latin-1') as file:
        after = file.readlines()
    if run.returncode != 0 or after != lines or '+++ ' in run.stdout or \
            'unchanged' not in run.stdout:
        problems.append('a log the run still matches was not kept as it is (exit %d):\n%s\n'
                        'the log now:\n%s' % (run.returncode, run.stdout, ''.join(after)))

    changed = os.path.join(work, 'changed.log')
    with open(changed, 'w', encoding='latin-1', newline='\n') as file:
        file.writelines(differing_variant(original))
    run = rewrite(options, changed, os.path.join(work, 'changed'))
    with open(changed, encoding='latin-1') as file:
        after = file.read()
    shown = [line for line in run.stdout.splitlines() if line[:1] in '-+' and 'Booting' in line]
    if run.returncode != 0 or 'Booting down' in after or 'details="Booting up..."' not in after:
        problems.append('a log that differs from the run was not rewritten (exit %d):\n%s'
                        % (run.returncode, run.stdout))
    if not any(line.startswith('-') and 'Booting down' in line for line in shown) or \
            not any(line.startswith('+') and 'Booting up...' in line for line in shown):
        problems.append('the rewrite did not show the changed line:\n%s' % run.stdout)

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
