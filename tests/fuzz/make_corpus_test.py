#!/usr/bin/env python3
"""make_corpus.py names a field of a SET step by its place in TARVESK_GAME_VALUES, so it must
read every entry of the list, in whatever form of hex the structure check accepts, and stop on
one it cannot read rather than skip it: a skipped entry moves every later field, and the seeds
then set other values than their names say.

    make_corpus_test.py
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import make_corpus  # noqa: E402

LIST = """#define TARVESK_GAME_VALUES(X)                                  \\
  /* A group. */                                                 \\
  X(OutWith, RaceHandle, raceHandle, %s, uint32_t, -1,             \\
    "the race")                                                  \\
  X(Field, PlayerPlace, playerPlace, %s, int32_t, playerRaceStatus, \\
    "place")                                                     \\
  X(Out, Cash, cash, %s, int32_t, 0, "cash")

#define TARVESK_HOOKED_ROUTINES(X) \\
  X(Tick, 0x135790, "not a game value")
"""

# The three addresses as written, and the entry a refusal names (None: the list is read).
ADDRESS_FORMS = [
    (('0x12AB40', '0x4C', '0x1A0F20'), None),
    (('0x12ab40', '0x4c', '0x1a0f20'), None),
    (('0x12Ab40', '0x4c', '0x1A0F20'), None),
    (('0x12AB40', '76', '0x1A0F20'), 'PlayerPlace'),
    (('0x12AB40', '0x4C', '0x1A\'0F20'), 'Cash'),
    (('0x12AB40', '0x4C', 'kCashRoutine'), 'Cash'),
]


def read(text):
    """The entries, or the message make_corpus exits with."""
    try:
        return make_corpus.game_value_entries(text, 'fixture'), None
    except SystemExit as stop:
        return None, str(stop.code)


def main():
    failures = []
    for addresses, refused_entry in ADDRESS_FORMS:
        entries, refusal = read(LIST % addresses)
        if refused_entry is None:
            variables = [variable for _, _, variable, _ in entries or []]
            if variables != ['raceHandle', 'playerPlace', 'cash']:
                failures.append('%s: read %s (refused: %s), expected the three entries'
                                % (addresses, variables, refusal))
        elif entries is not None or 'fixture' not in refusal or refused_entry not in refusal:
            failures.append('%s: read %s, expected a refusal naming %s, got %r'
                            % (addresses, entries, refused_entry, refusal))

    # The real list, with every hex digit of its addresses in lower case, gives the same fields
    # in the same order.
    with open(make_corpus.GAME_INTERFACE) as file:
        real = file.read()
    lowered = re.sub(r'0x[0-9A-Fa-f]+', lambda match: match.group(0).lower(), real)
    lowered_entries, refusal = read(lowered)
    if lowered_entries != make_corpus.ENTRIES:
        failures.append('the game interface list in lower-case hex gives other fields: %s '
                        '(refused: %s)' % (lowered_entries and
                                           [e[2] for e in lowered_entries], refusal))

    for failure in failures:
        print(failure)
    print('%d address forms checked; %d game values read' % (len(ADDRESS_FORMS),
                                                              len(make_corpus.ENTRIES)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
