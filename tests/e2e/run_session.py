#!/usr/bin/env python3
"""Runs one game session of the simulated game under Wine and compares its log.

The simulated game (nfsc-sim.exe), the plug-in (tarvesk.asi) and the recording
discord-rpc.dll are copied into a fresh game folder, the session is played, and the log
that the game and the recorder wrote together is compared with an expected log. With
--package the game folder gets a release zip's files instead of the plug-in, extracted as a
player does, and the plug-in is loaded from where the zip put it.

Expected logs are the log's own lines, plus:
  - blank lines and lines starting with '#' are comments;
  - startTimestamp=BOOT stands for the boot time: a nonzero number, the same wherever BOOT
    appears, within the seconds the run took;
  - APP_ID inside a text stands for the build's Discord application id.

A scenario may carry directives for this driver in comment lines of its own:
  #! arguments: --entry-point 0x47E927     further arguments for nfsc-sim.exe
  #! exit-code: 1                          the exit code the run must end with (default 0)
  #! plugin-folder: scripts                load the plug-in from that sub-folder
  #! expected: boot.log                    compare with that log (beside the scenario)
                                           instead of the scenario's own NAME.log
  #! library: slow-start                   put discord-rpc-slow-start.dll (built beside the
                                           recorder, a stand-in that misbehaves so) in the
                                           game folder as discord-rpc.dll
  #! plugin-copy: scripts\tarvesk.asi      put a second copy of the plug-in there, for the
                                           scenario to load with load-copy

The worker thread's lines (thread=worker...) are compared in order among themselves, and
all other lines in order among themselves: how the two threads interleave is up to the
scheduler, and wait-boot in a scenario is what orders them where it matters.

On a mismatch it prints the first differing line of each stream and, for two records of the
same kind, the first field that differs; exit status 1. Usage errors exit with 2.

With --rewrite an expected log that differs from the run is replaced by the run's log (the
boot time written as BOOT, the application id as APP_ID) and the difference to the old one is
printed; one the run still matches is kept as it is. scripts/rewrite-log
does this for the build's programs. Read the difference before committing it: the expected
logs are the presence's contract.
"""

import argparse
import difflib
import os
import re
import shutil
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
import game_folder  # noqa: E402
from game_folder import windows_path  # noqa: E402

FIELD = re.compile(r'(\w+)=("(?:[^"\\]|\\.)*"(?:\+more)?|\{[^}]*\}|\S+)')


def read_expected(path, app_id):
    lines = []
    with open(path, encoding='latin-1') as file:
        for number, text in enumerate(file, 1):
            text = text.rstrip('\n')
            if not text.strip() or text.startswith('#'):
                continue
            lines.append((number, text.replace('APP_ID', app_id)))
    return lines


def read_directives(path):
    directives = {}
    with open(path, encoding='latin-1') as file:
        for text in file:
            match = re.match(r'#!\s*([\w-]+):\s*(.*?)\s*$', text)
            if match:
                if match.group(1) not in ('arguments', 'exit-code', 'plugin-folder', 'expected',
                                          'library', 'plugin-copy'):
                    sys.exit('%s: unknown directive %s' % (path, match.group(1)))
                directives[match.group(1)] = match.group(2)
    return directives


def read_log(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding='latin-1') as file:
        return [(number, text.rstrip('\n')) for number, text in enumerate(file, 1)]


def is_worker(text):
    return re.search(r' thread=worker\d* ', text + ' ') is not None


def split_streams(lines):
    main = [line for line in lines if not is_worker(line[1])]
    worker = [line for line in lines if is_worker(line[1])]
    return main, worker


def fields(text):
    kind, _, rest = text.partition(' ')
    return kind, FIELD.findall(rest), rest


class BootTime:
    def __init__(self, earliest, latest):
        self.earliest = earliest
        self.latest = latest
        self.value = None

    def matches(self, actual):
        if not re.fullmatch(r'-?\d+', actual):
            return 'not a number'
        value = int(actual)
        if value == 0:
            return 'zero, expected the boot time'
        if self.value is not None and value != self.value:
            return 'the boot time was %d before' % self.value
        if not self.earliest <= value <= self.latest:
            return 'not within the run (%d..%d)' % (self.earliest, self.latest)
        self.value = value
        return None


def compare_line(expected, actual, boot):
    """None when equal, else a description of the first difference."""
    if '=BOOT' not in expected and expected == actual:
        return None
    expected_kind, expected_fields, _ = fields(expected)
    actual_kind, actual_fields, _ = fields(actual)
    if expected_kind != actual_kind or len(expected_fields) != len(actual_fields):
        return 'expected\n    %s\n  got\n    %s' % (expected, actual)
    for (name, want), (actual_name, got) in zip(expected_fields, actual_fields):
        if name != actual_name:
            return 'field %d is %s, expected %s' % (
                [f[0] for f in actual_fields].index(actual_name) + 1, actual_name, name)
        if want == 'BOOT' and name == 'startTimestamp':
            problem = boot.matches(got)
            if problem:
                return 'field startTimestamp: %s is %s' % (got, problem)
        elif want != got:
            return 'field %s: expected %s, got %s' % (name, want, got)
    # Same fields, so only the text outside them (bare words) can differ.
    expected_rest = FIELD.sub('', expected)
    actual_rest = FIELD.sub('', actual)
    if expected_rest != actual_rest:
        return 'expected\n    %s\n  got\n    %s' % (expected, actual)
    return None


def last_step(lines, index):
    for _, text in reversed(lines[:index]):
        if text.startswith(('tick ', 'location ', 'holdset', 'holdclear', 'load ')):
            return text
    return None


def compare_stream(name, expected, actual, boot, log_path):
    updates = 0
    for index in range(max(len(expected), len(actual))):
        if index >= len(actual):
            return '%s stream: the log ends where line %d of the expected log follows:\n    %s' % (
                name, expected[index][0], expected[index][1])
        actual_number, actual_text = actual[index]
        if actual_text.startswith('update '):
            updates += 1
        if index >= len(expected):
            return '%s stream: unexpected line %d of %s:\n    %s' % (
                name, actual_number, log_path, actual_text)
        expected_number, expected_text = expected[index]
        problem = compare_line(expected_text, actual_text, boot)
        if problem:
            where = last_step(actual, index)
            what = ' update %d' % updates if actual_text.startswith('update ') else ''
            return '%s stream%s (log line %d, expected line %d)%s:\n  %s' % (
                name, what, actual_number, expected_number,
                ', after "%s"' % where if where else '', problem)
    return None


def compare(expected_path, log_path, app_id, earliest, latest):
    expected = read_expected(expected_path, app_id)
    actual = read_log(log_path)
    boot = BootTime(earliest, latest)
    problems = []
    for name, want, got in zip(('main', 'worker'), split_streams(expected), split_streams(actual)):
        problem = compare_stream(name, want, got, boot, log_path)
        if problem:
            problems.append(problem)
    return problems


def expected_from_log(log_path, app_id):
    """The run's log as an expected log: what varies from run to run written as placeholders."""
    lines = []
    for _, text in read_log(log_path):
        text = text.replace('applicationId="%s"' % app_id, 'applicationId="APP_ID"')
        text = re.sub(r'\bstartTimestamp=(?!0\b)-?\d+', 'startTimestamp=BOOT', text)
        lines.append(text + '\n')
    return lines


def rewrite(expected_path, log_path, app_id, earliest, latest):
    """Writes the expected log from the run and prints what changed; 1 if the new expected
    log would not match the run it was taken from. An expected log the run still matches is
    kept as it is (its comments, and its order of the two threads' lines, which the
    comparison leaves to the scheduler)."""
    name = os.path.relpath(expected_path)
    if os.path.exists(expected_path) and not compare(expected_path, log_path, app_id, earliest,
                                                     latest):
        print('%s: unchanged, the run still matches it' % name)
        return 0
    new = expected_from_log(log_path, app_id)
    old = []
    if os.path.exists(expected_path):
        with open(expected_path, encoding='latin-1') as file:
            old = file.readlines()
    with open(expected_path, 'w', encoding='latin-1', newline='\n') as file:
        file.writelines(new)
    sys.stdout.writelines(difflib.unified_diff(old, new, 'a/' + name, 'b/' + name))
    print('%s: rewritten from %s' % (name, log_path))
    problems = compare(expected_path, log_path, app_id, earliest, latest)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--wine-run', required=True)
    parser.add_argument('--simgame', required=True)
    parser.add_argument('--plugin', help='tarvesk.asi (or --package)')
    parser.add_argument('--package', help='a release zip to extract into the game folder '
                        'instead, as a player does; the plug-in is loaded where the zip puts it')
    parser.add_argument('--recorder', required=True)
    parser.add_argument('--work', required=True, help='game folder to create (emptied first)')
    parser.add_argument('--scenario', required=True)
    parser.add_argument('--expected', help='expected log (default: the scenario\'s own .log, '
                        'or the one its expected directive names); "-" prints the log instead')
    parser.add_argument('--app-id', default='000000000000000000')
    parser.add_argument('--rewrite', action='store_true',
                        help='write the expected log from this run and print the difference')
    parser.add_argument('--timeout', type=float, default=120)
    options = parser.parse_args()
    if game_folder.is_windows_device_name(options.scenario):
        sys.stderr.write('%s: %s\n' % (options.scenario, game_folder.DEVICE_NAME_PROBLEM))
        return 2
    directives = read_directives(options.scenario)
    options.simgame_arguments = directives.get('arguments', '').split()
    options.exit_code = int(directives.get('exit-code', '0'))
    options.plugin_folder = directives.get('plugin-folder', '')
    if options.expected is None:
        folder = os.path.dirname(os.path.abspath(options.scenario))
        name = directives.get('expected',
                              os.path.splitext(os.path.basename(options.scenario))[0] + '.log')
        options.expected = os.path.join(folder, name)

    if (options.plugin is None) == (options.package is None):
        parser.error('give either --plugin or --package')
    recorder = options.recorder
    if 'library' in directives:
        recorder = os.path.join(os.path.dirname(options.recorder),
                                'discord-rpc-%s.dll' % directives['library'])
        if not os.path.exists(recorder):
            sys.exit('%s: no stand-in library %s' % (options.scenario, recorder))
    simgame = game_folder.make(options.work, options.simgame, plugin=options.plugin,
                               recorder=recorder, plugin_folder=options.plugin_folder)
    if 'plugin-copy' in directives:
        copy = os.path.join(options.work, *directives['plugin-copy'].split('\\'))
        os.makedirs(os.path.dirname(copy), exist_ok=True)
        shutil.copy(options.plugin, copy)
    loaded = os.path.join(options.plugin_folder, 'tarvesk.asi')
    if options.package:
        with zipfile.ZipFile(options.package) as package:
            plugins = [name for name in package.namelist() if name.endswith('.asi')]
            if len(plugins) != 1:
                print('%s holds %d plug-ins, expected one' % (options.package, len(plugins)))
                return 1
            package.extractall(options.work)
        loaded = plugins[0]
    log = os.path.join(options.work, 'session.log')

    command = [options.wine_run, simgame, '--log', windows_path(log)]
    if os.path.dirname(loaded):
        command += ['--plugin', loaded.replace('/', '\\')]
    command += options.simgame_arguments + [windows_path(options.scenario)]
    earliest = int(time.time()) - 1
    try:
        run = subprocess.run(command, cwd=options.work, capture_output=True, text=True,
                             errors='replace', timeout=options.timeout)
    except subprocess.TimeoutExpired:
        print('the session did not end within %g s: %s' % (options.timeout, ' '.join(command)))
        return 1
    latest = int(time.time()) + 1

    failed = False
    if run.returncode != options.exit_code:
        print('nfsc-sim.exe exited with %d, expected %d' % (run.returncode, options.exit_code))
        failed = True
    if run.stderr.strip():
        print('stderr of nfsc-sim.exe:\n' + run.stderr.rstrip())
    if options.rewrite:
        if failed:
            print('the run failed; %s is unchanged' % options.expected)
            return 1
        return rewrite(options.expected, log, options.app_id, earliest, latest)
    if options.expected == '-':
        sys.stdout.write(''.join(text + '\n' for _, text in read_log(log)))
        return 1 if failed else 0
    for problem in compare(options.expected, log, options.app_id, earliest, latest):
        print(problem)
        failed = True
    if failed:
        print('log: %s\nexpected: %s' % (log, options.expected))
        print('if the change of behaviour is meant, rewrite the expected log from a run and read '
              'the difference: scripts/rewrite-log %s' % os.path.relpath(
                  options.scenario, os.path.join(os.path.dirname(__file__), '..', '..')))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
