#!/usr/bin/env python3
"""Writes the release zip with the same bytes wherever and whenever it runs: the entries in
the order given, each stamped with the commit's time (SOURCE_DATE_EPOCH, in UTC), the same
attributes for every file, no extra fields; text files get Windows line ends for the
player's Notepad.

    package.py --epoch SECONDS --out ZIP NAME=FILE...

(CPack's ZIP would do on a single machine, but on this CMake it stamps local time, so the
time zone changes the bytes, and it orders entries as the file system lists them.)
"""

import os
import sys
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

import command_line  # noqa: E402

# The earliest time a zip entry can carry.
DOS_EPOCH = (1980, 1, 1, 0, 0, 0)


def entry(name, epoch):
    info = zipfile.ZipInfo(name, date_time=max(DOS_EPOCH, time.gmtime(epoch)[:6]))
    info.compress_type = zipfile.ZIP_DEFLATED
    info.create_system = 3
    info.external_attr = 0o100644 << 16
    return info


def contents(path, name):
    with open(path, 'rb') as file:
        data = file.read()
    if name.endswith('.txt'):
        data = data.replace(b'\r\n', b'\n').replace(b'\n', b'\r\n')
    return data


def main():
    parser = command_line.Parser(description=__doc__.split('\n')[0])
    parser.add_argument('--epoch', type=int, required=True, help='the time of every entry')
    parser.add_argument('--out', required=True)
    parser.add_argument('entries', nargs='+', metavar='NAME=FILE')
    options = parser.parse_args()
    pairs = [item.split('=', 1) for item in options.entries]
    if any(len(pair) != 2 for pair in pairs):
        sys.exit('package.py: entries are NAME=FILE')
    with zipfile.ZipFile(options.out, 'w') as archive:
        for name, path in pairs:
            archive.writestr(entry(name, options.epoch), contents(path, name), compresslevel=9)
    return 0


if __name__ == '__main__':
    sys.exit(main())
