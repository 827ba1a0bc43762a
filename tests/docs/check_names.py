#!/usr/bin/env python3
"""Every file and every code name that README.md and docs/*.md name exists in the tree, so a
recipe or a pointer cannot go stale silently when the code moves on.

What is checked, in inline code (`...`), in indented command lines and in links:

  - paths: a word with a slash or a file suffix (`src/host/tick_reads.h`, `CMakeLists.txt`,
    `tests/sessions/*.log`). One with a slash must exist under the root (a glob must match); a
    bare file name must be the name of some file in the tree. Placeholders (NAME, FILE,
    SCENARIO, <version>, name, ...) stand for any part. Left out: build products (under build/,
    and .asi, .dll, .exe, .zip and .html files, which the player's side names too), web
    addresses, options, and the file names the release zip gives its entries.
  - code names: a word in CamelCase (`ComposeLapRace`, `kFixedImageKeys`), with an underscore
    (`TARVESK_GAME_VALUES`, `has_modrm`, `docs.player_texts`), with :: (`host::GetRaceType`), or
    a call (`MissedReads()`). It must stand as a whole word in the code, the build files, the
    scripts or the tests (not in the Markdown pages, which would find themselves); a
    placeholder in it (<Name>, ...) stands for any letters. Left out: quoted texts (UI texts,
    image keys), environment assignments' values, and the names of the naming styles.
  - links: a relative link's file exists, and an anchor names a heading of that page.

Generated sections (between <!-- NAME:begin --> and <!-- NAME:end -->) and fenced blocks (which
show output) are left out: their own checks keep them current.

    check_names.py [--root ROOT] [FILE...]

Exits 1 with FILE:LINE: and the name for each one that is not in the tree.
"""

import argparse
import fnmatch
import glob
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SUFFIXES = ('.md', '.txt', '.cpp', '.h', '.py', '.scenario', '.log', '.conf', '.json', '.cmake',
            '.in', '.def', '.expected', '.rc', '.sh')
PRODUCT_SUFFIXES = ('.asi', '.dll', '.exe', '.zip', '.html')
# Words that stand for any name in a recipe.
PLACEHOLDER = re.compile(r'<[^>]*>|\.\.\.|(?<![A-Za-z0-9])(?:NAME|FILE|DIR|SCENARIO|VERSION|name)'
                         r'(?![A-Za-z0-9])')
# The names of naming styles: words about code names, not code names.
STYLE_NAMES = {'UpperCamelCase', 'lowerCamelCase', 'lower_snake_case', 'TARVESK_UPPER_SNAKE'}
INLINE_CODE = re.compile(r'`([^`]+)`')
LINK = re.compile(r'\]\(([^)\s]+)\)')
GENERATED = re.compile(r'<!-- ([\w-]+):begin -->.*?<!-- \1:end -->', re.S)
FENCED = re.compile(r'^```.*?^```', re.S | re.M)
INDENTED = re.compile(r'^(?: {4}|\t)(?! *[-*\d]).*$', re.M)
CAMEL = re.compile(r'[a-z0-9][A-Z]|^k[A-Z]')


def tree_files(root):
    listed = subprocess.run(['git', '-C', root, 'ls-files', '-z', '--cached', '--others',
                             '--exclude-standard'], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    if listed.returncode == 0:
        names = [name for name in listed.stdout.decode().split('\0') if name]
    else:
        names = []
        for folder, folders, files in os.walk(root):
            folders[:] = [f for f in folders if f not in ('.git', 'build')]
            names += [os.path.relpath(os.path.join(folder, f), root) for f in files]
    return sorted(name for name in names if os.path.isfile(os.path.join(root, name)))


def code_text(root, files):
    """Everything a code name can stand in: all but the Markdown pages and docs/."""
    parts = []
    for name in files:
        if name.endswith('.md') or name.startswith('docs/') or '/corpus/' in name:
            continue
        with open(os.path.join(root, name), 'rb') as file:
            data = file.read()
        if b'\0' not in data:
            parts.append(data.decode('utf-8', 'replace'))
    return '\n'.join(parts)


def release_entries(root):
    """The names scripts/release gives the zip's entries ("NAME=path" arguments)."""
    path = os.path.join(root, 'scripts', 'release')
    if not os.path.exists(path):
        return set()
    with open(path) as file:
        return set(re.findall(r'"([\w./-]+)=\$', file.read()))


def blank(match):
    return re.sub(r'[^\n]', ' ', match.group(0))


def slug(heading):
    text = re.sub(r'[^\w\- ]', '', heading.strip().lower())
    return text.replace(' ', '-')


def anchors(path):
    with open(path, encoding='utf-8') as file:
        text = FENCED.sub(blank, file.read())
    return {slug(title) for title in re.findall(r'^#+ (.+)$', text, re.M)}


class Tree:
    def __init__(self, root):
        self.root = root
        self.files = tree_files(root)
        self.basenames = {os.path.basename(name) for name in self.files}
        self.folders = {os.path.dirname(name) for name in self.files}
        for folder in list(self.folders):
            while folder:
                folder = os.path.dirname(folder)
                self.folders.add(folder)
        self.code = code_text(root, self.files)
        self.entries = release_entries(root)

    def has_path(self, word):
        pattern = PLACEHOLDER.sub('*', word).rstrip('/')
        if '/' not in pattern:
            return any(fnmatch.fnmatchcase(name, pattern) for name in self.basenames) or \
                os.path.exists(os.path.join(self.root, pattern))
        if any(c in pattern for c in '*?['):
            return any(fnmatch.fnmatchcase(name, pattern) for name in self.files) or \
                any(fnmatch.fnmatchcase(name, pattern) for name in self.folders)
        return pattern in self.files or pattern in self.folders

    def has_name(self, word):
        parts = PLACEHOLDER.split(word)
        pattern = r'\w*'.join(re.escape(part) for part in parts)
        if '*' in word:
            pattern = pattern.replace(r'\*', r'\S*')
        return re.search(r'(?<![\w])%s(?![\w])' % pattern, self.code) is not None


def path_word(word):
    """The word as a path to check, or None."""
    if word.startswith(('-', 'http:', 'https:', '#', '$')) or '://' in word or '"' in word:
        return None
    # A path on the player's machine, not in the tree.
    if word.startswith(('/', '~')):
        return None
    word = word.strip('\'(),;:')
    if not word or word.startswith('build/') or word.lower().endswith(PRODUCT_SUFFIXES):
        return None
    if '=' in word:
        return None
    if re.fullmatch(r'\.\w+', word):  # a suffix alone (".cpp"), unless a file has that name
        return word if word == '.clang-format' else None
    if '/' in word and re.search(r'[A-Za-z]', word):
        return word
    if word.endswith(SUFFIXES) or word == '.clang-format':
        return word
    return None


def name_word(word):
    """The word as a code name to check, or None."""
    if word.startswith(('-', '"', "'", '#', '\\')) or '"' in word or '/' in word:
        return None
    word = word.split('=', 1)[0]
    word = re.sub(r'\(.*\)$', '', word) if re.match(r'\w', word) else word
    word = word.strip(',;:.')
    if not word or word in STYLE_NAMES or not re.match(r'[A-Za-z_]', word):
        return None
    if word.endswith(SUFFIXES) or not re.fullmatch(r'[\w:<>.*]+', word):
        return None
    bare = PLACEHOLDER.sub('', word)
    if '::' in word or '_' in bare or CAMEL.search(bare):
        return word
    return None


def check_page(tree, path, relative):
    with open(path, encoding='utf-8') as file:
        original = file.read()
    text = FENCED.sub(blank, GENERATED.sub(blank, original))
    problems = []

    def line_of(offset):
        return text.count('\n', 0, offset) + 1

    seen = set()
    for match in INLINE_CODE.finditer(text):
        span = match.group(1)
        # The form of a list entry, X(Kind, Name, ...), names its parameters, not code.
        words = [] if span.startswith('X(') else span.split()
        for word in words:
            path_name = path_word(word)
            if path_name is not None:
                if path_name not in tree.entries and not tree.has_path(path_name):
                    problems.append('%s:%d: `%s`: the path %s is not in the tree'
                                    % (relative, line_of(match.start()), span, path_name))
                continue
            # In a span of several words only a word of code form is a code name.
            code_name = name_word(word.strip('(){}'))
            if code_name is not None and (code_name, span) not in seen:
                seen.add((code_name, span))
                if not tree.has_name(code_name):
                    problems.append('%s:%d: `%s`: the name %s is not in the code'
                                    % (relative, line_of(match.start()), span, code_name))
    for match in INDENTED.finditer(text):
        for word in match.group(0).split():
            if word.startswith('#'):
                break
            path_name = path_word(word)
            if path_name is not None and path_name not in tree.entries and \
                    not tree.has_path(path_name):
                problems.append('%s:%d: the path %s is not in the tree'
                                % (relative, line_of(match.start()), path_name))
    folder = os.path.dirname(path)
    for match in LINK.finditer(text):
        target = match.group(1)
        if re.match(r'[a-z]+:', target):
            continue
        file_part, _, anchor = target.partition('#')
        linked = os.path.normpath(os.path.join(folder, file_part)) if file_part else path
        where = '%s:%d: link %s' % (relative, line_of(match.start()), target)
        if not os.path.exists(linked):
            problems.append('%s: no such file' % where)
        elif anchor and linked.endswith('.md') and anchor not in anchors(linked):
            problems.append('%s: %s has no heading for #%s'
                            % (where, os.path.relpath(linked, tree.root), anchor))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--root', default=ROOT)
    parser.add_argument('pages', nargs='*', metavar='FILE',
                        help='pages to check (default: README.md and docs/*.md)')
    options = parser.parse_args()
    root = os.path.abspath(options.root)
    pages = options.pages or ([os.path.join(root, 'README.md')] +
                              sorted(glob.glob(os.path.join(root, 'docs', '*.md'))))
    tree = Tree(root)
    problems = []
    for page in pages:
        problems += check_page(tree, os.path.abspath(page), os.path.relpath(page, root))
    for problem in problems:
        print(problem)
    print('%d pages checked, %d names not found' % (len(pages), len(problems)))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
