#!/usr/bin/env python3
"""A scenario with a bad line is refused whole: the simulated game names the file, the line and
what is wrong in one line, plays nothing and writes no log; the preview passes that one line on
and prints no timeline and writes no page. Each file of broken/ goes wrong on a line after good
ones, so a run that started before reading to the end would leave a log behind.

A file with bytes that are no text (a binary file given by mistake) is named in the message
with those bytes as \\xNN, so the message stays one line and sends the terminal no controls.

A scenario named like a Windows device (aux.scenario, COM1.scenario, ...) is refused in one line
by both, and by scripts/rewrite-log before it builds anything, at once: Windows would open the device instead, which waits forever (AUX) or reads as
an empty file (NUL) and plays an empty session.

A scenario whose first tick comes before wait-boot is played, with a one-line warning from both.
"""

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
    # Typed in UTF-8, "\xC3" would be the hint for the first byte and give "Ã©".
    ('utf8_car_name.scenario', 4,
     "set worldCarName: UTF-8 character U+00E9 in the text; the game's texts are Latin-1: "
     "write it as \\xE9"),
    ('latin1_car_name.scenario', 4, "set worldCarName: byte 0xE9 in the text; write it as \\xE9"),
    ('misspelt_variable.scenario', 6,
     "set: unknown variable 'worldcarName'; did you mean 'worldCarName'?"),
    ('missing_tick_value.scenario', 3,
     "ticks: 'fast' is not a number (write e.g. 75.5, -1e-3, nan, -inf or bits:0x7FC00001)"),
]

# What the simulated game lists after a step it does not know.
STEPS = ("(steps: set, unset, tick, ticks, location, holdset, holdclear, wait-boot, sleep, "
         "spawn-thread, fpu, thread-locations, join-thread, free-plugin, load-copy, frame-limit)")

# Bytes that are no text, the line they are on, and the message.
UNREADABLE = [
    ('terminal_controls', b'wait-boot\n\x1b[2J\x07boom\x01 set\n', 2,
     "unknown step '\\x1B[2J\\x07boom\\x01' " + STEPS),
    ('high_bytes', b'wait-boot\ntick\xff\xfe\n', 2,
     "unknown step 'tick\\xFF\\xFE'; did you mean 'tick'?"),
    ('carriage_return_inside', b'wait-boot\nset\rcash 5\n', 2,
     "unknown step 'set\\x0Dcash' " + STEPS),
]

# Names Windows takes for its devices, whatever the case, the extension or trailing blanks.
DEVICE_NAMES = ['aux.scenario', 'COM1.scenario', 'nul.scenario', 'Con.scenario', 'prn.scenario',
                'lpt1.scenario', 'Aux .scenario', 'nul.tour.scenario']
DEVICE_PROBLEM = ('named like a Windows device (CON, PRN, AUX, NUL, COM1, LPT1, ...), which '
                  'Windows opens instead of the file; rename the scenario')
# A refusal is at once; a run that opened AUX would wait for it this long.
DEVICE_TIMEOUT = 20

# A session that forgot wait-boot: its first tick meets a plug-in that is still starting.
NO_WAIT_BOOT = """set inWorld 1
set worldCarName "Mazda RX-7"
tick 30
wait-boot
tick 30
"""
NO_WAIT_BOOT_WARNING = ('3: warning: a tick before wait-boot; the plug-in may not have sent its '
                        'boot presence yet (put wait-boot first unless that is the point)')


def prepare(options, work):
    return game_folder.make(work, options.simgame, plugin=options.plugin,
                            recorder=options.recorder)


def run_preview(options, scenario, work, page, timeout=120):
    """The preview's answer, or None when it did not end within timeout seconds."""
    return run_or_hang([sys.executable, options.preview, '--scenario', scenario, '--html', page,
                        '--work', os.path.join(work, 'preview'), '--wine-run', options.wine_run,
                        '--simgame', options.simgame, '--plugin', options.plugin,
                        '--recorder', options.recorder, '--timeout', str(timeout)],
                       timeout=timeout + 30)


def run_or_hang(command, timeout, **arguments):
    try:
        return subprocess.run(command, capture_output=True, text=True, errors='replace',
                              timeout=timeout, **arguments)
    except subprocess.TimeoutExpired:
        return None


def check_refused(options, name, line, message, scenario=None):
    failures = []
    scenario = scenario or os.path.join(HERE, 'broken', name)
    work = os.path.join(options.work, os.path.splitext(name)[0])
    game = prepare(options, work)
    log = os.path.join(work, 'session.log')
    run = subprocess.run([options.wine_run, game, '--log', windows_path(log),
                          windows_path(scenario)], cwd=work, capture_output=True,
                         text=True, errors='replace', timeout=120)
    said = '%s:%d: %s' % (windows_path(scenario), line, message)
    if run.returncode != 2:
        failures.append('%s: nfsc-sim.exe exited with %d, not 2' % (name, run.returncode))
    if run.stderr.strip() != said:
        failures.append('%s: nfsc-sim.exe said %r, not %r' % (name, run.stderr, said))
    if os.path.exists(log):
        failures.append('%s: nfsc-sim.exe left a log behind' % name)

    page = os.path.join(work, 'session.html')
    preview = run_preview(options, scenario, work, page)
    if preview is None:
        return failures + ['%s: the preview did not end' % name]
    said = '%s:%d: %s' % (scenario, line, message)
    if preview.returncode != 2:
        failures.append('%s: the preview exited with %d, not 2' % (name, preview.returncode))
    if preview.stderr.strip() != said:
        failures.append('%s: the preview said %r, not %r' % (name, preview.stderr, said))
    if preview.stdout:
        failures.append('%s: the preview printed %r' % (name, preview.stdout))
    if os.path.exists(page):
        failures.append('%s: the preview wrote a page' % name)
    return failures


def check_unreadable(options):
    failures = []
    folder = os.path.join(options.work, 'unreadable')
    os.makedirs(folder, exist_ok=True)
    for name, data, line, message in UNREADABLE:
        scenario = os.path.join(folder, name + '.scenario')
        with open(scenario, 'wb') as file:
            file.write(data)
        failures += check_refused(options, name, line, message, scenario)
    return failures


def check_device_names(options):
    failures = []
    work = os.path.join(options.work, 'device_names')
    game = prepare(options, work)
    folder = os.path.join(work, 'scenarios')
    os.makedirs(folder)
    for name in DEVICE_NAMES:
        scenario = os.path.join(folder, name)
        with open(scenario, 'w') as file:
            file.write('wait-boot\ntick\n')
        log = os.path.join(work, 'session.log')
        run = run_or_hang([options.wine_run, game, '--log', windows_path(log),
                           windows_path(scenario)], DEVICE_TIMEOUT, cwd=work)
        said = '%s: %s' % (windows_path(scenario), DEVICE_PROBLEM)
        if run is None:
            failures.append('%s: nfsc-sim.exe did not end' % name)
        elif run.returncode != 2 or run.stderr.strip() != said:
            failures.append('%s: nfsc-sim.exe exited with %d and said %r, not 2 and %r'
                            % (name, run.returncode, run.stderr, said))
        if os.path.exists(log):
            failures.append('%s: nfsc-sim.exe left a log behind' % name)
            os.remove(log)
        page = os.path.join(work, 'session.html')
        preview = run_preview(options, scenario, work, page, DEVICE_TIMEOUT)
        said = '%s: %s' % (scenario, DEVICE_PROBLEM)
        if preview is None:
            failures.append('%s: the preview did not end' % name)
        elif (preview.returncode != 2 or preview.stderr.splitlines() != [said] or
              preview.stdout or os.path.exists(page)):
            failures.append('%s: the preview exited with %d, printed %r and said %r, not 2, '
                            'nothing and %r' % (name, preview.returncode, preview.stdout[:200],
                                                preview.stderr, said))
        # A build takes longer than the limit; the refusal comes first.
        rewrite = run_or_hang([os.path.join(HERE, '..', '..', 'scripts', 'rewrite-log'), scenario],
                              DEVICE_TIMEOUT)
        if rewrite is None or rewrite.returncode != 2 or rewrite.stderr.splitlines() != [said]:
            failures.append('%s: scripts/rewrite-log answered %r, not 2 and %r'
                            % (name, rewrite and (rewrite.returncode, rewrite.stderr), said))
    return failures


def check_warned(options):
    failures = []
    work = os.path.join(options.work, 'no_wait_boot')
    game = prepare(options, work)
    scenario = os.path.join(work, 'no_wait_boot.scenario')
    with open(scenario, 'w') as file:
        file.write(NO_WAIT_BOOT)
    run = subprocess.run([options.wine_run, game, '--check', windows_path(scenario)], cwd=work,
                         capture_output=True, text=True, errors='replace', timeout=120)
    said = '%s:%s' % (windows_path(scenario), NO_WAIT_BOOT_WARNING)
    if run.returncode != 0 or run.stderr.strip() != said:
        failures.append('no wait-boot: nfsc-sim.exe --check exited with %d and said %r, not 0 '
                        'and %r' % (run.returncode, run.stderr, said))
    page = os.path.join(work, 'session.html')
    preview = run_preview(options, scenario, work, page)
    if preview is None:
        return failures + ['no wait-boot: the preview did not end']
    said = '%s:%s' % (scenario, NO_WAIT_BOOT_WARNING)
    lines = preview.stderr.splitlines()
    if preview.returncode != 0 or lines != [said, 'preview: wrote %s' % page]:
        failures.append('no wait-boot: the preview exited with %d and said %r, not 0 and %r'
                        % (preview.returncode, preview.stderr, [said]))
    if 'Booting up...' not in preview.stdout or not os.path.exists(page):
        failures.append('no wait-boot: the preview did not play the session: %r'
                        % preview.stdout)
    return failures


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
        failures += check_refused(options, name, line, message)
    failures += check_unreadable(options)
    failures += check_device_names(options)
    failures += check_warned(options)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
