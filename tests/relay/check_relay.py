#!/usr/bin/env python3
"""The Linux relay of the real tarvesk.asi, in the simulated game under Wine.

The game folder holds nfsc-sim.exe, tarvesk.asi and, as discord-rpc.dll, the relay tests'
stand-in (pipe_discord.cpp), which records every call and talks to Discord on the Windows pipe
as the real library does. A stand-in Linux Discord (linux_discord.py) listens on a Unix socket
in a temporary folder named by the Unix environment the game is started with. Each case plays
a session and checks what reached which side:

  session      every frame the library sent arrives unchanged at the Linux socket, every reply
               comes back unchanged, and the session's last presence is the last one Discord got
  pipe_exists  another bridge serves discord-ipc-0 or -9: the relay stays off and the library
               talks to that bridge; the Linux socket gets no connection
  late_socket  no socket when the game starts: the game plays on, and the socket that appears
               later is used on the library's next connection
  restart      Discord quits while the game runs and comes back: its last frame reaches the
               library, the relay ends the library's connection at once, and the next
               connection reaches the new Discord
  folders      the socket is found in each place the Linux Discord uses: the Flatpak and Snap
               folders, TMPDIR, TMP and TEMP (the last two only in the Unix environment, as
               Wine replaces them in the Windows one), a later number, a later variable, the
               number after a socket file that no Discord listens on any more
  tick_rate    the game's tick rate (bench/wine/tick_rate.cpp, best of several runs) is no lower
               with the relay carrying a live connection than with the relay off
  only_named   sockets anywhere else (another name, another folder, a relative folder, a path
               that would have to be cut to fit sun_path, a socket of another user) get nothing

All cases share one Wine prefix of their own (other tests' plug-ins would serve the pipe), so
they run one at a time. Exit status 1 on a failure, with what differed."""

import argparse
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tools'))
import game_folder  # noqa: E402
from game_folder import windows_path  # noqa: E402
from linux_discord import LinuxDiscord  # noqa: E402

SOCKET_VARIABLES = ('XDG_RUNTIME_DIR', 'TMPDIR', 'TMP', 'TEMP')
SHORT_SESSION = 'wait-boot\nsleep 1500\n'

problems = []


def check(held, what):
    if not held:
        problems.append(what)
    return held


class Run:
    def __init__(self, returncode, session_log, pipe_log, stderr):
        self.returncode = returncode
        self.session_log = session_log
        self.pipe_log = pipe_log
        self.stderr = stderr

    def client_connections(self):
        """Per connection of the library: (frames sent, frames received), each a list of bytes."""
        connections = []
        for line in self.pipe_log:
            words = line.split()
            if words[0] == 'connected':
                connections.append(([], []))
            elif words[0] in ('sent', 'received') and connections:
                connections[-1][0 if words[0] == 'sent' else 1].append(
                    bytes.fromhex(words[2] if len(words) > 2 else ''))
        return connections

    def count(self, word):
        return sum(1 for line in self.pipe_log if line.split()[0] == word)


class Relay:
    def __init__(self, options):
        self.options = options
        self.env = dict(os.environ)
        for name in SOCKET_VARIABLES:
            self.env.pop(name, None)
        self.env['WINEPREFIX'] = options.prefix
        # Socket paths must fit in sun_path's 108 bytes, which the build tree's may not.
        self.sockets = tempfile.mkdtemp(prefix='tarvesk-relay-', dir='/tmp')

    def play(self, name, scenario, variables, prepare=None, during=None, timeout=60):
        """Plays the scenario in a fresh game folder; prepare(folder) runs once the folder is
        made, during(pipe log) while the game runs."""
        work = os.path.join(self.options.work, name)
        game = game_folder.make(work, self.options.simgame, plugin=self.options.plugin,
                                recorder=self.options.stand_in)
        if prepare:
            prepare(work)
        scenario_path = os.path.join(work, 'session.scenario')
        with open(scenario_path, 'w', encoding='latin-1') as file:
            file.write(scenario)
        session_log = os.path.join(work, 'session.log')
        pipe_log = os.path.join(work, 'pipe.log')
        env = dict(self.env, TARVESK_PIPE_LOG=windows_path(pipe_log), **variables)
        process = subprocess.Popen(
            [self.options.wine_run, game, '--log', windows_path(session_log),
             windows_path(scenario_path)], cwd=work, env=env, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, text=True, errors='replace')
        if during:
            during(pipe_log)
        try:
            _, stderr = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            check(False, '%s: the game did not end within %d s' % (name, timeout))
            stderr = ''
        return Run(process.returncode, read_lines(session_log), read_lines(pipe_log), stderr)


def read_lines(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding='latin-1') as file:
        return [line.rstrip('\n') for line in file if line.strip()]


def said(pipe_log, word):
    """How many times the library's stand-in has logged that word so far."""
    return sum(1 for line in read_lines(pipe_log) if line.split()[0] == word)


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return False


def played_whole(name, run, scenario):
    """The game ended normally and played every step: nothing blocked its thread."""
    check(run.returncode == 0, '%s: nfsc-sim.exe exited with %s\n%s' % (
        name, run.returncode, run.stderr.strip()))
    ticks = scenario.count('\ntick')
    logged = sum(1 for line in run.session_log if line.startswith('tick'))
    check(logged == ticks, '%s: %d of %d ticks were played' % (name, logged, ticks))
    check(bool(run.session_log) and run.session_log[-1] == 'end',
          '%s: the session log does not end with "end"' % name)


def relayed_unchanged(name, run, discord):
    """The frames of every connection that reached Discord, on both sides, byte for byte."""
    reached = [c for c in run.client_connections() if c[1]]
    at_socket = discord.snapshot()
    if not check(len(reached) == len(at_socket) and reached,
                 '%s: %d connections of the library got answers, the socket saw %d' % (
                     name, len(reached), len(at_socket))):
        return
    for number, ((sent, received), (got, answered)) in enumerate(zip(reached, at_socket)):
        check(sent == got, '%s: connection %d: the library sent %d frames %r..., the socket got '
              '%d %r...' % (name, number, len(sent), sent[:2], len(got), got[:2]))
        check(received == answered, '%s: connection %d: Discord answered %d frames, the library '
              'got %d' % (name, number, len(answered), len(received)))


def unescape(text):
    return re.sub(rb'\\x([0-9A-Fa-f]{2})|\\(.)',
                  lambda m: bytes([int(m.group(1), 16)]) if m.group(1) else m.group(2),
                  text.encode('latin-1'))


def last_update(session_log):
    for line in reversed(session_log):
        if line.startswith('update '):
            return {name: unescape(value[1:-1]) for name, value in
                    re.findall(r'(\w+)=("(?:[^"\\]|\\.)*")', line)}
    return {}


def case_session(relay, work):
    with open(os.path.join(HERE, 'session.scenario'), encoding='latin-1') as file:
        scenario = file.read()
    xdg = os.path.join(relay.sockets, 'session')
    discord = LinuxDiscord(os.path.join(xdg, 'discord-ipc-0'))
    try:
        run = relay.play('session', scenario, {'XDG_RUNTIME_DIR': xdg})
    finally:
        discord.close()
    played_whole('session', run, scenario)
    check(run.count('pipe-at-initialize') == 1,
          'session: the pipe did not exist when Discord_Initialize was called')
    relayed_unchanged('session', run, discord)
    frames = [f for received, _ in discord.snapshot() for f in received]
    check(bool(frames) and frames[0][8:] ==
          ('{"v":1,"client_id":"%s"}' % relay.options.app_id).encode(),
          'session: the first frame at the socket is not the handshake: %r' % frames[:1])
    activities = [f for f in frames if b'"SET_ACTIVITY"' in f]
    check(run.count('reply-echoes-nonce') == len(activities) and run.count('reply-lost-nonce') == 0,
          'session: %d SET_ACTIVITY frames, %d replies echoed their nonce, %d did not' % (
              len(activities), run.count('reply-echoes-nonce'), run.count('reply-lost-nonce')))
    if not check(len(activities) >= 3, 'session: only %d presences reached the socket' %
                 len(activities)):
        return

    last = json.loads(activities[-1][8:].decode('utf-8'))['args']['activity']
    update = last_update(run.session_log)
    for field, value in (('details', last.get('details')), ('state', last.get('state')),
                         ('largeImageText', last['assets'].get('large_text')),
                         ('smallImageText', last['assets'].get('small_text'))):
        check((value or '').encode('utf-8') == update.get(field),
              'session: the last presence\'s %s is %r in the game, %r at the socket' % (
                  field, update.get(field), value))
    check(any('Murci\u00e9lago' in f[8:].decode('utf-8') for f in activities),
          'session: the Latin-1 car name did not reach the socket as UTF-8')


def case_pipe_exists(relay, work):
    for number in (0, 9):
        name = 'pipe_exists_%d' % number
        xdg = os.path.join(relay.sockets, name)
        discord = LinuxDiscord(os.path.join(xdg, 'discord-ipc-0'))
        bridge = subprocess.Popen([relay.options.wine_run, relay.options.probe, 'hold-pipe',
                                   str(number), '8'], env=relay.env, stdout=subprocess.PIPE,
                                  text=True)
        try:
            if not check(bridge.stdout.readline().strip() == 'ready',
                         '%s: the other bridge did not start' % name):
                continue
            run = relay.play(name, SHORT_SESSION, {'XDG_RUNTIME_DIR': xdg})
            bridge_said = bridge.communicate(timeout=30)[0]
        finally:
            discord.close()
            if bridge.poll() is None:
                bridge.kill()
        played_whole(name, run, SHORT_SESSION)
        check(discord.snapshot() == [], '%s: the Linux socket got %d connections with another '
              'bridge installed' % (name, len(discord.snapshot())))
        handshake = ('{"v":1,"client_id":"%s"}' % relay.options.app_id).encode().hex()
        check(handshake in bridge_said, '%s: the library did not reach the other bridge: %r' % (
            name, bridge_said))


def case_late_socket(relay, work):
    scenario = 'wait-boot\n' + 'tick\nsleep 300\n' * 20 + 'sleep 1500\n'
    xdg = os.path.join(relay.sockets, 'late_socket')
    os.makedirs(xdg, exist_ok=True)
    servers = []

    def start_discord_later(pipe_log):
        # A connection that found no socket, then Discord comes.
        check(wait_for(lambda: said(pipe_log, 'disconnected') >= 1, 20),
              'late_socket: the library\'s first connection was not closed without a socket')
        servers.append(LinuxDiscord(os.path.join(xdg, 'discord-ipc-0')))

    try:
        run = relay.play('late_socket', scenario, {'XDG_RUNTIME_DIR': xdg},
                         during=start_discord_later)
    finally:
        for server in servers:
            server.close()
    played_whole('late_socket', run, scenario)
    if servers:
        relayed_unchanged('late_socket', run, servers[0])
        check(run.count('ready') >= 1, 'late_socket: the library never got READY')


def case_restart(relay, work):
    scenario = 'wait-boot\n' + 'tick\nsleep 300\n' * 20 + 'sleep 1500\n'
    xdg = os.path.join(relay.sockets, 'restart')
    servers = [LinuxDiscord(os.path.join(xdg, 'discord-ipc-0'))]

    def restart_discord(pipe_log):
        check(wait_for(lambda: said(pipe_log, 'ready') == 1, 20),
              'restart: the library never got READY from the first Discord')
        servers[0].close(farewell=True)
        check(wait_for(lambda: said(pipe_log, 'disconnected') == 1, 5),
              'restart: the library\'s connection stayed open after Discord quit')
        servers.append(LinuxDiscord(os.path.join(xdg, 'discord-ipc-0')))

    try:
        run = relay.play('restart', scenario, {'XDG_RUNTIME_DIR': xdg}, during=restart_discord)
    finally:
        for server in servers:
            server.close()
    played_whole('restart', run, scenario)
    check(run.count('ready') == 2, 'restart: the library got READY %d times, expected 2' %
          run.count('ready'))
    if len(servers) == 2:
        # Each Discord against the library's connections that it answered.
        answered = [c for c in run.client_connections() if c[1]]
        for number, server in enumerate(servers):
            got = server.snapshot()
            mine = answered[number:number + len(got)]
            check([c[0] for c in mine] == [r for r, _ in got] and
                  [c[1] for c in mine] == [a for _, a in got],
                  'restart: the frames of Discord %d differ from the library\'s' % (number + 1))


def case_folders(relay, work):
    places = [
        ('flatpak', {'XDG_RUNTIME_DIR': '{d}'}, 'app/com.discordapp.Discord/discord-ipc-0'),
        ('snap', {'XDG_RUNTIME_DIR': '{d}'}, 'snap.discord/discord-ipc-0'),
        ('number', {'XDG_RUNTIME_DIR': '{d}/'}, 'discord-ipc-7'),
        ('tmpdir', {'TMPDIR': '{d}'}, 'discord-ipc-0'),
        ('tmp', {'TMP': '{d}'}, 'discord-ipc-0'),
        ('temp', {'TEMP': '{d}'}, 'discord-ipc-0'),
        ('later_variable', {'XDG_RUNTIME_DIR': '{d}/empty', 'TMPDIR': '{d}'},
         'snap.discord/discord-ipc-2'),
        # A Discord that crashed left its socket file behind; the next number answers.
        ('stale_first', {'XDG_RUNTIME_DIR': '{d}'}, 'discord-ipc-1'),
    ]
    for place, variables, socket_path in places:
        name = 'folders_' + place
        folder = os.path.join(relay.sockets, name)
        os.makedirs(os.path.join(folder, 'empty'), exist_ok=True)
        if place == 'stale_first':
            stale = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            stale.bind(os.path.join(folder, 'discord-ipc-0'))
            stale.close()
        discord = LinuxDiscord(os.path.join(folder, socket_path))
        try:
            run = relay.play(name, SHORT_SESSION,
                             {k: v.format(d=folder) for k, v in variables.items()})
        finally:
            discord.close()
        played_whole(name, run, SHORT_SESSION)
        relayed_unchanged(name, run, discord)


def case_only_named(relay, work):
    # A short base folder, so that the one too long for sun_path is ours to size.
    base = relay.sockets
    long_folder = os.path.join(base, 'l' * (108 - len(base) - 1 - len('/discord-ipc-0')))
    assert len(os.path.join(long_folder, 'discord-ipc-0')) == 108
    xdg = os.path.join(base, 'xdg')
    others = [
        (os.path.join(xdg, 'discord-ipc-10'), None),
        (os.path.join(xdg, 'discord-ipc-0.sock'), None),
        (os.path.join(xdg, 'other', 'discord-ipc-0'), None),
        (os.path.join(xdg, 'app', 'com.discordapp.DiscordCanary', 'discord-ipc-0'), None),
        # What a path cut to sun_path's 107 bytes would reach.
        (os.path.join(long_folder, 'discord-ipc-0')[:107], None),
        # The right name in the right place, but another user listens there.
        (os.path.join(base, 'otheruser', 'discord-ipc-0'), 65534 if os.getuid() == 0 else None),
    ]
    run = None
    servers = []
    try:
        for path, uid in others:
            if path.startswith(os.path.join(base, 'otheruser')) and uid is None:
                continue  # not root: another user's socket cannot be made here
            servers.append((path, LinuxDiscord(path, uid=uid)))
        # A folder given as a relative path: from the game's folder, where it starts.
        # (Not TMPDIR: Wine itself needs that one to be a real folder.)
        run = relay.play('only_named', SHORT_SESSION, {
            'XDG_RUNTIME_DIR': 'relative', 'TMPDIR': xdg, 'TMP': long_folder,
            'TEMP': os.path.join(base, 'otheruser')},
            prepare=lambda folder: servers.append(
                ('relative', LinuxDiscord(os.path.join(folder, 'relative', 'discord-ipc-0')))))
    finally:
        for _, server in servers:
            server.close()
    played_whole('only_named', run, SHORT_SESSION)
    check(run.count('connected') >= 1, 'only_named: the library never opened the pipe')
    check(run.count('ready') == 0, 'only_named: the library got READY from somewhere')
    for path, server in servers:
        got = server.snapshot()
        check(all(not received for received, _ in got),
              'only_named: %s got %d frames' % (path, sum(len(r) for r, _ in got)))


def tick_rates(relay, folder, variables):
    env = dict(relay.env, TARVESK_PIPE_LOG=windows_path(os.path.join(folder, 'pipe.log')),
               **variables)
    # On one processor, as on a busy Steam Deck: a relay that took processor time from the
    # game would show, not hide on another core.
    run = subprocess.run([relay.options.wine_run, os.path.join(folder, 'tick_rate.exe'),
                          str(TICKS_PER_RUN)], cwd=folder, env=env, capture_output=True,
                         text=True, timeout=120, preexec_fn=lambda: os.sched_setaffinity(
                             0, {max(os.sched_getaffinity(0))}))
    if not check(run.returncode == 0, 'tick_rate: tick_rate.exe failed: %s' % run.stderr):
        return {}
    return {line.split('\t')[0]: float(line.split('\t')[2]) for line in run.stdout.splitlines()}


def case_tick_rate(relay, work):
    folder = os.path.join(work, 'tick_rate')
    game_folder.make(folder, relay.options.simgame, plugin=relay.options.plugin,
                     recorder=relay.options.stand_in)
    shutil.copy(relay.options.tick_rate, folder)
    xdg = os.path.join(relay.sockets, 'tick_rate')
    best = {'on': {}, 'off': {}}
    for _ in range(ROUNDS):
        discord = LinuxDiscord(os.path.join(xdg, 'discord-ipc-0'))
        try:
            rates = tick_rates(relay, folder, {'XDG_RUNTIME_DIR': xdg})
        finally:
            discord.close()
        check(any(received for received, _ in discord.snapshot()),
              'tick_rate: the relay carried nothing while the game ticked')
        for scene, rate in rates.items():
            best['on'][scene] = max(rate, best['on'].get(scene, 0))

        discord = LinuxDiscord(os.path.join(xdg, 'discord-ipc-0'))
        bridge = subprocess.Popen([relay.options.wine_run, relay.options.probe, 'hold-pipe',
                                   '0', '60'], env=relay.env, stdout=subprocess.PIPE, text=True)
        try:
            check(bridge.stdout.readline().strip() == 'ready',
                  'tick_rate: the other bridge did not start')
            rates = tick_rates(relay, folder, {'XDG_RUNTIME_DIR': xdg})
        finally:
            bridge.kill()
            bridge.communicate()
            discord.close()
        check(discord.snapshot() == [], 'tick_rate: the relay ran with another bridge installed')
        for scene, rate in rates.items():
            best['off'][scene] = max(rate, best['off'].get(scene, 0))
    for scene, off in sorted(best['off'].items()):
        on = best['on'].get(scene, 0)
        print('%-30s relay off %9.0f  relay on %9.0f ticks/s (%+.1f%%)' % (
            scene, off, on, 100.0 * (on - off) / off))
        check(on >= off * (1 - TOLERANCE), 'tick_rate: %s: %.0f ticks/s with the relay, %.0f '
              'without' % (scene, on, off))


# The runs are short and the machine is shared: the best of ROUNDS runs of each kind, and a
# rate within TOLERANCE of the other counts as the same.
TICKS_PER_RUN = 1000000
ROUNDS = 3
TOLERANCE = 0.10

CASES = {'session': case_session, 'pipe_exists': case_pipe_exists,
         'late_socket': case_late_socket, 'restart': case_restart, 'folders': case_folders,
         'only_named': case_only_named, 'tick_rate': case_tick_rate}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--wine-run', required=True)
    parser.add_argument('--simgame', required=True)
    parser.add_argument('--plugin', required=True)
    parser.add_argument('--stand-in', required=True, help='the pipe-speaking discord-rpc.dll')
    parser.add_argument('--probe', required=True, help='relay-probe.exe')
    parser.add_argument('--tick-rate', help='tick_rate.exe, for the tick_rate case')
    parser.add_argument('--prefix', required=True, help='the Wine prefix of the relay tests')
    parser.add_argument('--app-id', default='000000000000000000')
    parser.add_argument('--work', required=True)
    parser.add_argument('--case', required=True, choices=sorted(CASES))
    options = parser.parse_args()
    os.makedirs(options.work, exist_ok=True)
    relay = Relay(options)
    try:
        CASES[options.case](relay, options.work)
    finally:
        shutil.rmtree(relay.sockets, ignore_errors=True)
    for problem in problems:
        print(problem)
    print('%s: %s' % (options.case, 'failed' if problems else 'ok'))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
