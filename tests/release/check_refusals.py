#!/usr/bin/env python3
"""scripts/release refuses what cannot make a working release before it builds anything: no
id, an id that is not 18 digits, the placeholder id. Each ends with status 2 and one line
that says why, and build/release is left as it was.

    check_refusals.py --release scripts/release
"""

import argparse
import os
import subprocess
import sys

CASES = [
    # arguments, TARVESK_DISCORD_APP_ID, a word the reason must hold
    ([], None, 'no Discord application id'),
    (['--app-id', '12345'], None, '18 decimal digits'),
    (['--app-id', '1234567890123456789'], None, '18 decimal digits'),
    (['--app-id', '12345678901234567x'], None, '18 decimal digits'),
    (['--app-id', '000000000000000000'], None, 'placeholder'),
    (['--app-id'], None, 'needs'),
    ([], '12345', '18 decimal digits'),
    ([], '000000000000000000', 'placeholder'),
    (['--app-id=000000000000000000'], '123456789012345678', 'placeholder'),
    (['--unknown'], None, 'unknown argument'),
]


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
    if (os.path.exists(marker) and os.stat(marker).st_mtime) != before:
        problems.append('a refused release touched %s' % marker)
    for problem in problems:
        print(problem)
    print('%d refusals checked' % len(CASES))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
