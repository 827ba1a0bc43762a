#!/usr/bin/env python3
"""Checks the file players install, as the loader and anti-virus programs see it: a PE32 DLL
that exports nothing, imports only Windows system DLLs and discord-rpc.dll (so no MinGW
runtime DLL has to be shipped beside it), and carries a version resource.

    check_plugin_artifact.py --objdump i686-w64-mingw32-objdump PLUGIN
"""

import argparse
import re
import subprocess
import sys

# What a player's Windows always has, and the one library the player adds.
ALLOWED_IMPORTS = {'kernel32.dll', 'user32.dll', 'msvcrt.dll', 'discord-rpc.dll'}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--objdump', required=True)
    parser.add_argument('plugin')
    options = parser.parse_args()

    headers = subprocess.run([options.objdump, '-p', options.plugin], check=True,
                             stdout=subprocess.PIPE, text=True).stdout
    sections = subprocess.run([options.objdump, '-h', options.plugin], check=True,
                              stdout=subprocess.PIPE, text=True).stdout
    with open(options.plugin, 'rb') as f:
        image = f.read()

    problems = []
    if not re.search(r'^Magic\s+010b\s+\(PE32\)', headers, re.M):
        problems.append('not a PE32 image')
    characteristics = re.search(r'^Characteristics\s+0x([0-9a-f]+)', headers, re.M)
    if not characteristics or not int(characteristics.group(1), 16) & 0x2000:
        problems.append('not marked as a DLL')

    exports = headers.split('[Ordinal/Name Pointer] Table', 1)
    if len(exports) == 2:
        exported = [line for line in exports[1].split('\n\n', 1)[0].splitlines() if line.strip()]
        if exported:
            problems.append('exports: ' + ', '.join(line.strip() for line in exported))

    imports = sorted({name.lower() for name in re.findall(r'DLL Name: (\S+)', headers)})
    if 'discord-rpc.dll' not in imports:
        problems.append('does not import discord-rpc.dll')
    unexpected = [name for name in imports if name not in ALLOWED_IMPORTS]
    if unexpected:
        problems.append('imports what a player does not have: ' + ', '.join(unexpected))

    if not re.search(r'^\s*\d+\s+\.rsrc\s', sections, re.M):
        problems.append('no resource section')
    for field in ('ProductName', 'FileVersion', 'FileDescription'):
        if field.encode('utf-16-le') not in image:
            problems.append(f'no {field} in the version resource')

    for problem in problems:
        print(f'check_plugin_artifact: {options.plugin}: {problem}')
    print(f'imports: {", ".join(imports)}')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
