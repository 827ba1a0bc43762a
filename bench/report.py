#!/usr/bin/env python3
"""Prints scripts/bench's tables from the figures of one run (scripts/bench puts them into
docs/performance.md).

    report.py [--steps] OUT-DIR FILE-SIZE
"""
import json
import statistics
import sys

STEADY_RATIO = 2.0
STEADY_LIMIT = 500
CHANGING_LIMIT = 3000
FRAME_US = 1e6 / 60


def read_rows(path):
    try:
        return [line.rstrip("\n").split("\t") for line in open(path) if line.strip()]
    except FileNotFoundError:
        return []


def steps(out):
    """{(path, set, mode): (counted, calls, signature, updates)} of one tick_steps run."""
    figures = {}
    for row in read_rows(out):
        path, inputs, mode, counted, _plugin, _system, _trampoline, calls, signature, updates = row
        figures[(path, inputs, mode)] = (int(counted), int(calls), signature, int(updates))
    return figures


def table_steps(out, lines):
    plugin = steps(f"{out}/steps_plugin.tsv")
    floor = steps(f"{out}/steps_floor.tsv")
    faults = []
    lines.append("Table 1. Instructions per tick of the shipped tarvesk.asi inside the simulated "
                 "game under Wine (single-stepped; the game's routines and Discord not counted)")
    lines.append("")
    lines.append(f"| {'path':<28} | {'inputs':<9} | {'floor':>5} | {'steady':>6} | "
                 f"{'changing':>8} | {'steady/floor':>12} | {'steady ok':<9} | "
                 f"{'changing ok':<11} |")
    lines.append(f"|{'-' * 30}|{'-' * 11}|{'-' * 6}:|{'-' * 7}:|{'-' * 9}:|{'-' * 13}:|"
                 f"{'-' * 11}|{'-' * 13}|")
    met = 0
    rows = 0
    for (path, inputs, mode), (steady, calls, signature, updates) in plugin.items():
        if mode != "steady":
            continue
        changing = plugin[(path, inputs, "changing")]
        floor_steady = floor.get((path, inputs, "steady"))
        floor_changing = floor.get((path, inputs, "changing"))
        if floor_steady is None or floor_changing is None:
            faults.append(f"{path}, {inputs}: no floor figure")
            continue
        for name, mine, theirs in (("steady", (steady, calls, signature), floor_steady),
                                   ("changing", changing, floor_changing)):
            if mine[1:3] != theirs[1:3]:
                faults.append(f"{path}, {inputs}, {name}: the floor build called the game "
                              f"otherwise ({theirs[1]} calls {theirs[2]}) than the plug-in "
                              f"({mine[1]} calls {mine[2]})")
        if updates != 0:
            faults.append(f"{path}, {inputs}: the steady tick sent {updates} updates")
        if changing[3] == 0:
            faults.append(f"{path}, {inputs}: the changing tick sent nothing")
        ratio = steady / floor_steady[0]
        steady_ok = ratio <= STEADY_RATIO and steady <= STEADY_LIMIT
        changing_ok = changing[0] <= CHANGING_LIMIT
        rows += 1
        met += steady_ok and changing_ok
        lines.append(f"| {path:<28} | {inputs:<9} | {floor_steady[0]:>5} | {steady:>6} | "
                     f"{changing[0]:>8} | {ratio:>12.2f} | {'yes' if steady_ok else 'NO':<9} | "
                     f"{'yes' if changing_ok else 'NO':<11} |")
    lines.append("")
    lines.append(f"Targets: steady at most {STEADY_RATIO:g}x the floor and at most "
                 f"{STEADY_LIMIT} instructions, changing at most {CHANGING_LIMIT:,}; met on "
                 f"{met} of {rows} rows. The floor's calls into the game equal the plug-in's on "
                 f"every row{'' if not faults else ' EXCEPT as listed below'}.")
    return faults


def table_load(out, size, lines):
    loads = read_rows(f"{out}/load.tsv")
    lines.append("")
    lines.append("Table 2. Loading the shipped tarvesk.asi under Wine (median of "
                 f"{len(loads)} processes)")
    lines.append("")
    lines.append("| file bytes | LoadLibraryA ms | heap kept after start-up, bytes |")
    lines.append("|-----------:|----------------:|--------------------------------:|")
    if loads:
        load_ms = statistics.median(float(row[0]) for row in loads) / 1000
        heap = statistics.median(int(row[1]) for row in loads)
        lines.append(f"| {size:>10} | {load_ms:>15.1f} | {heap:>31} |")
    lines.append("")
    lines.append("The heap figure counts every heap of the process (busy blocks, after the load "
                 "and the start-up thread, minus before), so it includes the Wine loader's own "
                 "records of the module.")


def table_times(out, lines):
    bench = json.load(open(f"{out}/tick_bench.json"))["benchmarks"]
    times = {}
    for run in bench:
        if run.get("aggregate_name") != "median":
            continue
        kind, path = run["run_name"].split("/", 1)
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6}[run["time_unit"]]
        times.setdefault(path, {})[kind] = run["real_time"] * scale
    lines.append("")
    lines.append("Table 3. Time per tick against the simulated game (Google Benchmark, native "
                 "Release, median of 5, benchmark inputs)")
    lines.append("")
    lines.append(f"| {'path':<30} | {'steady ns':>9} | {'changing ns':>11} | "
                 f"{'sim alone ns':>12} | {'steady - sim ns':>15} |")
    lines.append(f"|{'-' * 32}|{'-' * 10}:|{'-' * 12}:|{'-' * 13}:|{'-' * 16}:|")
    for path, t in times.items():
        lines.append(f"| {path:<30} | {t['steady']:>9.0f} | {t['changing']:>11.0f} | "
                     f"{t['sim alone']:>12.0f} | {t['steady'] - t['sim alone']:>15.0f} |")


def table_callgrind(out, lines):
    costs = {}
    for name, mode, instructions, ticks in read_rows(f"{out}/tick_cost.tsv"):
        costs.setdefault(name, {})[mode] = int(instructions) / int(ticks)
    lines.append("")
    lines.append("Table 4. Instructions of Tarvesk per tick, native (callgrind; simulated game "
                 "and Discord excluded; benchmark inputs), for line-level work")
    lines.append("")
    lines.append(f"| {'path':<30} | {'steady':>8} | {'changing':>8} |")
    lines.append(f"|{'-' * 32}|{'-' * 9}:|{'-' * 9}:|")
    for name, c in costs.items():
        lines.append(f"| {name:<30} | {c['steady']:>8.0f} | {c['changing']:>8.0f} |")


def table_rates(out, lines):
    rows = read_rows(f"{out}/wine_rate.tsv")
    lines.append("")
    lines.append("Table 5. Under Wine: the simulated game's ticks with and without tarvesk.asi")
    lines.append("")
    if not rows:
        lines.append("(not measured: the Wine program did not build or run)")
        return
    lines.append(f"| {'path':<30} | {'ticks/s without':>15} | {'ticks/s with':>12} | "
                 f"{'cost per tick us':>16} | {'share of a 60 FPS frame':>23} |")
    lines.append(f"|{'-' * 32}|{'-' * 16}:|{'-' * 13}:|{'-' * 17}:|{'-' * 24}:|")
    for name, without, with_plugin in rows:
        without, with_plugin = float(without), float(with_plugin)
        cost_us = max(0.0, 1e6 / with_plugin - 1e6 / without)
        share = 100 * cost_us / FRAME_US
        lines.append(f"| {name:<30} | {without:>15.0f} | {with_plugin:>12.0f} | "
                     f"{cost_us:>16.3f} | {share:>22.4f}% |")
    alone = read_rows(f"{out}/wine_alone.tsv")
    if alone:
        lines.append("")
        lines.append("Table 5b. Under Wine: Tarvesk's own code per steady tick, against the "
                     "native tests' simulated host")
        lines.append("")
        lines.append(f"| {'path':<30} | {'us per tick':>11} | {'share of a 60 FPS frame':>23} |")
        lines.append(f"|{'-' * 32}|{'-' * 12}:|{'-' * 24}:|")
        for name, nanoseconds in alone:
            cost_us = float(nanoseconds) / 1000
            lines.append(f"| {name:<30} | {cost_us:>11.3f} | "
                         f"{100 * cost_us / FRAME_US:>22.4f}% |")




def main():
    args = sys.argv[1:]
    steps_only = args[:1] == ["--steps"]
    if steps_only:
        args = args[1:]
    out, size = args[0], int(args[1])
    lines = []
    faults = table_steps(out, lines)
    table_load(out, size, lines)
    if not steps_only:
        table_times(out, lines)
        table_callgrind(out, lines)
        table_rates(out, lines)
    text = "\n".join(lines)
    print(text)
    for fault in faults:
        print(f"bench: {fault}", file=sys.stderr)
    return 1 if any("otherwise" in fault or "no floor" in fault for fault in faults) else 0


if __name__ == "__main__":
    sys.exit(main())
