// What the kit reads of a routine beyond one instruction: where the routine stops, where its
// relative branches land, and whether code after the copied instructions branches back into
// the bytes the jump patch replaces. Portable: it works on bytes and 32-bit addresses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "x86_decoder.h"

namespace tarvesk::detours {

// Bytes of a routine, from its first byte, that the scan for branches back into the patch
// looks at. A short branch reaches at most 128 bytes back, so every rel8 back-edge into the
// first 5 bytes starts inside this window.
inline constexpr size_t kMaxScannedBytes = 132;

// True for an instruction after which the routine never falls through: ret, retf, jmp in
// every form (short, near, far, indirect), and those that only end the process or raise: ud0,
// ud1, ud2, hlt, iret and MSVC's fast-fail `int 29h`. `bytes` are the instruction's.
bool EndsRoutine(const Instruction& insn, const uint8_t* bytes);

// Where a relative branch (jcc, jmp, call, loop, jecxz, xbegin) of the instruction at
// `address`, whose bytes are `bytes`, lands. A 16-bit offset leaves only the low 16 bits of EIP.
uint32_t BranchTarget(const Instruction& insn, const uint8_t* bytes, uint32_t address);

struct BackEdge {
  bool found;
  uint8_t instruction_offset;  // of the branch, when found
};

// Looks for a branch back into the first `patched` bytes of the routine whose first
// `available` bytes are `source`, at `address`, from an instruction at or after
// `copied_length` (the copied ones are relocated with the trampoline). After the patch, byte 0
// is a jmp to the detour and the others are its offset, so such a branch would run the detour
// without a call, or run the middle of the jmp. Only a call may land on byte 0: a routine that
// calls itself calls its hook, as every other caller does. A plain jump to byte 0 is refused
// too: a length decoder cannot tell a tail call of itself from a loop whose head is byte 0.
//
// The routine is taken to end at the first instruction that ends it (see EndsRoutine) or at
// int3 padding, unless a branch seen before it lands beyond it; the scan also stops at
// kMaxScannedBytes, where the bytes run out, and at a byte it cannot decode: none of these is
// a reason to refuse by itself.
BackEdge FindBranchIntoPatch(const uint8_t* source, size_t available, uint32_t address,
                             size_t copied_length, size_t patched);

}  // namespace tarvesk::detours
