#!/usr/bin/env python3
"""Two rules of the code's structure, checked over the files git tracks:

- Layers point down. Nothing includes src/attach (the DLL's entry); nothing under src/tables,
  src/readouts, src/text, src/presence or src/host includes src/activity or src/attach.
- A game address is written in one file: src/host/game_interface.h. Every address of its
  lists (routines, globals, the supported entry point) is looked for as a hex literal in the
  C++ and Python files of src/, tests/, bench/ and tools/. Left out: the texts that quote
  the simulated game's own failure lines (logs), and the hooking kit's tests, whose example
  addresses are taken from the game's routines but are only numbers to the kit.

Exits 1 with one line per breach."""

import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
INTERFACE = 'src/host/game_interface.h'
LOWER_LAYERS = ('src/tables/', 'src/readouts/', 'src/text/', 'src/presence/', 'src/host/')
ADDRESS_EXEMPT = ('tests/e2e/check_fault_detection.py', 'tests/detours/')
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def tracked(*patterns):
    listing = subprocess.run(['git', '-C', ROOT, 'ls-files', '--'] + list(patterns),
                             stdout=subprocess.PIPE, check=True, text=True).stdout
    return [path for path in listing.split('\n') if path]


def read(path):
    with open(os.path.join(ROOT, path), encoding='utf-8', errors='replace') as file:
        return file.read()


def game_addresses():
    text = read(INTERFACE)
    entries = re.findall(r'X\(\w+, \w+, \w+, (0x[0-9A-Fa-f]+),', text)
    entries += re.findall(r'X\(\w+, (0x[0-9A-Fa-f]+),', text)
    entries += re.findall(r'kSupportedEntryPoint = (0x[0-9A-Fa-f]+)', text)
    # Field offsets are small numbers, not addresses.
    return {int(value, 16) for value in entries if int(value, 16) >= 0x10000}


def main():
    breaches = []
    sources = tracked('*.cpp', '*.h')
    for path in sources:
        for included in INCLUDE.findall(read(path)):
            if included.startswith('attach/') and not path.startswith('src/attach/'):
                breaches.append('%s includes %s: nothing includes the DLL\'s entry' %
                                (path, included))
            if path.startswith(LOWER_LAYERS) and included.startswith(('activity/', 'attach/')):
                breaches.append('%s includes %s, a layer above it' % (path, included))
            if path.startswith('src/activity/') and included.startswith('attach/'):
                breaches.append('%s includes %s, a layer above it' % (path, included))

    addresses = game_addresses()
    if len(addresses) < 40:
        breaches.append('%s: only %d addresses found; has the list changed form?' %
                        (INTERFACE, len(addresses)))
    literal = re.compile(r'\b0x0*([0-9A-Fa-f]{5,8})\b')
    for path in tracked('src/*', 'tests/*', 'bench/*', 'tools/*'):
        if path == INTERFACE or path.startswith(ADDRESS_EXEMPT):
            continue
        if not path.endswith(('.cpp', '.h', '.py')):
            continue
        for number, line in enumerate(read(path).split('\n'), 1):
            for value in literal.findall(line):
                if int(value, 16) in addresses:
                    breaches.append('%s:%d: the game address 0x%s belongs in %s' %
                                    (path, number, value.upper(), INTERFACE))
    for breach in breaches:
        print(breach)
    return 1 if breaches else 0


if __name__ == '__main__':
    sys.exit(main())
