/*
 * Builds the error values the hooking kit returns and turns them into one line of English. Fail
 * sets the kind and target; FailedCall and Refused start from it and fill in only the fields that
 * belong to their kind. DescribeHookError later switches on that kind to choose which fields to
 * print, so a detail stored under another kind would not appear. Nothing is shared between calls:
 * the error holds copies, and the text goes into the caller's buffer.
 */
#include "hook_error.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tarvesk::detours {
namespace {

// Each text continues "the instruction at +N (bytes) ", so it has to begin with a verb.
const char* TrampolineReason(TrampolineStatus status) {
  switch (status) {
    case TrampolineStatus::kOk:
      return "is fine";
    case TrampolineStatus::kUndecodable:
      return "cannot be decoded, or the readable bytes end in it";
    case TrampolineStatus::kRoutineTooShort:
      return "ends the routine before byte 5 and is followed by code, not padding";
    case TrampolineStatus::kUnrelocatableBranch:
      return "is a branch no relocated form keeps the meaning of";
    case TrampolineStatus::kBranchIntoInstruction:
      return "branches into the middle of the bytes the patch overwrites";
    case TrampolineStatus::kBranchIntoPatch:
      return "lies past the copied instructions and branches back into the bytes the patch "
             "overwrites";
  }
  // Reached only by a value outside the cases above; with no default label, a compiler's switch
  // warning can point out an enumerator that has no text.
  return "is refused";
}

const char* KindText(HookErrorKind kind) {
  switch (kind) {
    case HookErrorKind::kNone:
      return "no error";
    case HookErrorKind::kNotInTransaction:
      return "no transaction of this thread is open";
    case HookErrorKind::kTransactionOpen:
      return "a transaction is already open";
    case HookErrorKind::kBadArgument:
      return "a null pointer, routine or detour";
    case HookErrorKind::kTooManyHooks:
      return "too many hooks in one transaction";
    case HookErrorKind::kTooManyThreads:
      return "too many threads in one transaction";
    case HookErrorKind::kOverlappingTarget:
      return "its patch overlaps another hook's in the same transaction";
    case HookErrorKind::kUnrelocatable:
      return "its first instructions cannot be relocated";
    case HookErrorKind::kSystemCall:
      return "a system call failed";
  }
  return "unknown error";
}

const char* CallName(SystemCall call) {
  switch (call) {
    case SystemCall::kNone:
      return "no call";
    case SystemCall::kVirtualAlloc:
      return "VirtualAlloc";
    case SystemCall::kVirtualProtect:
      return "VirtualProtect";
  }
  return "a call";
}

// Appends formatted text; what does not fit is cut off, and the text stays NUL-terminated.
struct TextWriter {
  char* out;
  size_t size;  // more than 0
  // Characters written so far without the NUL, at most size - 1, so size - used never drops below
  // 1.
  size_t used;

  void Put(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(out + used, size - used, format, arguments);
    va_end(arguments);
    // vsnprintf returns the length the whole text needed, not what fitted, hence the clamp. With
    // size 16 and used 10, a 20-character text gives min(30, 15) = 15, and later calls have room
    // for the NUL alone. A negative result leaves used as it was.
    if (written > 0) used = std::min(used + static_cast<size_t>(written), size - 1);
  }
};

}  // namespace

HookError Fail(HookErrorKind kind, uint32_t target) {
  HookError error;
  error.kind = kind;
  error.target = target;
  return error;
}

HookError FailedCall(SystemCall call, uint32_t call_address, uint32_t code, uint32_t target) {
  HookError error = Fail(HookErrorKind::kSystemCall, target);
  error.call = call;
  error.call_address = call_address;
  error.code = code;
  return error;
}

HookError Refused(const TrampolineResult& refusal, uint32_t target, const uint8_t* source,
                  size_t available) {
  HookError error = Fail(HookErrorKind::kUnrelocatable, target);
  error.trampoline = refusal.status;
  error.instruction_offset = refusal.instruction_offset;
  Instruction insn;
  const size_t at = refusal.instruction_offset;
  // Unsigned subtraction would wrap if the offset lay past the readable bytes, so that case gives
  // 0.
  const size_t left = available > at ? available - at : 0;
  size_t size = left < 6 ? left : 6;  // enough to recognise what could not be decoded
  // A decoded instruction is kept at its own length, in place of the up to 6 raw bytes.
  if (DecodeInstruction(source + at, left, &insn) == DecodeStatus::kOk) size = insn.length;
  std::memcpy(error.instruction, source + at, size);
  error.instruction_size = static_cast<uint8_t>(size);
  return error;
}

void DescribeHookError(const HookError& error, char* out, size_t size) {
  // With no room even for the NUL, out is not touched; TextWriter also relies on size - 1 not
  // wrapping.
  if (size == 0) return;
  out[0] = '\0';
  TextWriter text{out, size, 0};
  if (error.target != 0) text.Put("hook of 0x%08X: ", static_cast<unsigned>(error.target));
  switch (error.kind) {
    case HookErrorKind::kUnrelocatable:
      text.Put("the instruction at +%u (", static_cast<unsigned>(error.instruction_offset));
      for (size_t i = 0; i < error.instruction_size; ++i) {
        text.Put(i == 0 ? "%02X" : " %02X", static_cast<unsigned>(error.instruction[i]));
      }
      if (error.instruction_size == 0) text.Put("unreadable");
      text.Put(") %s", TrampolineReason(error.trampoline));
      break;
    case HookErrorKind::kSystemCall:
      // A failed reservation carries address 0 and target 0, so with code 8 the line is
      // "VirtualAlloc of 0x00000000 failed with error 8", without the hook prefix.
      text.Put("%s of 0x%08X failed with error %u", CallName(error.call),
               static_cast<unsigned>(error.call_address), static_cast<unsigned>(error.code));
      break;
    default:
      text.Put("%s", KindText(error.kind));
      break;
  }
}

}  // namespace tarvesk::detours
