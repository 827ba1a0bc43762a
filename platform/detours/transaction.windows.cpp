#include "transaction.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstring>

#include "code_memory.h"
#include "trampoline.h"

namespace tarvesk::detours {
namespace {

static_assert(kMaxHooksPerTransaction * kMaxTrampolineSize <= 4096,
              "one transaction's trampolines fit one page");
static_assert(2 * kMaxHooksPerTransaction <= kMaxOpenedPages,
              "each patch touches at most two pages");

uint32_t AddressOf(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

struct PendingHook {
  void** pointer;
  uint8_t* routine;  // what *pointer held when the hook was queued
  void* detour;
  uint8_t* trampoline;
};

struct Transaction {
  PendingHook hooks[kMaxHooksPerTransaction];
  size_t hook_count;
  size_t thread_count;  // enlisted only: the kit suspends no thread
  HookError error;      // the first failure of an operation in this transaction
};

// The thread that holds the transaction, 0 when none does (no Windows thread has id 0). Only
// that thread touches `CurrentTransaction`.
std::atomic<DWORD> TransactionOwner{0};
Transaction CurrentTransaction;

bool OwnsTransaction() {
  return TransactionOwner.load(std::memory_order_acquire) == GetCurrentThreadId();
}

HookError Close(HookError result) {  // a copy: it may be CurrentTransaction.error itself
  CurrentTransaction = Transaction{};
  TransactionOwner.store(0, std::memory_order_release);
  return result;
}

HookError Keep(const HookError& error) {
  if (CurrentTransaction.error.Ok()) CurrentTransaction.error = error;
  return error;
}

bool Overlap(const uint8_t* a, const uint8_t* b) {
  const uint32_t from = AddressOf(a), to = AddressOf(b);
  return (from <= to ? to - from : from - to) < kJumpPatchSize;
}

// Builds every trampoline on one read-write page; nothing outside that page changes.
HookError BuildTrampolines(const TrampolinePage& page) {
  for (size_t i = 0; i < CurrentTransaction.hook_count; ++i) {
    PendingHook& hook = CurrentTransaction.hooks[i];
    uint8_t source[kMaxScannedBytes];
    const size_t available = ReadCode(hook.routine, source, sizeof source);
    uint8_t* slot = page.base + i * kMaxTrampolineSize;
    Trampoline trampoline;
    const TrampolineResult built =
        BuildTrampoline(source, available, AddressOf(hook.routine), AddressOf(slot), &trampoline);
    if (built.status != TrampolineStatus::kOk) {
      return Refused(built, AddressOf(hook.routine), source, available);
    }
    std::memcpy(slot, trampoline.code, trampoline.size);
    hook.trampoline = slot;
  }
  return {};
}

}  // namespace

HookError BeginTransaction() {
  DWORD none = 0;
  if (!TransactionOwner.compare_exchange_strong(none, GetCurrentThreadId(),
                                                std::memory_order_acquire)) {
    return Fail(HookErrorKind::kTransactionOpen, 0);
  }
  CurrentTransaction = Transaction{};
  return {};
}

HookError EnlistThread(void*) {
  if (!OwnsTransaction()) return Fail(HookErrorKind::kNotInTransaction, 0);
  if (CurrentTransaction.thread_count == kMaxThreadsPerTransaction) {
    return Keep(Fail(HookErrorKind::kTooManyThreads, 0));
  }
  ++CurrentTransaction.thread_count;
  return {};
}

HookError QueueHook(void** pointer, void* detour) {
  if (!OwnsTransaction()) return Fail(HookErrorKind::kNotInTransaction, 0);
  if (pointer == nullptr || *pointer == nullptr || detour == nullptr) {
    return Keep(Fail(HookErrorKind::kBadArgument, pointer == nullptr ? 0 : AddressOf(*pointer)));
  }
  auto* routine = static_cast<uint8_t*>(*pointer);
  if (CurrentTransaction.hook_count == kMaxHooksPerTransaction) {
    return Keep(Fail(HookErrorKind::kTooManyHooks, AddressOf(routine)));
  }
  for (size_t i = 0; i < CurrentTransaction.hook_count; ++i) {
    if (Overlap(CurrentTransaction.hooks[i].routine, routine)) {
      return Keep(Fail(HookErrorKind::kOverlappingTarget, AddressOf(routine)));
    }
  }
  CurrentTransaction.hooks[CurrentTransaction.hook_count++] =
      PendingHook{pointer, routine, detour, nullptr};
  return {};
}

// All or nothing. Everything that can fail comes before the first byte of a routine or a
// pointer changes: building the trampolines, making every patched page writable, making the
// trampolines executable. A failure undoes the protection changes and names its cause.
HookError CommitTransaction() {
  if (!OwnsTransaction()) return Fail(HookErrorKind::kNotInTransaction, 0);
  if (!CurrentTransaction.error.Ok()) return Close(CurrentTransaction.error);
  if (CurrentTransaction.hook_count == 0) return Close({});

  TrampolinePage page;
  HookError error = OpenTrampolinePage(&page);
  if (error.Ok()) error = BuildTrampolines(page);
  if (!error.Ok()) return Close(error);

  OpenedPages opened{};
  for (size_t i = 0; error.Ok() && i < CurrentTransaction.hook_count; ++i) {
    const PendingHook& hook = CurrentTransaction.hooks[i];
    error = OpenPatchSite(hook.routine, kJumpPatchSize, AddressOf(hook.routine), &opened);
  }
  if (error.Ok()) error = SealTrampolinePage(page);
  if (!error.Ok()) {
    RestorePages(&opened);
    return Close(error);
  }

  // Each pointer leads to its trampoline before its routine jumps to the detour, so a detour
  // entered on another thread meanwhile never calls itself through a stale pointer.
  for (size_t i = 0; i < CurrentTransaction.hook_count; ++i) {
    *CurrentTransaction.hooks[i].pointer = CurrentTransaction.hooks[i].trampoline;
  }
  for (size_t i = 0; i < CurrentTransaction.hook_count; ++i) {
    const PendingHook& hook = CurrentTransaction.hooks[i];
    uint8_t patch[kJumpPatchSize];
    BuildJumpPatch(AddressOf(hook.routine), AddressOf(hook.detour), patch);
    WriteCode(hook.routine, patch, sizeof patch);
  }
  RestorePages(&opened);
  return Close({});
}

long WindowsErrorCode(const HookError& error) {
  switch (error.kind) {
    case HookErrorKind::kNone:
      return NO_ERROR;
    case HookErrorKind::kNotInTransaction:
    case HookErrorKind::kTransactionOpen:
    case HookErrorKind::kOverlappingTarget:
      return ERROR_INVALID_OPERATION;
    case HookErrorKind::kBadArgument:
      return ERROR_INVALID_PARAMETER;
    case HookErrorKind::kTooManyHooks:
    case HookErrorKind::kTooManyThreads:
      return ERROR_NOT_ENOUGH_MEMORY;
    case HookErrorKind::kUnrelocatable:
      return ERROR_INVALID_BLOCK;
    case HookErrorKind::kSystemCall:
      return error.code != 0 ? static_cast<long>(error.code) : ERROR_INVALID_BLOCK;
  }
  return ERROR_INVALID_BLOCK;
}

}  // namespace tarvesk::detours
