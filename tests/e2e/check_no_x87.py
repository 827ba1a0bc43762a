#!/usr/bin/env python3
"""Checks that the plug-in runs no x87 code on the game's thread, from its disassembly.

The game may run its x87 unit at 24-bit precision with exceptions unmasked; x87 code of ours
would then fault or compute other digits. Every function of Tarvesk's own (symbols in the
tarvesk namespace, which the hook handlers are among, so that functions reached through a
pointer count too) and every function they reach by a direct call or jump must be free of
x87 instructions, but for saving and loading the x87 control word (fnstcw, fldcw): the
handlers keep the game's own control word and put it back, whatever discord-rpc.dll did to it,
and neither instruction computes or raises anything. The hooking kit (tarvesk::detours) is left out as a starting point: it
runs once at load, and its error texts print integers only. Every text is written by the
plug-in's own writer, so no C library formatter is reached and nothing is excepted from the
rule; the C++ unwinder is not followed, as only an exception thrown by the runtime reaches it,
ending the process. MinGW's roundf and the other x87 maths routines must not be reached at all.

    check_no_x87.py --objdump i686-w64-mingw32-objdump PLUGIN
"""

import argparse
import re
import subprocess
import sys

OWN = re.compile(r'^__ZN7tarvesk(?!7detours)')
HANDLERS = ['__ZN7tarvesk12ActivityTickEf', '__ZN7tarvesk16LocationNameHookEPv',
            '__ZN7tarvesk11HoldSetHookEPvi', '__ZN7tarvesk13HoldClearHookEPvi']
NOT_FOLLOWED = {'__Unwind_Resume', '.text'}
# x87 maths of the C runtime that -mfpmath=sse does not keep away.
FORBIDDEN_CALLS = re.compile(r'^_(round|roundf|floor|floorf|ceil|ceilf|trunc|truncf|lround|'
                             r'lroundf|llround|rint|nearbyint|pow|fmod|modf)$')
LABEL = re.compile(r'^[0-9a-f]+ <([^>]+)>:$')
TARGET = re.compile(r'^[0-9a-f]+ <([^>+]+)(?:\+0x[0-9a-f]+)?>$')


# The control word kept for the game (src/host/floating_point.h).
CONTROL_WORD = ('fnstcw', 'fldcw')


def is_x87(mnemonic):
    if mnemonic in ('fxsave', 'fxrstor', 'femms') + CONTROL_WORD:
        return False
    return mnemonic.startswith('f') or mnemonic in ('wait', 'fwait')


def read_functions(objdump, plugin):
    text = subprocess.run([objdump, '-d', '--no-show-raw-insn', plugin], check=True,
                          stdout=subprocess.PIPE, text=True).stdout
    functions = {}
    current = None
    for line in text.splitlines():
        label = LABEL.match(line)
        if label:
            current = functions.setdefault(label.group(1), {'x87': [], 'calls': set()})
            continue
        match = re.match(r'^\s*[0-9a-f]+:\t(\S+)\s*(.*)$', line)
        if current is None or not match:
            continue
        mnemonic, operands = match.group(1), match.group(2)
        if is_x87(mnemonic):
            current['x87'].append(mnemonic + ' ' + operands)
        if mnemonic in ('call', 'jmp') or mnemonic.startswith('j'):
            target = TARGET.match(operands.strip())
            if target:
                current['calls'].add(target.group(1))
    return functions


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--objdump', required=True)
    parser.add_argument('plugin')
    options = parser.parse_args()

    functions = read_functions(options.objdump, options.plugin)
    problems = []
    missing = [name for name in HANDLERS if name not in functions]
    if missing:
        sys.exit('check_no_x87: no symbols for %s: is the plug-in stripped?' % ', '.join(missing))

    pending = [name for name in functions if OWN.match(name)]
    reached = set(pending)
    while pending:
        name = pending.pop()
        function = functions.get(name)
        if function is None:
            continue
        for instruction in function['x87']:
            problems.append('%s: x87 instruction %s' % (name, instruction))
        for callee in function['calls']:
            if FORBIDDEN_CALLS.match(callee):
                problems.append('%s calls %s, which runs on the x87 unit' % (name, callee))
            if callee in NOT_FOLLOWED:
                continue
            if callee not in reached:
                reached.add(callee)
                pending.append(callee)

    for problem in sorted(set(problems)):
        print(problem)
    if problems:
        return 1
    print('no x87 code in %d functions reached from Tarvesk\'s own' % len(reached))
    return 0


if __name__ == '__main__':
    sys.exit(main())
