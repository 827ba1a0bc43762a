#!/usr/bin/env python3
"""Runs tick_steps.exe for the shipped plug-in and for its floor, and finds what is wrong with
the rows they print; scripts/bench (through report.py) and the bench.tick_steps test share it.

    steps.py --wine-run scripts/wine-run --folder build/win32/bench/wine \\
             --plugin build/win32/tarvesk.asi --out build/bench [--ticks 4]

writes OUT/steps_rows.tsv (the rows a run measures: tick_steps.exe --list), steps_plugin.tsv
and steps_floor.tsv (tick_steps.exe's lines for the plug-in and for tarvesk_floor.asi); it
exits 1, with one line per fault on stderr, when a run failed or a row is missing or wrong.
FOLDER holds tick_steps.exe, tarvesk_floor.asi and the recording discord-rpc.dll (the win32
build puts them there); the plug-in is loaded from where it was built, not copied.
"""
import argparse
import collections
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TARGETS = os.path.join(ROOT, 'bench', 'tick_targets.conf')
sys.path.insert(0, os.path.join(ROOT, 'tools'))
from game_folder import windows_path  # noqa: E402

Row = collections.namedtuple('Row', 'counted plugin system trampoline calls signature updates '
                                    'unstepped')
# changing_unchecked: input sets whose changing ticks are measured and reported against the
# changing target without failing it (bench/tick_targets.conf says why).
Targets = collections.namedtuple('Targets', 'check steady_ratio steady_most changing '
                                            'changing_unchecked', defaults=((),))


def read_targets(path=TARGETS):
    """The limits of bench/tick_targets.conf: key = value lines, # comments."""
    values = {}
    with open(path, encoding='utf-8') as file:
        for number, line in enumerate(file, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            key, equals, value = (part.strip() for part in line.partition('='))
            if not equals or not value:
                raise ValueError('%s:%d: expected "key = value"' % (path, number))
            values[key] = value
    try:
        check = {'on': True, 'off': False}[values.pop('check')]
        unchecked = tuple(name.strip() for name in
                          values.pop('changing_unchecked', '').split(',') if name.strip())
        targets = Targets(check, float(values.pop('steady_ratio')),
                          int(values.pop('steady_most')), int(values.pop('changing')), unchecked)
    except KeyError as missing:
        raise ValueError('%s: no %s, or it is not on or off' % (path, missing)) from None
    if values:
        raise ValueError('%s: unknown %s' % (path, ', '.join(sorted(values))))
    return targets


def parse_rows(text):
    """{(path, set, mode): Row} of tick_steps.exe's lines, and the lines it could not read."""
    rows, unreadable = {}, []
    for line in text.splitlines():
        if not line.strip():
            continue
        fields = line.split('\t')
        try:
            path, inputs, mode = fields[:3]
            numbers = [int(field) for field in fields[3:8]]
            rows[(path, inputs, mode)] = Row(*numbers, fields[8], int(fields[9]), int(fields[10]))
        except (ValueError, IndexError, TypeError):
            unreadable.append(line)
    return rows, unreadable


def parse_listed(text):
    """The (path, set, mode) keys of tick_steps.exe --list, in its order."""
    return [tuple(line.split('\t')) for line in text.splitlines() if line.strip()]


def row_name(key):
    return ', '.join(key)


def row_failure(row, build):
    """Why one build's row cannot be used, or None."""
    if row is None:
        return 'no line from %s' % build
    if row.counted <= 0:
        return '%s counted no instructions' % build
    if row.signature.endswith('*'):
        return 'the measured ticks of %s did not all call the game alike' % build
    if row.unstepped:
        return '%d calls of %s ran uncounted' % (row.unstepped, build)
    return None


def faults(listed, plugin, floor, targets=None):
    """One line per fault. listed: the keys a run measures; plugin, floor: parse_rows' rows of
    the two builds. With targets, a row over a limit is a fault too."""
    found = []
    for key in listed:
        name = row_name(key)
        path, inputs, mode = key
        mine, theirs = plugin.get(key), floor.get(key)
        failed = [problem for problem in (row_failure(mine, 'tarvesk.asi'),
                                          row_failure(theirs, 'the floor')) if problem]
        found += ['%s: %s' % (name, problem) for problem in failed]
        if failed:
            continue
        if (mine.calls, mine.signature) != (theirs.calls, theirs.signature):
            found.append('%s: the floor called the game otherwise (%d calls %s) than tarvesk.asi '
                         '(%d calls %s)' % (name, theirs.calls, theirs.signature, mine.calls,
                                            mine.signature))
        if mode == 'steady' and mine.updates != 0:
            found.append('%s: the steady tick sent %d updates' % (name, mine.updates))
        if mode == 'changing' and mine.updates == 0:
            found.append('%s: the changing tick sent nothing' % name)
        if targets is None:
            continue
        if mode == 'steady' and mine.counted > targets.steady_ratio * theirs.counted:
            found.append('%s: %d instructions, %.2fx the floor\'s %d, over %gx' % (
                name, mine.counted, mine.counted / theirs.counted, theirs.counted,
                targets.steady_ratio))
        if mode == 'steady' and mine.counted > targets.steady_most:
            found.append('%s: %d instructions, over %d' % (name, mine.counted, targets.steady_most))
        if (mode == 'changing' and mine.counted > targets.changing and
                inputs not in targets.changing_unchecked):
            found.append('%s: %d instructions, over %d' % (name, mine.counted, targets.changing))
    if not listed:
        found.append('tick_steps.exe --list named no rows')
    return found


def unchecked_overs(listed, plugin, targets):
    """The changing rows of the input sets the targets leave unchecked that are over the
    changing target: reported, never a fault."""
    return ['%s: %d instructions, over %d (changing_unchecked)' % (
                row_name(key), plugin[key].counted, targets.changing)
            for key in listed
            if key[2] == 'changing' and key[1] in targets.changing_unchecked and
            plugin.get(key) is not None and plugin[key].counted > targets.changing]


def launch(command, folder, inputs=None):
    environment = dict(os.environ)
    if inputs is not None:
        environment['TICK_STEPS_INPUTS'] = inputs
    return subprocess.Popen(command, cwd=folder, env=environment, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, errors='replace')


def finish(process, what, timeout, problems):
    """What the process printed on stdout; a line in problems if it failed."""
    try:
        stdout, stderr = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        stdout, stderr = process.communicate()
        problems.append('tick_steps.exe (%s) did not end within %d s' % (what, timeout))
    if process.returncode != 0:
        last = stderr.strip().splitlines()[-1:] or ['(nothing on stderr)']
        problems.append('tick_steps.exe (%s) exited with %d: %s' % (what, process.returncode,
                                                                    last[0]))
    return stdout


def run(wine_run, folder, plugin, out, ticks=4, timeout=600):
    """Measures every row tick_steps.exe --list names, for the plug-in and for the floor; writes
    the lines to out; gives (listed, plugin rows, floor rows, faults of the runs themselves).
    Each build's input sets run side by side, one process each: single-stepping costs tens of
    microseconds an instruction under Wine, and a whole table is about a million of them."""
    # The programs run in folder, so that the plug-in finds discord-rpc.dll beside them.
    wine_run, folder, plugin, out = (os.path.abspath(path) for path in
                                     (wine_run, folder, plugin, out))
    os.makedirs(out, exist_ok=True)
    exe = os.path.join(folder, 'tick_steps.exe')
    problems = []
    listing = finish(launch([wine_run, exe, '--list'], folder), 'list', timeout, problems)
    with open(os.path.join(out, 'steps_rows.tsv'), 'w') as file:
        file.write(listing)
    listed = parse_listed(listing)
    input_sets = list(dict.fromkeys(inputs for _, inputs, _ in listed))

    builds = {'plugin': ('tarvesk.asi', plugin),
              'floor': ('the floor', os.path.join(folder, 'tarvesk_floor.asi'))}
    running = [(name, inputs, launch([wine_run, exe, windows_path(path), str(ticks)], folder,
                                     inputs))
               for name, (_, path) in builds.items() for inputs in input_sets]
    printed = {name: '' for name in builds}
    for name, inputs, process in running:
        printed[name] += finish(process, '%s, %s' % (builds[name][0], inputs), timeout,
                                problems)
    # Kept in the list's order, as one process would print them.
    order = {key: at for at, key in enumerate(listed)}
    rows = {}
    for name, (build, _) in builds.items():
        lines = sorted(printed[name].splitlines(keepends=True),
                       key=lambda line: order.get(tuple(line.split('\t')[:3]), len(order)))
        with open(os.path.join(out, 'steps_%s.tsv' % name), 'w') as file:
            file.writelines(lines)
        rows[name], unreadable = parse_rows(printed[name])
        problems += ['%s printed an unreadable line: %s' % (build, line) for line in unreadable]
    return listed, rows['plugin'], rows['floor'], problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--wine-run', required=True)
    parser.add_argument('--folder', required=True)
    parser.add_argument('--plugin', required=True)
    parser.add_argument('--out', required=True)
    parser.add_argument('--ticks', type=int, default=4)
    options = parser.parse_args()
    listed, plugin, floor, problems = run(options.wine_run, options.folder, options.plugin,
                                          options.out, options.ticks)
    problems += faults(listed, plugin, floor)
    for problem in problems:
        print('bench: %s' % problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
