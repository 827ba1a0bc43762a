#!/usr/bin/env python3
"""The players' two descriptions of what the presence shows, the README's list under its
first heading and "What it shows" in docs/Tarvesk-readme.txt (the release's text), quote the
same texts, and each quoted text is one the plug-in ships (a string literal in src/): a text
changed in the code and not in the descriptions, or in one description only, fails here.

The two guides for players from installing to the end of troubleshooting agree on what a
player acts on: the same web addresses, the same load errors ("Error: 126", "error 193") and
the same file names; and both quote the unsupported-exe box line by line as the plug-in shows
it (its caption, then its text as the code writes it).

    check_player_texts.py --root ROOT
"""

import argparse
import glob
import os
import re
import sys

QUOTED = re.compile(r'"([^"\n]+)"')


def between(path, start, end):
    with open(path, encoding='utf-8') as file:
        text = file.read()
    begin = text.find(start)
    stop = text.find(end, begin + 1)
    if begin < 0 or stop < 0:
        sys.exit('%s: no section from %r to %r' % (path, start, end))
    return text[begin + len(start):stop]


def quoted(text):
    return set(QUOTED.findall(' '.join(text.split())))


FACTS = (('web address', re.compile(r'https://[^\s)>\]]+')),
         ('load error', re.compile(r'[Ee]rror:? (\d+)')),
         ('file', re.compile(r'[\w./<>-]+\.(?:zip|dll|exe|asi)\b')))


def facts(text):
    # A Windows path is written with backslashes for players, with slashes in the README.
    text = text.replace('\\', '/')
    found = set()
    for kind, pattern in FACTS:
        found |= {(kind, match.group(match.lastindex or 0)) for match in pattern.finditer(text)}
    # A name with a placeholder (the zip's <version>) is the README's alone.
    return {(kind, value) for kind, value in found if '<' not in value}


def unsupported_box(root):
    """The box's caption and lines, from the code that shows it."""
    with open(os.path.join(root, 'src', 'attach', 'attach.windows.cpp'), encoding='latin-1') as file:
        code = file.read()
    text = re.search(r'kUnsupportedHostText\[\] =\s*((?:"(?:[^"\\]|\\.)*"\s*)+);', code)
    caption = re.search(r'kUnsupportedHostCaption\[\] = "([^"]*)";', code)
    if not text or not caption:
        sys.exit('src/attach/attach.windows.cpp: no kUnsupportedHostText or caption found')
    joined = ''.join(re.findall(r'"((?:[^"\\]|\\.)*)"', text.group(1)))
    return [caption.group(1)] + joined.encode().decode('unicode_escape').split('\n')


def quotes_box(text, box):
    """Whether the box's lines stand in text one under the other, as they appear."""
    lines = [line.strip() for line in text.split('\n')]
    for index in range(len(lines) - len(box) + 1):
        if lines[index:index + len(box)] == box:
            return True
    return False


def guide_problems(root):
    readme = between(os.path.join(root, 'README.md'), '## Installing (players)', '\n## Uninstalling')
    player = between(os.path.join(root, 'docs', 'Tarvesk-readme.txt'), 'What else you need\n',
                     '\nUninstalling\n')
    problems = []
    for kind, value in sorted(facts(readme) - facts(player)):
        problems.append('README.md tells players the %s %s, docs/Tarvesk-readme.txt does not'
                        % (kind, value))
    for kind, value in sorted(facts(player) - facts(readme)):
        problems.append('docs/Tarvesk-readme.txt tells players the %s %s, README.md does not'
                        % (kind, value))
    box = unsupported_box(root)
    for name, text in (('README.md', readme), ('docs/Tarvesk-readme.txt', player)):
        if not quotes_box(text, box):
            problems.append('%s does not quote the unsupported-exe box as it appears: %s'
                            % (name, ' / '.join(box)))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--root', required=True)
    root = parser.parse_args().root
    readme = quoted(between(os.path.join(root, 'README.md'), 'What your friends see on Discord:',
                            '\n## '))
    player = quoted(between(os.path.join(root, 'docs', 'Tarvesk-readme.txt'),
                            'What it shows\n-------------', '\n\n\n'))
    literals = set()
    for path in glob.glob(os.path.join(root, 'src', '**', '*.[ch]*'), recursive=True):
        with open(path, encoding='latin-1') as file:
            literals |= set(re.findall(r'"((?:[^"\\\n]|\\.)*)"', file.read()))
    problems = []
    for text in sorted(readme - player):
        problems.append('README.md quotes "%s", docs/Tarvesk-readme.txt does not' % text)
    for text in sorted(player - readme):
        problems.append('docs/Tarvesk-readme.txt quotes "%s", README.md does not' % text)
    for text in sorted((readme | player) - literals):
        problems.append('"%s" is quoted for players but is no text in src/' % text)
    if not readme:
        problems.append('README.md quotes no text of the plug-in in its description')
    problems += guide_problems(root)
    for problem in problems:
        print(problem)
    print('%d texts quoted in both descriptions' % len(readme & player))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
