#!/usr/bin/env python3
"""Prints scripts/bench's tables from the figures of one run (scripts/bench puts them into
docs/performance.md).

    report.py [--steps] OUT-DIR FILE-SIZE
"""
import json
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "wine"))
import steps  # noqa: E402


FRAME_US = 1e6 / 60


def read_rows(path):
    try:
        return [line.rstrip("\n").split("\t") for line in open(path) if line.strip()]
    except FileNotFoundError:
        return []


def read_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as file:
            return file.read()
    except FileNotFoundError:
        return ""


def table_steps(out, lines):
    """Table 1 from the lines bench/wine/steps.py kept; rows without figures are left out
    (steps.py has named them)."""
    targets = steps.read_targets()
    listed = steps.parse_listed(read_text(f"{out}/steps_rows.tsv"))
    plugin, _ = steps.parse_rows(read_text(f"{out}/steps_plugin.tsv"))
    floor, _ = steps.parse_rows(read_text(f"{out}/steps_floor.tsv"))
    cap = f"steady <= {targets.steady_most}"
    lines.append("Table 1. Instructions per tick of the shipped tarvesk.asi inside the simulated "
                 "game under Wine (single-stepped; the game's routines and Discord not counted)")
    lines.append("")
    lines.append(f"| {'path':<33} | {'inputs':<12} | {'floor':>5} | {'steady':>6} | "
                 f"{'changing':>8} | {'steady/floor':>12} | {'steady ok':<9} | "
                 f"{cap:<{len(cap)}} | {'changing ok':<11} |")
    lines.append(f"|{'-' * 35}|{'-' * 14}|{'-' * 6}:|{'-' * 7}:|{'-' * 9}:|{'-' * 13}:|"
                 f"{'-' * 11}|{'-' * (len(cap) + 2)}|{'-' * 13}|")
    rows = ratio_met = cap_met = changing_met = 0
    for path, inputs, mode in listed:
        if mode != "steady":
            continue
        steady = plugin.get((path, inputs, "steady"))
        changing = plugin.get((path, inputs, "changing"))
        floor_steady = floor.get((path, inputs, "steady"))
        if steady is None or changing is None or floor_steady is None or floor_steady.counted <= 0:
            continue
        ratio = steady.counted / floor_steady.counted
        marks = (ratio <= targets.steady_ratio, steady.counted <= targets.steady_most,
                 changing.counted <= targets.changing)
        rows += 1
        ratio_met += marks[0]
        cap_met += marks[1]
        changing_met += marks[2]
        ratio_ok, cap_ok, changing_ok = ("yes" if mark else "NO" for mark in marks)
        lines.append(f"| {path:<33} | {inputs:<12} | {floor_steady.counted:>5} | "
                     f"{steady.counted:>6} | {changing.counted:>8} | {ratio:>12.2f} | "
                     f"{ratio_ok:<9} | {cap_ok:<{len(cap)}} | {changing_ok:<11} |")
    whole = not steps.faults(listed, plugin, floor)
    lines.append("")
    lines.append(f"Targets met: steady at most {targets.steady_ratio:g}x the floor on "
                 f"{ratio_met} of {rows} rows; steady at most {targets.steady_most} "
                 f"instructions on {cap_met} of {rows}; changing at most "
                 f"{targets.changing:,} on {changing_met} of {rows}. "
                 + ("The floor's calls into the game equal the plug-in's on every row."
                    if whole else "Some rows are missing or wrong: see scripts/bench's "
                                  "\"bench:\" lines.")
                 + ("" if not targets.changing_unchecked else
                    " Changing ticks of the %s inputs are not held to their target "
                    "(changing_unchecked in bench/tick_targets.conf)."
                    % " and ".join(targets.changing_unchecked)))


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
    table_steps(out, lines)
    table_load(out, size, lines)
    if not steps_only:
        table_times(out, lines)
        table_callgrind(out, lines)
        table_rates(out, lines)
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
