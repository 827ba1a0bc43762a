"""What Discord shows over a session: one entry per moment at which the presence changed.

The moments are the game's own clock, not the wall clock of the run: a tick's updates are shown
at the moment the tick starts, and the tick then lasts for the float the game passed to its
per-tick routine (the frame time, in seconds); a sleep step lasts its milliseconds. So
"tick 30" in a scenario reads as half a minute that begins with what the tick shows. The boot
presence is shown at the moment the scenario waited for it. The same scenario always gives
the same timeline.
"""

import re

from presence_log import TEXT_FIELDS

# One line of nfsc-sim.exe --check, the steps as the simulated game understood them.
CHECKED_TICK = re.compile(r'^\d+: tick x(\d+) (\S+)')
CHECKED_SLEEP = re.compile(r'^\d+: sleep (\d+)$')
CHECKED_WAIT_BOOT = re.compile(r'^\d+: wait-boot$')


class Clock:
    """The game's clock at every tick, and at the boot."""

    def __init__(self, checked_steps):
        self.at_tick = {}
        self.boot = None
        self.end = 0.0
        now = 0.0
        tick = 0
        for line in checked_steps:
            line = line.rstrip('\n')
            match = CHECKED_TICK.match(line)
            if match:
                count, value = int(match.group(1)), float(match.group(2))
                # A frame of no time (or a nonsense value) still comes after the one before.
                step = value if value == value and 0.0 < value < 86400.0 else 0.0
                for _ in range(count):
                    tick += 1
                    self.at_tick[tick] = now
                    now += step
                continue
            match = CHECKED_SLEEP.match(line)
            if match:
                now += int(match.group(1)) / 1000.0
            elif CHECKED_WAIT_BOOT.match(line) and self.boot is None:
                self.boot = now
        if self.boot is None:
            self.boot = 0.0
        self.end = now - self.boot

    def since_boot(self, tick):
        if tick == 0:
            return 0.0
        return self.at_tick.get(tick, 0.0) - self.boot


class Change:
    """The presence as it stands after one tick (or the boot) that sent updates."""

    def __init__(self, time, tick, updates, texts, started, changed, invalid=frozenset()):
        self.time = time            # seconds since boot, on the game's clock
        self.tick = tick            # 0 for the boot presence
        self.updates = updates      # how many Discord updates it took
        self.texts = texts          # field -> str or None, as Discord has it now
        self.started = started      # whether the start time is set (Discord shows "elapsed")
        self.changed = changed      # the fields that differ from the entry before
        self.invalid = invalid      # the fields that were not UTF-8 (shown with U+FFFD)

    def __getitem__(self, name):
        return self.texts[name]


def changes(log, clock):
    groups = []
    for update in log.updates:
        if groups and groups[-1][0] == update.tick:
            groups[-1][1].append(update)
        else:
            groups.append((update.tick, [update]))
    result = []
    shown = {name: None for name in TEXT_FIELDS}
    for tick, updates in groups:
        texts = dict(updates[-1].texts)
        changed = {name for name in TEXT_FIELDS if (texts[name] or '') != (shown[name] or '')}
        started = updates[-1].start not in ('0', '')
        result.append(Change(clock.since_boot(tick), tick, len(updates), texts, started, changed,
                             updates[-1].invalid))
        shown = texts
    return result


def counted(number, noun):
    """"1 change", "2 changes": the noun's plural is its own with an s."""
    return '%d %s%s' % (number, noun, '' if number == 1 else 's')


def clock_text(seconds, tenths=True):
    """H:MM:SS on the game's clock, with tenths of a second when asked."""
    count = int(round(seconds * 10))
    hours, rest = divmod(count, 36000)
    minutes, rest = divmod(rest, 600)
    if not tenths:
        return '%d:%02d:%02d' % (hours, minutes, rest // 10)
    return '%d:%02d:%02d.%d' % (hours, minutes, rest // 10, rest % 10)


def whole_seconds(entries):
    return all(abs(entry.time * 10 - round(entry.time) * 10) < 0.5 for entry in entries)


def elapsed_text(seconds):
    """The way Discord writes the time since the start: MM:SS, or H:MM:SS from an hour on."""
    whole = max(0, int(seconds))
    hours, rest = divmod(whole, 3600)
    minutes, secs = divmod(rest, 60)
    if hours:
        return '%d:%02d:%02d elapsed' % (hours, minutes, secs)
    return '%02d:%02d elapsed' % (minutes, secs)


EMPTY = '\u00b7'
REPLACEMENT = '\ufffd'


def shown(text):
    """A text as a line of the card; Discord leaves out a null or empty one."""
    return text if text else EMPTY


def image(key, text):
    if not key and not text:
        return EMPTY
    if not text:
        return '[%s]' % (key or '')
    return '[%s] %s' % (key or '', text)


def render(entries, title=None, length=None, text_width=44):
    """The timeline as plain text: two lines per change, details over state on the left and the
    large image over the small image on the right, each image as [key] hover text."""
    tenths = not whole_seconds(entries)
    width = min(max([text_width] + [len(shown(e[name])) for e in entries
                                     for name in ('details', 'state')]), 60)
    lines = []
    if title:
        updates = sum(entry.updates for entry in entries)
        span = length if length is not None else (entries[-1].time if entries else 0.0)
        lines.append('%s: %s, %s, %s of game time'
                     % (title, counted(len(entries), 'change'),
                        counted(updates, 'Discord update'), clock_text(span, tenths)))
        lines.append('')
    lines.append('%-11s %-8s %-*s  %s' % ('TIME', 'TICK', width, 'DETAILS / STATE',
                                           'LARGE IMAGE / SMALL IMAGE ([key] hover text)'))
    for entry in entries:
        tick = 'boot' if entry.tick == 0 else str(entry.tick)
        if entry.updates > 1:
            tick += ' x%d' % entry.updates
        lines.append('%-11s %-8s %-*s  %s' % (clock_text(entry.time, tenths), tick, width,
                                               shown(entry['details']),
                                               image(entry['largeImageKey'],
                                                     entry['largeImageText'])))
        lines.append('%-11s %-8s %-*s  %s' % ('', '', width, shown(entry['state']),
                                               image(entry['smallImageKey'],
                                                     entry['smallImageText'])))
    lines.append('')
    lines.append('%s: no text. x2, x3: updates sent in that tick. Times are the game\'s '
                 'clock since boot.' % EMPTY)
    if any(entry.invalid for entry in entries):
        lines.append('%s: bytes that are not UTF-8, shown as Discord shows them.' % REPLACEMENT)
    return '\n'.join(line.rstrip() for line in lines) + '\n'
