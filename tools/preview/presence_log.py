"""Reads the log that the simulated game and the recording discord-rpc.dll write together.

Lines of interest:
  tick N                     the game called its per-tick routine for the N-th time
  update thread=T f="..." …  one Discord_UpdatePresence, with every field of the record
  FAIL …                     the simulated game found a fault
Texts are quoted with \\" \\\\ and \\xNN escapes, and a null pointer is the bare word null.
The bytes are what discord-rpc.dll was handed; Discord reads them as UTF-8, so they are
decoded the same way here, each byte that is not part of a well-formed sequence shown as the
replacement character U+FFFD, and the text marked as not UTF-8.
"""

import re

FIELD = re.compile(r'(\w+)=("(?:[^"\\]|\\.)*"|\{[^}]*\}|\S+)')
TEXT_FIELDS = ('state', 'details', 'largeImageKey', 'largeImageText', 'smallImageKey',
               'smallImageText')


class LogError(Exception):
    pass


def unquote_bytes(value):
    """The bytes a quoted log value stands for; None for null."""
    if value == 'null':
        return None
    if len(value) < 2 or value[0] != '"' or value[-1] != '"':
        raise LogError('not a quoted text: %s' % value)
    data = bytearray()
    body = value[1:-1]
    index = 0
    while index < len(body):
        c = body[index]
        if c == '\\':
            escape = body[index + 1:index + 2]
            if escape == 'x':
                data.append(int(body[index + 2:index + 4], 16))
                index += 4
                continue
            data.extend(escape.encode('latin-1'))
            index += 2
            continue
        data.extend(c.encode('latin-1'))
        index += 1
    return bytes(data)


def decode(data):
    """The text as Discord reads it, and whether any byte was not UTF-8. Python's decoder
    replaces each maximal ill-formed subsequence with one U+FFFD, as browsers do."""
    try:
        return data.decode('utf-8'), False
    except UnicodeDecodeError:
        return data.decode('utf-8', 'replace'), True


class Update:
    """One Discord_UpdatePresence: the six texts and the start time it was handed."""

    def __init__(self, thread, texts, start, tick, invalid=frozenset()):
        self.thread = thread
        self.texts = texts          # field name -> str or None
        self.invalid = invalid      # the fields whose bytes were not all UTF-8
        self.start = start          # the startTimestamp as logged: a number or the word BOOT
        self.tick = tick            # the tick it came from; 0 before the first tick

    def __getitem__(self, name):
        return self.texts[name]


class SessionLog:
    def __init__(self):
        self.updates = []
        self.ticks = 0
        self.failures = []
        self.loaded = None


def parse(lines):
    """The updates of a log, each with the tick it belongs to.

    The worker thread's updates (the boot presence) belong to no tick: they are shown at the
    moment of boot whatever the game's thread was doing meanwhile."""
    log = SessionLog()
    for number, text in enumerate(lines, 1):
        text = text.rstrip('\n')
        if text.startswith('tick '):
            log.ticks = int(text.split()[1])
        elif text.startswith('update '):
            fields = dict(FIELD.findall(text[len('update '):]))
            if 'state' not in fields:
                raise LogError('line %d: an update without its fields: %s' % (number, text))
            thread = fields.get('thread', '')
            texts = {}
            invalid = set()
            for name in TEXT_FIELDS:
                data = unquote_bytes(fields[name])
                texts[name], bad = (None, False) if data is None else decode(data)
                if bad:
                    invalid.add(name)
            tick = 0 if thread.startswith('worker') else log.ticks
            log.updates.append(Update(thread, texts, fields['startTimestamp'], tick,
                                      frozenset(invalid)))
        elif text.startswith('FAIL '):
            log.failures.append(text[len('FAIL '):])
        elif text.startswith('load '):
            log.loaded = text == 'load ok'
    return log


def read(path):
    # The log is ASCII, every other byte of a text escaped; read as Latin-1, a stray raw byte
    # would still stand for itself.
    with open(path, encoding='latin-1') as file:
        return parse(file.readlines())
