#!/usr/bin/env python3
"""The players' two descriptions of what the presence shows, the README's list under its
first heading and "What it shows" in docs/Tarvesk-readme.txt (the release's text), quote the
same texts, and each quoted text is one the plug-in ships (a string literal in src/): a text
changed in the code and not in the descriptions, or in one description only, fails here.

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
    for problem in problems:
        print(problem)
    print('%d texts quoted in both descriptions' % len(readme & player))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
