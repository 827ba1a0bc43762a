"""The generated parts of README.md and docs/: text between a <!-- NAME:begin --> and a
<!-- NAME:end --> marker, written only by the command that owns it. With check=True nothing
is written; a section that differs from what the command would write now fails, naming the
command, so an outdated page cannot pass the tests."""

import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def markers(name):
    return '<!-- %s:begin -->' % name, '<!-- %s:end -->' % name


def update(path, name, body, command, check=False):
    """Puts body between the markers of section name in path (relative to the repository).
    Returns 0, or 1 when checking found the section out of date."""
    full = os.path.join(ROOT, path)
    begin_marker, end_marker = markers(name)
    with open(full, encoding='utf-8') as file:
        text = file.read()
    begin = text.find(begin_marker)
    end = text.find(end_marker)
    if begin < 0 or end < begin:
        sys.exit('%s has no %s ... %s markers' % (path, begin_marker, end_marker))
    updated = text[:begin + len(begin_marker)] + '\n' + body.rstrip('\n') + '\n' + text[end:]
    if updated == text:
        print('%s: section %s is up to date' % (path, name))
        return 0
    if check:
        print('%s: section %s is out of date; regenerate it with %s' % (path, name, command))
        return 1
    with open(full, 'w', encoding='utf-8') as file:
        file.write(updated)
    print('%s: section %s rewritten' % (path, name))
    return 0


USAGE = """usage: tools/docs/sections.py FILE NAME COMMAND < BODY
Puts BODY, read from standard input, between the <!-- NAME:begin --> and <!-- NAME:end -->
markers of FILE (relative to the repository); COMMAND is the command that owns the section.
"""


def main(arguments):
    """sections.py FILE NAME COMMAND < BODY: the section from standard input, for the shell
    scripts that generate one."""
    if arguments[:1] in (['-h'], ['--help']):
        sys.stdout.write(USAGE)
        return 0
    if len(arguments) != 3 or any(argument.startswith('-') for argument in arguments):
        sys.stderr.write('sections.py: expected FILE NAME COMMAND, got %s (see '
                         'tools/docs/sections.py --help)\n' % (' '.join(arguments) or 'nothing'))
        return 2
    path, name, command = arguments
    return update(path, name, sys.stdin.read(), command)


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
