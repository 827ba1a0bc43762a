#!/usr/bin/env python3
"""Shows that nfsc-sim catches the faults a plug-in can have, under Wine.

nfsc-sim loads faulty-plugin.asi (in place of tarvesk.asi) with one fault chosen by
TARVESK_FAULT, plays a short session, and must report that very fault: each case of the
table below names the exit code and a line the log must hold.
"""

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
import game_folder  # noqa: E402
from game_folder import windows_path  # noqa: E402

SCENARIO = """\
tick
tick
tick
tick
location "KEMPTON DOCKS"
holdset 5
holdclear 6
"""

HOOKS_IN_ORDER = 'hooks 0x006B7930 0x00617C00 0x005CF130 0x005C3160'

# (fault, exit code, a line the log must hold: exactly, or as its start when it ends in ...)
CASES = [
    ('', 0, HOOKS_IN_ORDER),
    ('hook-order', 0, 'hooks 0x00617C00 0x006B7930 0x005C3160 0x005CF130'),
    ('patch-together', 1, 'FAIL routines became patched together...'),
    ('no-hook', 1, 'FAIL tick 1: the call of 0x6B7930 did not go through the plug-in'),
    ('wrong-result', 1, 'FAIL tick 1: the game got 0x00000001 back, its routine 0x6B7930 '
                        'returned 0x00000000'),
    ('double-call', 1, "FAIL tick 1: the game's routine 0x6B7930 ran 2 times, not once"),
    ('skip-original', 1, "FAIL holdset: the game's routine 0x5CF130 ran 0 times, not once"),
    ('wrong-object', 1, 'FAIL holdset: 0x5CF130 ran on object...'),
    ('wrong-argument', 1, 'FAIL holdclear: 0x5C3160 received argument 0x00000007, the game '
                          'passed 0x00000006'),
    ('cdecl-handler', 1, 'FAIL holdclear: 0 bytes of arguments were popped on return from '
                         '0x5C3160, the routine pops 4'),
    ('clobber-esi', 1, 'FAIL tick 1: ESI was not preserved across the call of 0x6B7930'),
    ('location-copy', 1, 'FAIL location: the game got...'),
    ('fpu-load', 1, 'FAIL x87 control word 0x037F after loading the plug-in, the game set 0x007F'),
    ('mxcsr-tick', 1, 'FAIL MXCSR 0x00001F80 after tick 1, the game set 0x00009FC0'),
    ('x87-stack', 1, 'FAIL the x87 register stack is not empty after tick 1...'),
    ('event-name-size', 1, "FAIL 0x4A2F10 was given the buffer size 64, the game's callers "
                           "pass 128"),
    ('race-handle', 1, 'FAIL 0x4A2050 was given race handle 0x00000005, the race handle is '
                       '0x00000000'),
    ('null-out', 1, 'FAIL 0x4A0940 was given a null pointer to write to'),
    ('world-mode-object', 1, 'FAIL 0x83F110 was called on object 0x00000010, the front-end '
                             'global holds 0x00000000'),
    ('wx-trampolines', 1, 'FAIL writable and executable memory after loading the plug-in, '
                          'not so before: ...'),
    ('aligned-stack', 3, 'FAIL exception 0xC0000005 at...'),
    ('crash', 3, 'FAIL exception 0xC0000005 at...'),
]


def holds(lines, wanted):
    if wanted.endswith('...'):
        return any(line.startswith(wanted[:-3]) for line in lines)
    return wanted in lines


def check(options, case):
    fault, exit_code, wanted = case
    folder = os.path.join(options.work, fault or 'none')
    game = game_folder.make(folder, options.simgame, plugin=options.plugin)
    scenario = os.path.join(folder, 'faults.scenario')
    with open(scenario, 'w') as file:
        file.write(SCENARIO)
    log = os.path.join(folder, 'session.log')
    environment = dict(os.environ, TARVESK_FAULT=fault)
    result = subprocess.run(
        [options.wine_run, game, '--log', windows_path(log),
         windows_path(scenario)], env=environment, capture_output=True, text=True,
        errors='replace', timeout=60)
    lines = open(log, encoding='latin-1').read().splitlines() if os.path.exists(log) else []
    problems = []
    if result.returncode != exit_code:
        problems.append('exit code %d, expected %d' % (result.returncode, exit_code))
    if not holds(lines, wanted):
        problems.append('the log lacks\n    %s\n  it holds\n    %s' % (wanted, '\n    '.join(lines)))
    return ['fault %r: %s' % (fault, problem) for problem in problems]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--wine-run', required=True)
    parser.add_argument('--simgame', required=True)
    parser.add_argument('--plugin', required=True, help='faulty-plugin.asi')
    parser.add_argument('--work', required=True)
    options = parser.parse_args()
    shutil.rmtree(options.work, ignore_errors=True)
    os.makedirs(options.work)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        problems = [p for result in pool.map(lambda case: check(options, case), CASES)
                    for p in result]
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
