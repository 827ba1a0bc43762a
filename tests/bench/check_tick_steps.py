#!/usr/bin/env python3
"""The meter of a tick, run as scripts/bench runs it: tick_steps.exe under Wine for the shipped
tarvesk.asi and for tarvesk_floor.asi, four measured ticks each. Fails, one line per fault
naming the row, when a row is missing or its run failed, when the floor's calls into the game
differ from the plug-in's, or, while bench/tick_targets.conf says check = on, when a row misses
a target (--check on or off overrides the file)."""
import argparse
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, 'bench', 'wine'))
import steps  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--wine-run', required=True)
    parser.add_argument('--folder', required=True,
                        help='where the build put tick_steps.exe, tarvesk_floor.asi and '
                             'discord-rpc.dll')
    parser.add_argument('--plugin', required=True, help='the shipped tarvesk.asi')
    parser.add_argument('--work', required=True, help='where the runs\' lines are kept')
    parser.add_argument('--targets', default=steps.TARGETS)
    parser.add_argument('--check', choices=('on', 'off'),
                        help='check the targets or not, whatever the targets file says')
    options = parser.parse_args()
    targets = steps.read_targets(options.targets)
    check = targets.check if options.check is None else options.check == 'on'

    # The whole table, whatever the caller's shell asks of tick_steps.exe for profiling.
    for name in [name for name in os.environ if name.startswith('TICK_STEPS_')]:
        del os.environ[name]
    listed, plugin, floor, problems = steps.run(options.wine_run, options.folder,
                                                options.plugin, options.work)
    problems += steps.faults(listed, plugin, floor)
    missed = [fault for fault in steps.faults(listed, plugin, floor, targets)
              if fault not in problems]
    for problem in problems:
        print('bench.tick_steps: %s' % problem)
    for fault in missed:
        print('bench.tick_steps: %s%s' % (fault, '' if check else ' (target not checked)'))
    for over in steps.unchecked_overs(listed, plugin, targets):
        print('bench.tick_steps: %s' % over)
    failed = bool(problems) or (check and bool(missed))
    print('bench.tick_steps: %d rows measured; %d faults; %d rows over a target (%s); lines in %s'
          % (len(listed), len(problems), len(missed),
             'checked' if check else 'not checked: check = off in %s' % options.targets,
             options.work))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
