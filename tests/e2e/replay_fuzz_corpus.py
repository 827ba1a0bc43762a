#!/usr/bin/env python3
"""Replays the tick fuzzer's corpus through the real tarvesk.asi in the simulated game under
Wine: each tests/e2e/fuzz_replay/NAME.scenario (the corpus input NAME, as the fuzzer wrote it
down) is played twice, in the game's own floating-point state (x87 control word 0x007F,
MXCSR 0x9FC0) and with every x87 and SSE exception unmasked (0x0040, 0x0000).

Each run must end normally with no FAIL line: nfsc-sim checks the calling conventions, the
arguments the game's routines get, and the floating-point state inside every routine and
after every call; a read of unmapped memory or of a guard page ends the run as a crash.
Every text that reaches Discord must be valid UTF-8 of at most 127 bytes, and both runs must
send Discord the same texts in the same order. (The scenarios start with wait-boot: the
DLL's boot is its worker thread's, and the corpus's boot at any other point is the native
fuzzer's to cover.)

    replay_fuzz_corpus.py --wine-run W --simgame S --plugin P --recorder R --work DIR SCENARIOS
"""

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
import game_folder  # noqa: E402
from game_folder import windows_path  # noqa: E402

STATES = [('the game\'s own state', '0x007F', '0x9FC0'),
          ('every exception unmasked', '0x0040', '0x0000')]
TEXT = re.compile(r' (state|details|largeImageKey|largeImageText|smallImageKey|smallImageText)='
                  r'("(?:[^"\\]|\\.)*"|null)')


def unescape(quoted):
    data = bytearray()
    body = quoted[1:-1]
    index = 0
    while index < len(body):
        if body[index] == '\\':
            if body[index + 1] == 'x':
                data.append(int(body[index + 2:index + 4], 16))
                index += 4
            else:
                data.append(ord(body[index + 1]))
                index += 2
        else:
            data.append(ord(body[index]))
            index += 1
    return bytes(data)


def updates(log_path):
    """The game thread's updates, with their texts; and what is wrong with the log."""
    problems = []
    sent = []
    ended = False
    with open(log_path, encoding='latin-1') as log:
        for text in log:
            text = text.rstrip('\n')
            if text.startswith('FAIL'):
                problems.append(text)
            ended = ended or text == 'end'
            if not text.startswith('update thread=main '):
                continue
            texts = TEXT.findall(text)
            for name, quoted in texts:
                if quoted == 'null':
                    continue
                data = unescape(quoted)
                if len(data) > 127:
                    problems.append('%s of %d bytes: %s' % (name, len(data), text))
                try:
                    data.decode('utf-8')
                except UnicodeDecodeError:
                    problems.append('%s is not UTF-8: %s' % (name, text))
            sent.append(texts)
    if not ended:
        problems.append('the log does not end with "end"')
    return sent, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--wine-run', required=True)
    parser.add_argument('--simgame', required=True)
    parser.add_argument('--plugin', required=True)
    parser.add_argument('--recorder', required=True)
    parser.add_argument('--work', required=True)
    parser.add_argument('scenarios')
    options = parser.parse_args()

    names = sorted(name for name in os.listdir(options.scenarios) if name.endswith('.scenario'))
    if not names:
        print('no scenarios in %s' % options.scenarios)
        return 1
    def play(name, x87, mxcsr):
        work = os.path.join(options.work, os.path.splitext(name)[0], x87 + '-' + mxcsr)
        simgame = game_folder.make(work, options.simgame, plugin=options.plugin,
                                   recorder=options.recorder)
        log = os.path.join(work, 'session.log')
        command = [options.wine_run, simgame, '--log', windows_path(log), '--x87-control', x87,
                   '--mxcsr', mxcsr, windows_path(os.path.join(options.scenarios, name))]
        run = subprocess.run(command, cwd=work, capture_output=True, text=True, errors='replace',
                             timeout=300)
        sent, problems = updates(log) if os.path.exists(log) else ([], ['no log'])
        if run.returncode != 0:
            problems.insert(0, 'nfsc-sim.exe exited with %d' % run.returncode)
        return sent, problems

    jobs = int(os.environ.get('TARVESK_JOBS', '4'))
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        played = {(name, state): pool.submit(play, name, x87, mxcsr)
                  for name in names for state, x87, mxcsr in STATES}
    failures = 0
    for name in names:
        runs = []
        for state, _, _ in STATES:
            sent, problems = played[(name, state)].result()
            for problem in problems[:5]:
                print('%s, %s: %s' % (name, state, problem))
            failures += 1 if problems else 0
            runs.append(sent)
        if runs[0] != runs[1]:
            print('%s: Discord got other texts with every exception unmasked (log: %s)' %
                  (name, options.work))
            failures += 1
        print('%s: %d updates, the same in both states' % (name, len(runs[0]))
              if runs[0] == runs[1] else '%s: differs' % name)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
