#!/usr/bin/env python3
"""Every C++ source of src/, platform/, tests/, bench/ and tools/ is formatted as .clang-format
says: clang-format --dry-run --Werror over all of them, so a change that leaves a file
unformatted fails here instead of waiting for a formatting-only commit.

    check_format.py --clang-format PATH [--root ROOT]

The files are those git knows (tracked, and new ones not ignored); outside a git checkout,
every file under the folders. Exits 1 naming each file clang-format would change, with the
command that fixes it.
"""

import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FOLDERS = ('src', 'platform', 'tests', 'bench', 'tools')
SUFFIXES = ('.cpp', '.h', '.cc', '.hpp', '.c', '.inc')


def sources(root):
    listed = subprocess.run(['git', '-C', root, 'ls-files', '-z', '--cached', '--others',
                             '--exclude-standard', '--'] + list(FOLDERS),
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if listed.returncode == 0:
        names = [name for name in listed.stdout.decode().split('\0') if name]
    else:
        names = []
        for folder in FOLDERS:
            for parent, folders, files in os.walk(os.path.join(root, folder)):
                folders[:] = [f for f in folders if f != 'build']
                names += [os.path.relpath(os.path.join(parent, f), root) for f in files]
    return sorted(name for name in names
                  if name.endswith(SUFFIXES) and os.path.isfile(os.path.join(root, name)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--clang-format', required=True)
    parser.add_argument('--root', default=ROOT)
    options = parser.parse_args()
    names = sources(options.root)
    if not names:
        print('no C++ sources found under %s in %s' % (', '.join(FOLDERS), options.root))
        return 1
    try:
        run = subprocess.run([options.clang_format, '--dry-run', '--Werror'] + names,
                             cwd=options.root, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             text=True, errors='replace')
    except FileNotFoundError:
        print('%s is not installed (scripts/bootstrap installs clang-format)'
              % options.clang_format)
        return 1
    # clang-format names each place it would change as FILE:LINE:COLUMN: error: ...
    unformatted = []
    for line in run.stderr.splitlines():
        match = re.match(r'(.+?):(\d+):\d+: error: ', line)
        if match and match.group(1) not in unformatted:
            unformatted.append(match.group(1))
            print('%s is not formatted, first at line %s' % (match.group(1), match.group(2)))
    if run.returncode != 0 and not unformatted:
        print('clang-format failed (status %d):\n%s' % (run.returncode, run.stderr[-2000:]))
        return 1
    if unformatted:
        print('fix with: clang-format -i %s' % ' '.join(unformatted))
        return 1
    print('%d C++ sources formatted as .clang-format says' % len(names))
    return 0


if __name__ == '__main__':
    sys.exit(main())
