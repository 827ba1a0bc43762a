#!/usr/bin/env python3
"""Writes the seed inputs of the fuzzers: into corpus/tick/ one short game session per file, so
that the tick fuzzer starts from every path of the tick instead of having to find them byte by
byte, and into corpus/print_text/ the formats the presence texts use. The byte formats are the
ones tick_fuzz_target.cpp and print_text_fuzz_target.cpp read; inputs the fuzzers find are kept
next to these seeds under their own names. Run again after changing a format."""

import pathlib
import re
import struct
import sys

TICK, LOCATION, HOLD_SET, HOLD_CLEAR, BOOT, SET = 0, 4, 5, 6, 7, 8

# The fields a SET step can name, by index: the entries of TARVESK_GAME_VALUES in the game
# interface list, in its order, as tick_fuzz_target.cpp's setters are written from it. The
# address is read as the structure check reads it (0x and hex digits of either case); an
# entry in another form is refused, since skipping it would shift every later field.
LIST_START = "#define TARVESK_GAME_VALUES(X)"
ENTRY_START = re.compile(r"\bX\(")
ENTRY = re.compile(r"X\((\w+), (\w+), (\w+), 0x[0-9A-Fa-f]+, (\w+),")
GAME_INTERFACE = pathlib.Path(__file__).resolve().parents[2] / "src" / "host" / "game_interface.h"


def game_value_entries(text, source="the game interface list"):
    """(Kind, Name, variable, Type) of each entry of TARVESK_GAME_VALUES, in order. Exits
    naming the first entry it cannot read."""
    start = text.find(LIST_START)
    if start < 0:
        sys.exit("make_corpus: %s has no %s" % (source, LIST_START))
    lines = []
    for line in text[start:].split("\n")[1:]:
        lines.append(line)
        if not line.rstrip().endswith("\\"):
            break
    body = "\n".join(lines)
    entries = []
    for begin in ENTRY_START.finditer(body):
        match = ENTRY.match(body, begin.start())
        if not match:
            entry = body[begin.start():].split("\n")[0].rstrip(" \\")
            sys.exit("make_corpus: %s: cannot read the entry %s (expected X(Kind, Name, "
                     "variable, 0x<hex address>, Type, ...)" % (source, entry))
        entries.append(match.groups())
    if not entries:
        sys.exit("make_corpus: %s: TARVESK_GAME_VALUES has no entries" % source)
    return entries


ENTRIES = game_value_entries(GAME_INTERFACE.read_text(), str(GAME_INTERFACE))
# Then the simulated memory's own fields, in the order tick_fuzz_target.cpp appends them.
MEMORY_FIELDS = ["worldCarObject", "raceCarObject", "worldCarNameTerminated",
                 "raceCarNameTerminated", "textsFillBuffer"]
FIELDS = [variable for _, _, variable, _ in ENTRIES] + MEMORY_FIELDS
ROUTINE_KINDS = {"Out", "OutWith", "OutByHandle", "OutByPhase"}
INTS = {variable for kind, _, variable, value in ENTRIES
        if kind in ROUTINE_KINDS and value in ("int32_t", "uint32_t")}
PLAIN_INTS = {variable for kind, _, variable, _ in ENTRIES
              if kind in ("Field", "LowByte", "ObjectCall")}
POINTERS = {variable for kind, _, variable, _ in ENTRIES if kind == "PointerGlobal"}
FLOATS = {variable for kind, _, variable, value in ENTRIES
          if kind in ROUTINE_KINDS and value == "float"}
TEXTS = {variable for kind, _, variable, _ in ENTRIES
         if kind in ("TextByHandle", "Text", "NamePointer")}


def raw_int(value):
    return bytes([0]) + struct.pack("<I", value & 0xFFFFFFFF)


def raw_float(value):
    return bytes([0]) + struct.pack("<f", value)


def raw_float_bits(bits):
    return bytes([0]) + struct.pack("<I", bits)


def text(data):
    return struct.pack("<H", len(data)) + data


def pointer(value):
    """A pointer global's value: 0, any number, or ("inside", block, offset) / ("before",
    block, back) for an address in or just before the unreadable block (block << 20) | 0xF0000
    of the simulated memory."""
    if isinstance(value, tuple):
        where, block, offset = value
        return bytes([2 if where == "inside" else 3, block, offset])
    return bytes([0]) if value == 0 else bytes([1]) + raw_int(value)


def set_field(name, value):
    out = bytes([SET, FIELDS.index(name)])
    if name in ("worldCarObject", "raceCarObject"):  # None: where the car objects usually lie
        return out + (bytes([0]) if value is None else bytes([1]) + pointer(value))
    if name in ("worldCarNameTerminated", "raceCarNameTerminated", "textsFillBuffer"):
        return out + bytes([1 if value else 0])
    if name == "raceCarModel":  # the handle plus a model key of the table
        return out + bytes([1, value])
    if name in INTS:
        return out + (bytes([0]) if value is None else bytes([1]) + raw_int(value))
    if name in PLAIN_INTS:
        return out + raw_int(value)
    if name in POINTERS:
        return out + pointer(value)
    if name in FLOATS:
        if value is None:
            return out + bytes([0])
        if isinstance(value, int):  # raw bits: NaN payloads, subnormals
            return out + bytes([1]) + raw_float_bits(value)
        return out + bytes([1]) + raw_float(value)
    if name in TEXTS:
        if value is None:
            return out + bytes([0])
        if isinstance(value, tuple):  # a row of one of the real tables
            return out + bytes([1]) + bytes(value)
        return out + bytes([2]) + text(value)
    raise KeyError(name)


def tick(result=0, value=0.016):
    return bytes([TICK]) + raw_int(result) + raw_float(value)


def ticks(count, result=7):
    return b"".join(tick(result + i, 0.016 * i) for i in range(count))


def location(name):
    return bytes([LOCATION, 1]) + text(name) + struct.pack("<I", 0x1000)


def hold(set_it, argument=1):
    return bytes([HOLD_SET if set_it else HOLD_CLEAR]) + raw_int(42) + raw_int(argument) + \
        struct.pack("<I", 0x2000)


def fields(**values):
    return b"".join(set_field(name, value) for name, value in values.items())


def driving(car=(0,)):
    return fields(inWorld=0x12345601, worldCarName=car)


def race(race_type, event=(0, 0), **extra):
    values = dict(raceHandle=0x1234, raceType=race_type, raceGate=0, playerRaceStatus=0xA00000,
                  playerPlace=2, eventName=event, raceCarIsWorldCar=1, worldCarName=(3,))
    values.update(extra)
    return fields(**values)


SEEDS = {
    "boot-then-free-roam": bytes([BOOT]) + driving() + location(b"STEYNE AQUEDUCT") + ticks(3),
    "free-roam-before-boot": driving() + location(b"MASON ST BRIDGE") + ticks(2) + bytes([BOOT])
    + ticks(2),
    "free-roam-long-names": bytes([BOOT]) + fields(inWorld=1, worldCarName=b"C" * 300)
    + location(b"LONG NAME " * 30) + ticks(2),
    "hold-after-race": bytes([BOOT]) + race(1) + ticks(2) + fields(raceType=-1) + driving()
    + hold(True) + ticks(2) + hold(False) + ticks(1),
    "chase-cooldown-bounty-busted-escaped": bytes([BOOT]) + driving()
    + fields(pursuitPresent=1, escapeTimer=75.5, escapeTimerReference=90.0) + ticks(2)
    + fields(escapeTimer=90.0, bounty=1500.0, heatLevel=3.9, costToState=2500.0,
             copsDisabled=4) + ticks(2)
    + fields(bustedFlag=1) + ticks(1) + fields(bustedFlag=0, raceType=0) + ticks(1),
    "chase-not-a-number": bytes([BOOT]) + driving()
    + fields(pursuitPresent=1, escapeTimer=0x7FC00000, escapeTimerReference=0xFF800000,
             bounty=3e9, heatLevel=0x00000001, costToState=-3e9) + ticks(2),
    "front-end-every-mode": bytes([BOOT])
    + fields(playerName=b"Rival", cash=1250, frontEndObject=0xBBAA00, careerCompletion=0.456,
             challengeSeriesCompletion=37.9, gameCompletion=0.5)
    + b"".join(fields(worldMode=mode) + tick() for mode in range(-1, 13)),
    "front-end-player-and-no-object": bytes([BOOT]) + fields(playerName=(0, 0)) + ticks(1)
    + fields(playerName=b"Rival", frontEndObject=0) + ticks(1),
    "race-every-type": bytes([BOOT])
    + b"".join(race(t, (t % 9, t)) + fields(lapCount=3, playerLapsCompleted=t % 4) + ticks(2)
               for t in range(1, 17)),
    "race-gate-closed": bytes([BOOT]) + race(5, raceGate=None) + ticks(1)
    + fields(raceGate=-7) + ticks(1),
    "race-canyon-duel": bytes([BOOT]) + race(9, (5, 1), duelPhase=1, duelPoints=999.5,
                                             duelDistance=-0.3, units=1) + ticks(1)
    + fields(duelDistance=-12.6, duelPhase=0) + ticks(1),
    "race-checkpoint-and-speedtrap": bytes([BOOT]) + race(7, (3, 2), timeLeft=61.5,
                                                          checkpointCounter=2, lapCount=5)
    + ticks(1) + fields(raceType=8, speed=88.5, units=2) + ticks(1),
    "race-pursuit-challenge": bytes([BOOT]) + race(13, b"", escapeTimer=10.0,
                                                   escapeTimerReference=10.0, raceFinished=1)
    + ticks(1) + fields(eventName=b"X" * 127) + ticks(1) + fields(bustedFlag=1) + ticks(1),
    "race-car-routes": bytes([BOOT]) + race(2) + fields(raceHandle=0x99C27E3B) + ticks(1)
    + fields(raceCarIsWorldCar=0, raceCarIsModel=1, raceCarModel=7) + ticks(1)
    + fields(raceCarIsModel=0, raceCarName=b"\xe9" * 200) + ticks(1)
    + fields(raceCarName=None) + ticks(1),
    "race-untrusted-memory": bytes([BOOT]) + race(1, lapCount=3, playerLapsCompleted=1)
    + ticks(1) + fields(playerRaceStatus=0x80001000) + ticks(1)
    + fields(playerRaceStatus=1) + ticks(1)
    + fields(playerRaceStatus=("inside", 0x0A, 0)) + ticks(1)
    + fields(playerRaceStatus=("before", 0x0A, 0x60)) + ticks(1)
    + fields(playerRaceStatus=0xA00000, worldCarObject=("before", 0x10, 5),
             worldCarNameTerminated=False) + ticks(1)
    + fields(raceCarIsWorldCar=0, raceCarName=(3,), raceCarObject=("inside", 0x20, 0))
    + ticks(1) + fields(raceCarObject=-104) + ticks(1),
    "texts-fill-buffer": bytes([BOOT]) + fields(textsFillBuffer=True) + race(2, b"A" * 200)
    + ticks(1) + fields(raceType=-1, inWorld=0, playerName=b"P" * 48, frontEndObject=0xBBAA00,
                        worldMode=4) + ticks(1),
    "race-extremes": bytes([BOOT]) + race(1, lapCount=-2147483648, driftScore=-2147483648)
    + fields(playerPlace=-2147483648, playerLapsCompleted=2147483647) + ticks(1)
    + fields(raceType=6, completion=0x7F800000) + ticks(1)
    + fields(raceType=2, completion=-3e9) + ticks(1),
}


# The print fuzzer: literal text, then a conversion, until a stop.
def literal(data=b"", percent=False):
    return text(data) + bytes([0 if percent else 1])


def p_text(data):
    return bytes([0]) + text(data)


def p_int(value, width=0):
    return bytes([1, width]) + raw_int(value)


def p_float(value, how=0):  # how: 0 as it is, 1 rounded, 2 floored
    if isinstance(value, int):
        return bytes([2]) + raw_float_bits(value) + bytes([how])
    return bytes([2]) + raw_float(value) + bytes([how])


STOP = bytes([3])

PRINT_SEEDS = {
    "type-and-reading": literal() + p_text(b"Circuit") + literal(b" (") + p_text(b"2nd Lap")
    + literal(b")") + STOP,
    "grouped-points": p_int(1) + literal(b",") + p_int(5, 3) + literal(b" pts") + STOP,
    "grouped-extremes": p_int(-2147483648, 3) + literal(b",") + p_int(-5, 3) + literal()
    + p_int(2147483647, 9) + literal() + STOP,
    "clock": literal() + p_int(1) + literal(b":") + p_int(2, 2) + literal(b".") + p_int(5, 2)
    + literal() + STOP,
    "distance": literal() + p_float(-0.3, 1) + literal(b" meters") + STOP + literal()
    + p_float(12.5, 1) + literal(b" feet") + STOP,
    "percent": literal(b"Career Completion: ") + p_float(45.6, 2) + literal(b"", True) + STOP,
    "not-whole-or-not-finite": literal() + p_float(0x7F800000) + literal() + p_float(0x7FC00000)
    + literal() + p_float(3e9, 1) + literal() + p_float(0.5) + literal() + STOP,
    "long-text": literal() + p_text(b"X" * 200) + literal(b" (Pursuit Challenge)") + STOP,
}


def main():
    here = pathlib.Path(__file__).resolve().parent / "corpus"
    for folder, seeds in (("tick", SEEDS), ("print_text", PRINT_SEEDS)):
        corpus = here / folder
        corpus.mkdir(parents=True, exist_ok=True)
        for name, data in seeds.items():
            (corpus / f"seed-{name}").write_bytes(data)


if __name__ == "__main__":
    main()
