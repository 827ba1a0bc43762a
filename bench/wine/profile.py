#!/usr/bin/env python3
"""Sums tick_steps.exe's TICK_STEPS_PROFILE counts by function of the plug-in, from its symbols.

    profile.py PROFILE PLUGIN.asi

System DLL code is listed after the plug-in's functions, by the address the plug-in called it at.
"""
import bisect
import subprocess
import sys


def main():
    profile, plugin = sys.argv[1], sys.argv[2]
    symbols = []
    for line in subprocess.run(["i686-w64-mingw32-nm", "-C", "--defined-only", plugin],
                               capture_output=True, text=True, check=True).stdout.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] in "tT":
            symbols.append((int(parts[0], 16), parts[2]))
    symbols.sort()
    base = min(address for address, _ in symbols) & ~0xFFFF
    addresses = [address for address, _ in symbols]
    totals = {}
    system = []
    for line in open(profile):
        if line.startswith("system "):
            system.append(line.split()[1:])
            continue
        offset, count = line.split()
        address = base + int(offset, 16)
        at = bisect.bisect_right(addresses, address) - 1
        name = symbols[at][1] if at >= 0 else "?"
        totals[name] = totals.get(name, 0) + int(count)
    for name, count in sorted(totals.items(), key=lambda item: -item[1]):
        print(f"{count:>8}  {name}")
    # System DLL code, by the entry the plug-in called: ENTRY MODULE CALLS INSTRUCTIONS.
    for entry, module, calls, instructions in sorted(system, key=lambda item: -int(item[3])):
        print(f"{int(instructions):>8}  system {entry} in {module.split(chr(92))[-1]}, {calls} calls")


if __name__ == "__main__":
    main()
