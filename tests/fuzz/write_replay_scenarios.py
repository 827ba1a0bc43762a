#!/usr/bin/env python3
"""Writes the tick fuzzer's corpus down as scenarios of the simulated game, one per input, for
tests/e2e/replay_fuzz_corpus.py to play through the real DLL under Wine. The fuzz target
itself writes each (TARVESK_FUZZ_SCENARIO), so the scenario is the input as the fuzzer reads
it. With --check nothing is written: the kept scenarios must be those the corpus gives now
(run without --check after the corpus or the target's format changed).

    write_replay_scenarios.py [--check] --driver tarvesk_tick_fuzz_corpus CORPUS SCENARIOS
"""

import argparse
import os
import subprocess
import sys
import tempfile

HEADER = ('# The tick fuzzer\'s corpus input %s, as the fuzzer reads it (written by\n'
          '# tests/fuzz/write_replay_scenarios.py; played by tests/e2e/replay_fuzz_corpus.py).\n')


def scenario_of(driver, path):
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, 'input.scenario')
        environment = dict(os.environ, TARVESK_FUZZ_SCENARIO=out)
        subprocess.run([driver, path], check=True, env=environment, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        with open(out, encoding='latin-1') as file:
            return HEADER % os.path.basename(path) + file.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--check', action='store_true')
    parser.add_argument('--driver', required=True)
    parser.add_argument('corpus')
    parser.add_argument('scenarios')
    options = parser.parse_args()

    inputs = sorted(os.listdir(options.corpus))
    wanted = {name + '.scenario': scenario_of(options.driver, os.path.join(options.corpus, name))
              for name in inputs}
    present = {name for name in os.listdir(options.scenarios)
               if name.endswith('.scenario')} if os.path.isdir(options.scenarios) else set()
    stale = sorted(name for name in present if name not in wanted)
    changed = []
    for name, text in sorted(wanted.items()):
        path = os.path.join(options.scenarios, name)
        old = None
        if os.path.exists(path):
            with open(path, encoding='latin-1') as file:
                old = file.read()
        if old != text:
            changed.append(name)
            if not options.check:
                os.makedirs(options.scenarios, exist_ok=True)
                with open(path, 'w', encoding='latin-1', newline='\n') as file:
                    file.write(text)
    if not options.check:
        for name in stale:
            os.remove(os.path.join(options.scenarios, name))
        print('%d scenarios, %d written, %d removed' % (len(wanted), len(changed), len(stale)))
        return 0
    for name in changed:
        print('%s is not what the corpus gives now' % name)
    for name in stale:
        print('%s has no corpus input' % name)
    if changed or stale:
        print('write them again: %s --driver %s %s %s' % (sys.argv[0], options.driver,
                                                          options.corpus, options.scenarios))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
