#!/usr/bin/env python3
"""Every command a contributor runs answers --help and refuses what it does not know, before it
does any work: each file of scripts/, each tool of tools/ (an executable file, or a Python file
with a main) and each native tool given with --program.

  - `COMMAND --help`: status 0, a usage on stdout that names the command, nothing on stderr;
  - `COMMAND --no-such-option`: status 2, nothing on stdout, one line on stderr that names the
    option;
  - a command that needs arguments, run without any, answers like the unknown option: status
    2, one line on stderr;
  - none of these runs anything: the programs the scripts build, install and run with (cmake, ctest,
    wine, apt-get, dpkg, sudo, ...) are replaced by stand-ins that note each call, and no call
    may be noted; each answer comes within a few seconds.

    check_commands.py [--root ROOT] [--program PATH]...
"""

import argparse
import os
import stat
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# What a script must not start while it only answers its command line.
WORK_PROGRAMS = ('cmake', 'ctest', 'make', 'wine', 'wine64', 'wineserver', 'wineboot',
                 'apt-get', 'apt', 'dpkg', 'dpkg-query', 'sudo', 'valgrind', 'chromium',
                 'i686-w64-mingw32-g++', 'g++', 'clang++', 'clang-format', 'flock')
BOGUS = '--no-such-option'
# The commands that do nothing useful without arguments.
NEEDS_ARGUMENTS = {'scripts/rewrite-log', 'scripts/wine-run', 'sections.py', 'package.py'}
SECONDS = 10


def commands(root, programs):
    """(name the usage must hold, command line) of every command."""
    found = []
    scripts = os.path.join(root, 'scripts')
    for name in sorted(os.listdir(scripts)):
        path = os.path.join(scripts, name)
        if os.path.isfile(path):
            found.append(('scripts/' + name, [path]))
    for folder, folders, files in sorted(os.walk(os.path.join(root, 'tools'))):
        folders.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            with open(path, 'rb') as file:
                text = file.read()
            executable = os.stat(path).st_mode & stat.S_IXUSR
            if executable and text.startswith(b'#!'):
                found.append((name, [path]))
            elif name.endswith('.py') and b"if __name__ == '__main__':" in text:
                found.append((name, [sys.executable, path]))
    for path in programs:
        found.append((os.path.basename(path), [os.path.abspath(path)]))
    return found


def stand_ins(folder, record):
    for name in WORK_PROGRAMS:
        path = os.path.join(folder, name)
        with open(path, 'w') as file:
            file.write('#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' % (name, record))
        os.chmod(path, 0o755)


def run(command, environment, work, record):
    open(record, 'w').close()
    started = time.monotonic()
    try:
        answer = subprocess.run(command, cwd=work, env=environment, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, errors='replace',
                                timeout=SECONDS * 3)
    except subprocess.TimeoutExpired:
        return None, SECONDS * 3, []
    took = time.monotonic() - started
    with open(record) as file:
        calls = file.read().splitlines()
    return answer, took, calls


def check(name, command, environment, work, record):
    problems = []
    answer, took, calls = run(command + ['--help'], environment, work, record)
    if answer is None:
        return ['%s --help: no answer within %d s' % (name, SECONDS * 3)]
    if answer.returncode != 0:
        problems.append('--help: status %d, not 0 (stderr %r)' % (answer.returncode,
                                                                   answer.stderr[-300:]))
    if name not in answer.stdout:
        problems.append('--help: the usage on stdout does not name %s: %r'
                        % (name, answer.stdout[:200]))
    if answer.stderr:
        problems.append('--help: wrote to stderr: %r' % answer.stderr[:300])
    if calls or took > SECONDS:
        problems.append('--help: did work (%.1f s; ran %s)' % (took, calls or 'nothing'))

    answer, took, calls = run(command + [BOGUS], environment, work, record)
    if answer is None:
        return problems + ['%s %s: no answer within %d s' % (name, BOGUS, SECONDS * 3)]
    lines = answer.stderr.splitlines()
    if answer.returncode != 2:
        problems.append('%s: status %d, not 2' % (BOGUS, answer.returncode))
    if len(lines) != 1 or BOGUS not in lines[0] or answer.stdout:
        problems.append('%s: expected one line naming the option on stderr and nothing on '
                        'stdout, got stdout %r, stderr %r' % (BOGUS, answer.stdout[:200],
                                                              answer.stderr[:300]))
    if calls or took > SECONDS:
        problems.append('%s: did work (%.1f s; ran %s)' % (BOGUS, took, calls or 'nothing'))

    if name in NEEDS_ARGUMENTS:
        answer, took, calls = run(command, environment, work, record)
        if answer is None:
            return problems + ['%s (no arguments): no answer within %d s' % (name, SECONDS * 3)]
        if answer.returncode != 2 or len(answer.stderr.splitlines()) != 1 or answer.stdout:
            problems.append('(no arguments): expected status 2 and one line on stderr, got %d, '
                            'stdout %r, stderr %r' % (answer.returncode, answer.stdout[:200],
                                                      answer.stderr[:300]))
        if calls or took > SECONDS:
            problems.append('(no arguments): did work (%.1f s; ran %s)'
                            % (took, calls or 'nothing'))
    return ['%s %s' % (name, problem) for problem in problems]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--root', default=ROOT)
    parser.add_argument('--program', action='append', default=[],
                        help='a built tool to check as well')
    options = parser.parse_args()
    found = commands(options.root, options.program)
    problems = ['%s is not among the commands found' % name for name in
                sorted(NEEDS_ARGUMENTS - {name for name, _ in found})]
    with tempfile.TemporaryDirectory(prefix='tarvesk-commands-') as work:
        bin_folder = os.path.join(work, 'bin')
        os.makedirs(bin_folder)
        record = os.path.join(work, 'calls')
        stand_ins(bin_folder, record)
        environment = dict(os.environ, PATH=bin_folder + os.pathsep + os.environ['PATH'])
        for name, command in found:
            problems += check(name, command, environment, work, record)
    for problem in problems:
        print(problem)
    print('%d commands checked: %s' % (len(found), ', '.join(name for name, _ in found)))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
