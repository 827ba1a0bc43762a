// Building a trampoline: the first whole instructions of a routine (at least the 5 bytes the
// jump patch overwrites), moved to another address, then a jump back to the rest of the
// routine. Portable: it works on bytes and 32-bit addresses and never touches the memory it
// describes, so the caller decides where the bytes come from and where they go.
#pragma once

#include <cstddef>
#include <cstdint>

#include "routine_shape.h"

namespace tarvesk::detours {

inline constexpr size_t kJumpPatchSize = 5;  // E9 rel32
// At most 4 + 15 source bytes; a short branch (2 bytes) grows to 6 at worst, plus the jump back.
inline constexpr size_t kMaxTrampolineSize = 64;
// Bytes of the routine the copy may need to read; the builder looks further, up to
// kMaxScannedBytes, for later branches back into the patch, where the caller can read them.
inline constexpr size_t kMaxStolenBytes = kJumpPatchSize - 1 + 15;

enum class TrampolineStatus : uint8_t {
  kOk,
  kUndecodable,            // a byte sequence that is not an instruction, or the bytes ran out
  kRoutineTooShort,        // a ret or jmp ends the routine before 5 bytes, and what follows it
                           // up to byte 5 is not filler (CC, 90): it may be another routine
  kUnrelocatableBranch,    // loop/jecxz leaving the copied bytes, a 16-bit branch, XBEGIN
  kBranchIntoInstruction,  // a branch into the middle of a copied instruction, or into the
                           // filler the patch overwrites
  kBranchIntoPatch,        // a later instruction of the routine branches back into the bytes
                           // the patch overwrites (see FindBranchIntoPatch)
};

struct Trampoline {
  uint8_t code[kMaxTrampolineSize];
  uint8_t size;           // bytes of code used
  uint8_t source_length;  // bytes of the routine copied: 5 or more, unless a ret or jmp
                          // followed by filler ends the routine sooner
};

struct TrampolineResult {
  TrampolineStatus status;
  uint8_t instruction_offset;  // where the instruction that was refused starts in the routine
};

// Builds the trampoline for the routine whose first `available` bytes are `source`, at
// `source_address`, to run at `trampoline_address`. Give it up to kMaxScannedBytes: fewer
// only narrow the scan for branches back into the patch. On a refusal `*out` is unspecified.
TrampolineResult BuildTrampoline(const uint8_t* source, size_t available, uint32_t source_address,
                                 uint32_t trampoline_address, Trampoline* out);

// The 5 bytes that, written at `from`, jump to `to`.
void BuildJumpPatch(uint32_t from, uint32_t to, uint8_t out[kJumpPatchSize]);

}  // namespace tarvesk::detours
