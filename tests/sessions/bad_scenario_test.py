#!/usr/bin/env python3
"""A scenario with a bad line is refused whole: the simulated game names the file, the line and
what is wrong, plays nothing and writes no log; the preview passes the message on and prints
no timeline and writes no page. Each file of broken/ goes wrong on a line after good ones, so
a run that started before reading to the end would leave a log behind."""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
import game_folder  # noqa: E402
from game_folder import windows_path  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# file, the line that is wrong, what the message must say about it
CASES = [
    ('utf8_car_name.scenario', 4, "set worldCarName: byte 0xC3 in the text; write it as \\xC3"),
    ('misspelt_variable.scenario', 6, "set: unknown variable 'worldcarName'"),
    ('missing_tick_value.scenario', 3, "ticks: 'fast' is not a number"),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--preview', required=True)
    parser.add_argument('--wine-run', required=True)
    parser.add_argument('--work', required=True)
    parser.add_argument('--simgame', required=True)
    parser.add_argument('--plugin', required=True)
    parser.add_argument('--recorder', required=True)
    options = parser.parse_args()
    failures = []
    for name, line, message in CASES:
        scenario = os.path.join(HERE, 'broken', name)
        work = os.path.join(options.work, os.path.splitext(name)[0])
        game = game_folder.make(work, options.simgame, plugin=options.plugin,
                                recorder=options.recorder)
        log = os.path.join(work, 'session.log')
        run = subprocess.run([options.wine_run, game, '--log', windows_path(log),
                              windows_path(scenario)], cwd=work, capture_output=True,
                             text=True, errors='replace', timeout=120)
        said = '%s:%d: %s' % (windows_path(scenario), line, message)
        if run.returncode != 2:
            failures.append('%s: nfsc-sim.exe exited with %d, not 2' % (name, run.returncode))
        if said not in run.stderr:
            failures.append('%s: nfsc-sim.exe said %r, not %r' % (name, run.stderr, said))
        if os.path.exists(log):
            failures.append('%s: nfsc-sim.exe left a log behind' % name)

        page = os.path.join(work, 'session.html')
        preview = subprocess.run([sys.executable, options.preview, '--scenario', scenario,
                                  '--html', page, '--work', os.path.join(work, 'preview'),
                                  '--wine-run', options.wine_run, '--simgame', options.simgame,
                                  '--plugin', options.plugin, '--recorder', options.recorder],
                                 capture_output=True, text=True, errors='replace', timeout=120)
        said = '%s:%d: %s' % (scenario, line, message)
        if preview.returncode != 2:
            failures.append('%s: the preview exited with %d, not 2' % (name, preview.returncode))
        if said not in preview.stderr:
            failures.append('%s: the preview said %r, not %r' % (name, preview.stderr, said))
        if preview.stdout:
            failures.append('%s: the preview printed %r' % (name, preview.stdout))
        if os.path.exists(page):
            failures.append('%s: the preview wrote a page' % name)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
