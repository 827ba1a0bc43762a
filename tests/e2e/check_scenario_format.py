#!/usr/bin/env python3
"""Checks how nfsc-sim.exe reads scenarios, under Wine.

  check_scenario_format.py --wine-run W --simgame EXE --work DIR canonical SCENARIO EXPECTED
      nfsc-sim --check prints the steps of SCENARIO as it understood them: exactly EXPECTED.
  check_scenario_format.py --wine-run W --simgame EXE --work DIR errors
      every bad line of the table below stops the run before anything happens: exit code 2,
      the message names the file, the line and what is wrong, and no log is written.
"""

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
from game_folder import windows_path  # noqa: E402

# (scenario, line of the bad step, message). Good steps before a bad one must not run.
BAD_SCENARIOS = [
    ('set raceTyp 1', 1, "set: unknown variable 'raceTyp'; did you mean 'raceType'?"),
    ('set lapcount 3', 1, "set: unknown variable 'lapcount'; did you mean 'lapCount'?"),
    ('set lap 3', 1, "set: unknown variable 'lap' (tests/simgame/README.md lists them)"),
    ('tick\nset raceType 1.5', 2,
     "set raceType: '1.5' is not an integer from -2147483648 to 2147483647"),
    ('set raceType 2147483648', 1,
     "set raceType: '2147483648' is not an integer from -2147483648 to 2147483647"),
    ('set raceHandle 0x100000000', 1,
     "set raceHandle: '0x100000000' is not an integer from -2147483648 to 4294967295"),
    ('set inWorld 256', 1, "set inWorld: '256' is not an integer from 0 to 255"),
    ('set cash', 1, 'set cash: missing value'),
    ('set', 1, 'set: missing variable name'),
    ('unset playerPlace', 1, 'unset playerPlace: playerPlace always has a value; set it instead'),
    ('set playerRaceStatus object', 1,
     "set playerRaceStatus: expected valid, unmapped, guard or a 32-bit value such as 0, got 'object'"),
    ('set frontEndObject -1', 1,
     "set frontEndObject: expected valid, unmapped, guard or a 32-bit value such as 0, got '-1'"),
    ('set eventName STEYNE', 1, "set eventName: expected a text in double quotes, got 'STEYNE'"),
    ('set eventName "STEYNE', 1, 'set eventName: the text has no closing quote'),
    ('set eventName "A"B', 1, 'set eventName: expected a blank after the closing quote'),
    ('set eventName "Murci\\q"', 1,
     "set eventName: unknown escape '\\q' (use \\\", \\\\ or \\xNN)"),
    ('set eventName "A\\xG1"', 1, 'set eventName: \\x needs two hex digits'),
    ('set eventName "A\\x00B"', 1, 'set eventName: a text cannot hold \\x00'),
    # Typed in UTF-8 the hint is the character's Latin-1 escape, not its first byte's.
    ('set eventName "Murci\u00e9lago"', 1,
     "set eventName: UTF-8 character U+00E9 in the text; the game's texts are Latin-1: "
     "write it as \\xE9"),
    ('set eventName "5 \u20ac"', 1,
     "set eventName: UTF-8 character U+20AC in the text has no Latin-1 form; the game's texts "
     "are Latin-1 (\\x20 to \\xFF)"),
    ('set eventName "A\tB"', 1, 'set eventName: byte 0x09 in the text; write it as \\x09'),
    ('set eventName "' + 'A' * 1001 + '"', 1,
     'set eventName: the text is longer than 1000 bytes'),
    ('set escapeTimer 1e39', 1,
     "set escapeTimer: '1e39' is beyond the float range (write inf for infinity)"),
    ('set escapeTimer fast', 1,
     "set escapeTimer: 'fast' is not a number (write e.g. 75.5, -1e-3, nan, -inf or "
     "bits:0x7FC00001)"),
    ('set escapeTimer bits:123', 1,
     "set escapeTimer: 'bits:123' is not bits:0x followed by up to 8 hex digits"),
    ('tick 1 2', 1, "tick: unexpected '2' at the end of the step"),
    ('ticks 0', 1, "ticks: '0' is not an integer from 1 to 1000000"),
    ('location KEMPTON', 1, "location: expected a text in double quotes, got 'KEMPTON'"),
    ('holdset seven', 1, "holdset: 'seven' is not an integer from -2147483648 to 2147483647"),
    ('sleep', 1, 'sleep: missing value'),
    ('fpu 0x007F 0x10000', 1, "fpu: '0x10000' is not an integer from 0 to 65535"),
    ('wait_boot', 1, "unknown step 'wait_boot'; did you mean 'wait-boot'?"),
    ('# fine\n\njump', 3,
     "unknown step 'jump' (steps: set, unset, tick, ticks, location, holdset, holdclear, "
     "wait-boot, sleep, spawn-thread, fpu, thread-locations, join-thread, free-plugin, "
     "load-copy, frame-limit)"),
    ('thread-locations 0x027F 0 "ONE"', 1, 'thread-locations: missing value'),
    ('load-copy', 1, 'load-copy: missing path (e.g. scripts\\x.asi)'),
    ('frame-limit -1', 1, "frame-limit: '-1' is not an integer from 0 to 60000"),
]


def run(options, arguments):
    return subprocess.run([options.wine_run, options.simgame] + arguments, capture_output=True,
                          text=True, errors='replace', timeout=60)


def canonical(options):
    result = run(options, ['--check', windows_path(options.scenario)])
    with open(options.expected) as file:
        expected = file.read()
    if result.returncode != 0 or result.stdout.replace('\r\n', '\n') != expected:
        print('nfsc-sim --check exited %d; stderr: %s' % (result.returncode, result.stderr))
        got = result.stdout.replace('\r\n', '\n').splitlines()
        for index, want in enumerate(expected.splitlines()):
            if index >= len(got) or got[index] != want:
                print('first difference at output line %d:\n  expected %s\n  got      %s' % (
                    index + 1, want, got[index] if index < len(got) else '(end of output)'))
                break
        else:
            print('extra output: %s' % got[len(expected.splitlines()):])
        return 1
    return 0


def check_bad(options, index, case):
    text, line, message = case
    folder = os.path.join(options.work, 'bad%02d' % index)
    os.makedirs(folder)
    scenario = os.path.join(folder, 'bad.scenario')
    with open(scenario, 'w', encoding='utf-8') as file:
        file.write(text + '\n')
    log = os.path.join(folder, 'session.log')
    result = run(options, ['--log', windows_path(log), windows_path(scenario)])
    want = '%s:%d: %s' % (windows_path(scenario), line, message)
    problems = []
    if result.returncode != 2:
        problems.append('exit code %d, expected 2' % result.returncode)
    if result.stderr.strip() != want:
        problems.append('message\n    %s\n  expected\n    %s' % (result.stderr.strip(), want))
    if os.path.exists(log):
        problems.append('a log was written')
    return ['%r: %s' % (text[:60], problem) for problem in problems]


def errors(options):
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = pool.map(lambda item: check_bad(options, *item), enumerate(BAD_SCENARIOS))
        problems = [problem for result in results for problem in result]
    for problem in problems:
        print(problem)
    return 1 if problems else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--wine-run', required=True)
    parser.add_argument('--simgame', required=True)
    parser.add_argument('--work', required=True)
    commands = parser.add_subparsers(dest='command', required=True)
    canonical_command = commands.add_parser('canonical')
    canonical_command.add_argument('scenario')
    canonical_command.add_argument('expected')
    commands.add_parser('errors')
    options = parser.parse_args()
    shutil.rmtree(options.work, ignore_errors=True)
    os.makedirs(options.work)
    return canonical(options) if options.command == 'canonical' else errors(options)


if __name__ == '__main__':
    sys.exit(main())
