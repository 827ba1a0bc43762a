// Why a hooking operation failed, as a value: what went wrong, on which routine, and the
// detail that lets someone who never saw the routine tell why (the instruction the trampoline
// builder refused, or the operating-system call that failed with its error code). Portable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "trampoline.h"
#include "x86_decoder.h"

namespace tarvesk::detours {

enum class HookErrorKind : uint8_t {
  kNone,
  kNotInTransaction,   // no transaction, or one another thread opened
  kTransactionOpen,    // begin while a transaction is open
  kBadArgument,        // a null pointer, routine or detour
  kTooManyHooks,       // more hooks queued than one transaction holds
  kTooManyThreads,     // more threads enlisted than one transaction holds
  kOverlappingTarget,  // its patch would overlap another one of the same transaction
  kUnrelocatable,      // the routine's first instructions cannot be moved (see `trampoline`)
  kSystemCall,         // an operating-system call failed (see `call`, `call_address`, `code`)
};

enum class SystemCall : uint8_t { kNone, kVirtualAlloc, kVirtualProtect };

struct HookError {
  HookErrorKind kind = HookErrorKind::kNone;
  uint32_t target = 0;  // the routine whose hook failed, 0 when none is concerned
  // kUnrelocatable: why, and the refused instruction's offset in the routine and first bytes
  TrampolineStatus trampoline = TrampolineStatus::kOk;
  uint8_t instruction_offset = 0;
  uint8_t instruction_size = 0;  // bytes of `instruction` that could be read
  uint8_t instruction[kMaxInstructionLength] = {};
  // kSystemCall: the call, the address it was given and the error code it left
  SystemCall call = SystemCall::kNone;
  uint32_t call_address = 0;
  uint32_t code = 0;

  bool Ok() const { return kind == HookErrorKind::kNone; }
};

HookError Fail(HookErrorKind kind, uint32_t target);
HookError FailedCall(SystemCall call, uint32_t call_address, uint32_t code, uint32_t target);
// The builder's refusal of the routine at `target` whose first `available` bytes are `source`.
HookError Refused(const TrampolineResult& refusal, uint32_t target, const uint8_t* source,
                  size_t available);

// One line in English, e.g. "hook of 0x00617C00: the instruction at +2 (EB 06) ends the routine
// before byte 5 and is followed by code, not padding". Always NUL-terminated; cut to `size`.
void DescribeHookError(const HookError& error, char* out, size_t size);

}  // namespace tarvesk::detours
