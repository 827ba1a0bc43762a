#!/usr/bin/env python3
"""Plays a game session through the real plug-in and shows what Discord would show.

The simulated game (nfsc-sim.exe) loads the built tarvesk.asi, with the recording
discord-rpc.dll beside it, under 32-bit Wine, and plays the scenario; the recorded updates
are printed as a timeline on the game's clock, and with --html also written as a page of
Discord activity cards. A scenario the simulated game rejects, or a session in which it
found a fault, prints why and writes nothing.
"""

import argparse
import errno
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))

import command_line  # noqa: E402
import game_folder  # noqa: E402
import html_page  # noqa: E402
import presence_log  # noqa: E402
import timeline  # noqa: E402
from game_folder import windows_path  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
DEFAULT_SCENARIO = os.path.join(ROOT, 'tests', 'sessions', 'evening.scenario')


def fail(message, status=1):
    sys.stderr.write('preview: %s\n' % message)
    sys.exit(status)


def check_writable(path):
    """Refuses a page path that cannot be written before the session is played, not after.
    The path is opened for writing (and removed again if it was new): permission bits say yes
    to root and know nothing of read-only or virtual file systems such as /proc."""
    if not path:
        fail('--html needs a file name', 2)
    folder = os.path.dirname(os.path.abspath(path))
    if os.path.isdir(path):
        fail('cannot write the page %s: it is a folder' % path, 2)
    if not os.path.isdir(folder):
        fail('cannot write the page %s: the folder %s does not exist' % (path, folder), 2)
    existed = os.path.lexists(path)
    try:
        with open(path, 'ab'):
            pass
    except OSError as error:
        if error.errno == errno.ENOENT:
            # The folder is there but takes no new files.
            reason = 'the folder %s takes no new files' % folder
        elif error.errno in (errno.EACCES, errno.EPERM):
            reason = 'permission denied'
        else:
            reason = error.strerror or str(error)
        fail('cannot write the page %s: %s' % (path, reason), 2)
    if not existed:
        os.remove(path)


def prepare(options):
    for label, path in (('the simulated game', options.simgame), ('the plug-in', options.plugin),
                        ('the recording discord-rpc.dll', options.recorder)):
        if not os.path.isfile(path):
            fail('%s is missing: %s (build the win32 preset first, or run scripts/preview)'
                 % (label, path))
    return game_folder.make(options.work, options.simgame, plugin=options.plugin,
                            recorder=options.recorder)


def run_game(options, game, arguments):
    command = [options.wine_run, game] + arguments
    try:
        return subprocess.run(command, cwd=options.work, capture_output=True, text=True,
                              errors='replace', timeout=options.timeout)
    except subprocess.TimeoutExpired:
        fail('the simulated game did not end within %g s' % options.timeout)


def play(options):
    """The session's log and the game's clock, or an exit with the reason."""
    game = prepare(options)
    scenario = windows_path(options.scenario)
    checked = run_game(options, game, ['--check', scenario])
    # The simulated game names the file as Wine saw it; the user wrote another name. Its
    # warnings are passed on too: the session is played all the same.
    sys.stderr.write(checked.stderr.replace(scenario, options.scenario))
    if checked.returncode != 0:
        # The simulated game has said what is wrong, in one line.
        if not checked.stderr.strip():
            sys.stderr.write('preview: the scenario was not played\n')
        sys.exit(checked.returncode)
    clock = timeline.Clock(checked.stdout.splitlines())
    log_path = os.path.join(options.work, 'session.log')
    run = run_game(options, game, ['--log', windows_path(log_path), scenario])
    if run.returncode != 0:
        sys.stderr.write(run.stderr.replace(scenario, options.scenario))
        fail('the session failed (exit code %d); its log: %s' % (run.returncode, log_path))
    log = presence_log.read(log_path)
    if log.failures or not log.loaded:
        fail('the session log reports faults; its log: %s' % log_path)
    return log, clock


def main():
    parser = command_line.Parser(
        # scripts/preview passes its own name, so the usage line names what the user typed.
        prog=os.environ.get('TARVESK_PREVIEW_COMMAND') or None,
        description=__doc__.split('\n')[0],
        epilog='scripts/preview installs what is missing and builds the win32 preset into '
               '--build-dir before it plays; tools/preview/preview.py, run by itself, takes '
               'the programs as they are.')
    parser.add_argument('--scenario', metavar='FILE', default=DEFAULT_SCENARIO,
                        help='the session to play (default: the evening session)')
    parser.add_argument('--html', metavar='FILE', help='also write the session as a page')
    parser.add_argument('--build-dir', metavar='DIR',
                        default=os.path.join(ROOT, 'build', 'win32'),
                        help='the win32 build to take the programs from')
    parser.add_argument('--simgame', metavar='EXE', help='nfsc-sim.exe (default: in the build)')
    parser.add_argument('--plugin', metavar='ASI', help='tarvesk.asi (default: in the build)')
    parser.add_argument('--recorder', metavar='DLL',
                        help='the recording discord-rpc.dll (default: in the build)')
    parser.add_argument('--wine-run', metavar='SCRIPT',
                        default=os.path.join(ROOT, 'scripts', 'wine-run'),
                        help='runs a Windows program under Wine (default scripts/wine-run)')
    parser.add_argument('--work', metavar='DIR',
                        help='the game folder to play in (emptied first; default: preview/ in '
                        'the build)')
    parser.add_argument('--app-name', metavar='NAME', default='Need for Speed: Carbon',
                        help='the Discord application\'s name, shown above the texts')
    parser.add_argument('--timeout', metavar='SECONDS', type=float, default=300,
                        help='the longest a run of the simulated game may take (default 300)')
    # scripts/preview asks first, so that a wrong path is refused before it installs or builds.
    parser.add_argument('--options-only', action='store_true', help=argparse.SUPPRESS)
    options = parser.parse_args()
    build = options.build_dir
    options.simgame = options.simgame or os.path.join(build, 'tests', 'simgame', 'nfsc-sim.exe')
    options.plugin = options.plugin or os.path.join(build, 'tarvesk.asi')
    options.recorder = options.recorder or os.path.join(build, 'platform', 'discord',
                                                        'recorder', 'discord-rpc.dll')
    options.work = os.path.abspath(options.work or os.path.join(build, 'preview'))
    if game_folder.is_windows_device_name(options.scenario):
        sys.stderr.write('%s: %s\n' % (options.scenario, game_folder.DEVICE_NAME_PROBLEM))
        sys.exit(2)
    if not os.path.isfile(options.scenario):
        fail('%s: cannot open the scenario' % options.scenario, 2)
    if options.html is not None:
        check_writable(options.html)
    if options.options_only:
        return 0

    log, clock = play(options)
    entries = timeline.changes(log, clock)
    title = os.path.splitext(os.path.basename(options.scenario))[0]
    sys.stdout.buffer.write(timeline.render(entries, title, clock.end).encode('utf-8'))
    if options.html:
        try:
            html_page.write(options.html, entries, 'Tarvesk preview: %s' % title,
                            options.app_name, clock.end)
        except OSError as error:
            fail('cannot write the page %s: %s' % (options.html, error.strerror or error), 2)
        sys.stderr.write('preview: wrote %s\n' % options.html)
    return 0


if __name__ == '__main__':
    sys.exit(main())
