#!/usr/bin/env python3
"""scripts/release refuses what cannot make a working release before it builds anything: no
id, an id that is not 18 or 19 digits, the placeholder id, --app-id given twice. Each ends with
status 2 and one line that says why and where the id came from, and build/release is left as
it was. Ids of 18 and 19 digits (Discord's applications made since 2022 have 19) get past the
check to the next step, --app-id winning over TARVESK_DISCORD_APP_ID, and the script says which
id it took and from where. The build itself (CMake's own check of TARVESK_DISCORD_APP_ID)
refuses what the script refuses.

    check_refusals.py --release scripts/release
"""

import argparse
import os
import subprocess
import sys
import tempfile

CASES = [
    # arguments, TARVESK_DISCORD_APP_ID, a word the reason must hold
    ([], None, 'no Discord application id'),
    (['--app-id', '12345'], None, 'id from --app-id must be 18 or 19 decimal digits'),
    (['--app-id', '12345678901234567'], None, '18 or 19 decimal digits'),
    (['--app-id', '12345678901234567890'], None, '18 or 19 decimal digits'),
    (['--app-id', '12345678901234567x'], None, '18 or 19 decimal digits'),
    (['--app-id', ' 123456789012345678'], None, '18 or 19 decimal digits'),
    (['--app-id', '000000000000000000'], None, 'placeholder'),
    (['--app-id', '0000000000000000000'], None, 'placeholder'),
    (['--app-id'], None, 'needs'),
    # A wrong id in the variable names the variable, one on the command line the option.
    ([], '12345', 'id from TARVESK_DISCORD_APP_ID must be 18 or 19 decimal digits'),
    ([], '000000000000000000', '(from TARVESK_DISCORD_APP_ID) is the placeholder'),
    (['--app-id=000000000000000000'], '123456789012345678', '(from --app-id) is the placeholder'),
    (['--app-id', '12345'], '123456789012345678', 'id from --app-id must be 18 or 19'),
    (['--app-id', '123456789012345678', '--app-id=1234567890123456789'], None, 'given twice'),
    (['--app-id', '123456789012345678', '--app-id', '123456789012345678'], None, 'given twice'),
    (['--unknown'], None, 'unknown argument'),
]

# Ids the script must take: arguments, TARVESK_DISCORD_APP_ID, the line that says which id it
# took. Without a commit to take SOURCE_DATE_EPOCH from, the step after the id's check, it then
# stops with status 1, before it builds anything.
ACCEPTED = [
    (['--app-id', '123456789012345678'], None,
     'release: Discord application 123456789012345678, from --app-id'),
    (['--app-id=1234567890123456789'], None,
     'release: Discord application 1234567890123456789, from --app-id'),
    ([], '1234567890123456789',
     'release: Discord application 1234567890123456789, from TARVESK_DISCORD_APP_ID'),
    (['--app-id', '123456789012345678'], '1234567890123456789',
     'release: Discord application 123456789012345678, from --app-id '
     '(TARVESK_DISCORD_APP_ID=1234567890123456789 is not used: --app-id wins)'),
]

# What the build refuses by itself, for a build that does not go through scripts/release.
CMAKE_REFUSED = ['12345678901234567', '12345678901234567890', '12345678901234567x']


def check_accepted(release):
    problems = []
    for arguments, variable, said in ACCEPTED:
        environment = {k: v for k, v in os.environ.items()
                       if k not in ('TARVESK_DISCORD_APP_ID', 'SOURCE_DATE_EPOCH')}
        if variable is not None:
            environment['TARVESK_DISCORD_APP_ID'] = variable
        environment['GIT_DIR'] = os.path.join(os.path.dirname(release), 'no such repository')
        run = subprocess.run([release] + arguments, env=environment, text=True,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        what = '%s with TARVESK_DISCORD_APP_ID=%s' % (' '.join(arguments) or '(no arguments)',
                                                      variable)
        if run.returncode != 1 or 'SOURCE_DATE_EPOCH is unset' not in run.stderr:
            problems.append('%s: expected the id taken and a stop for the missing commit time '
                            '(status 1), got status %d, %r' % (what, run.returncode, run.stderr))
        if run.stdout.splitlines() != [said]:
            problems.append('%s: expected it to say %r, it said %r' % (what, said, run.stdout))
    return problems


def check_cmake_refuses(root):
    problems = []
    with tempfile.TemporaryDirectory() as build:
        for app_id in CMAKE_REFUSED:
            run = subprocess.run(['cmake', '-S', root, '-B', os.path.join(build, app_id),
                                  '-DTARVESK_DISCORD_APP_ID=' + app_id], text=True,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
            # CMake wraps its messages.
            if run.returncode == 0 or ('must be 18 or 19 decimal digits'
                                       not in ' '.join(run.stdout.split())):
                problems.append('cmake -DTARVESK_DISCORD_APP_ID=%s: status %d, expected the '
                                'refusal of the id:\n%s' % (app_id, run.returncode, run.stdout))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--release', required=True)
    options = parser.parse_args()
    marker = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(options.release))),
                          'build', 'release')
    before = os.path.exists(marker) and os.stat(marker).st_mtime
    problems = []
    for arguments, variable, reason in CASES:
        environment = {k: v for k, v in os.environ.items() if k != 'TARVESK_DISCORD_APP_ID'}
        if variable is not None:
            environment['TARVESK_DISCORD_APP_ID'] = variable
        run = subprocess.run([options.release] + arguments, env=environment, text=True,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        lines = run.stderr.splitlines()
        what = '%s with TARVESK_DISCORD_APP_ID=%s' % (' '.join(arguments) or '(no arguments)',
                                                      variable)
        if run.returncode != 2:
            problems.append('%s: exit status %d, expected 2' % (what, run.returncode))
        if len(lines) != 1 or reason not in lines[0] or run.stdout:
            problems.append('%s: expected one line saying "%s", got %r %r'
                            % (what, reason, run.stdout, run.stderr))
    problems += check_accepted(options.release)
    if (os.path.exists(marker) and os.stat(marker).st_mtime) != before:
        problems.append('a refused release touched %s' % marker)
    problems += check_cmake_refuses(os.path.dirname(os.path.dirname(marker)))
    for problem in problems:
        print(problem)
    print('%d refusals, %d accepted ids and %d refusals of the build checked'
          % (len(CASES), len(ACCEPTED), len(CMAKE_REFUSED)))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
