#include "detours.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "trampoline.h"

namespace tarvesk::detours {
namespace {

// Trampolines live in one executable block, handed out in fixed slots and never freed: hooks
// stay for the life of the process. On x86-32 a rel32 reaches every address, so the block
// may lie anywhere.
constexpr size_t kSlotSize = kMaxTrampolineSize;
constexpr size_t kBlockSize = 64 * 1024;

struct SlotBlock {
  uint8_t* base;
  size_t used;
};

SlotBlock slots;

// The next free slot; it stays free until TakeSlot, so a hook that fails costs nothing.
uint8_t* NextSlot() {
  if (slots.base == nullptr || slots.used + kSlotSize > kBlockSize) {
    void* block = VirtualAlloc(nullptr, kBlockSize, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
    if (block == nullptr) return nullptr;
    slots.base = static_cast<uint8_t*>(block);
    slots.used = 0;
  }
  return slots.base + slots.used;
}

void TakeSlot() { slots.used += kSlotSize; }

bool IsReadable(DWORD protect) {
  if (protect & (PAGE_GUARD | PAGE_NOACCESS)) return false;
  return (protect & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                     PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

// Copies up to `wanted` bytes of the routine, stopping where readable committed memory ends,
// so a routine near the end of its image never faults the decoder.
size_t ReadRoutine(const uint8_t* routine, uint8_t* out, size_t wanted) {
  size_t copied = 0;
  while (copied < wanted) {
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(routine + copied, &info, sizeof info) != sizeof info) break;
    if (info.State != MEM_COMMIT || !IsReadable(info.Protect)) break;
    const uint8_t* region_end = static_cast<const uint8_t*>(info.BaseAddress) + info.RegionSize;
    size_t run = static_cast<size_t>(region_end - (routine + copied));
    if (run > wanted - copied) run = wanted - copied;
    std::memcpy(out + copied, routine + copied, run);
    copied += run;
  }
  return copied;
}

bool WriteCode(void* at, const void* bytes, size_t size) {
  DWORD old_protect;
  if (!VirtualProtect(at, size, PAGE_EXECUTE_READWRITE, &old_protect)) return false;
  std::memcpy(at, bytes, size);
  DWORD ignored;
  VirtualProtect(at, size, old_protect, &ignored);
  FlushInstructionCache(GetCurrentProcess(), at, size);
  return true;
}

uint32_t AddressOf(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

struct PendingHook {
  void** pointer;
  void* detour;
  uint8_t* trampoline;
  void* routine;  // what *pointer held before the commit
};

constexpr size_t kMaxPendingHooks = 16;
constexpr size_t kMaxEnlistedThreads = 16;

struct Transaction {
  bool open;
  DWORD owner;
  PendingHook hooks[kMaxPendingHooks];
  size_t hook_count;
  HANDLE threads[kMaxEnlistedThreads];  // enlisted only: the kit suspends no thread
  size_t thread_count;
  long error;  // the first failure of an operation in this transaction
};

Transaction transaction;

bool OwnsTransaction() { return transaction.open && transaction.owner == GetCurrentThreadId(); }

void CloseTransaction() { transaction = Transaction{}; }

}  // namespace
}  // namespace tarvesk::detours

using namespace tarvesk::detours;

extern "C" long DetourTransactionBegin(void) {
  if (transaction.open) return ERROR_INVALID_OPERATION;
  transaction = Transaction{};
  transaction.open = true;
  transaction.owner = GetCurrentThreadId();
  return NO_ERROR;
}

extern "C" long DetourUpdateThread(void* thread) {
  if (!OwnsTransaction()) return ERROR_INVALID_OPERATION;
  if (transaction.thread_count == kMaxEnlistedThreads) {
    if (transaction.error == NO_ERROR) transaction.error = ERROR_NOT_ENOUGH_MEMORY;
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  transaction.threads[transaction.thread_count++] = thread;
  return NO_ERROR;
}

extern "C" long DetourAttach(void** pointer, void* detour) {
  if (!OwnsTransaction()) return ERROR_INVALID_OPERATION;
  long error = NO_ERROR;
  if (pointer == nullptr || *pointer == nullptr || detour == nullptr) {
    error = ERROR_INVALID_PARAMETER;
  } else if (transaction.hook_count == kMaxPendingHooks) {
    error = ERROR_NOT_ENOUGH_MEMORY;
  } else {
    for (size_t i = 0; i < transaction.hook_count; ++i) {
      if (*transaction.hooks[i].pointer == *pointer) error = ERROR_INVALID_OPERATION;
    }
  }
  if (error != NO_ERROR) {
    if (transaction.error == NO_ERROR) transaction.error = error;
    return error;
  }
  transaction.hooks[transaction.hook_count++] = PendingHook{pointer, detour, nullptr, nullptr};
  return NO_ERROR;
}

// All or nothing: every trampoline is built before the first routine is patched, so a hook
// that cannot be built leaves every routine and every pointer of the transaction as it was.
extern "C" long DetourTransactionCommit(void) {
  if (!OwnsTransaction()) return ERROR_INVALID_OPERATION;
  long error = transaction.error;
  for (size_t i = 0; error == NO_ERROR && i < transaction.hook_count; ++i) {
    PendingHook& hook = transaction.hooks[i];
    const auto* routine = static_cast<const uint8_t*>(*hook.pointer);
    uint8_t source[kMaxStolenBytes];
    const size_t available = ReadRoutine(routine, source, sizeof source);
    uint8_t* slot = NextSlot();
    if (slot == nullptr) {
      error = ERROR_NOT_ENOUGH_MEMORY;
      break;
    }
    Trampoline trampoline;
    if (BuildTrampoline(source, available, AddressOf(routine), AddressOf(slot), &trampoline) !=
        TrampolineStatus::kOk) {
      error = ERROR_INVALID_BLOCK;
      break;
    }
    std::memcpy(slot, trampoline.code, trampoline.size);
    FlushInstructionCache(GetCurrentProcess(), slot, trampoline.size);
    TakeSlot();
    hook.trampoline = slot;
  }

  if (error != NO_ERROR) {
    CloseTransaction();
    return error;
  }

  // Each pointer leads to its trampoline before its routine jumps to the detour, so a detour
  // entered on another thread meanwhile never calls itself through a stale pointer.
  for (size_t i = 0; i < transaction.hook_count; ++i) {
    PendingHook& hook = transaction.hooks[i];
    hook.routine = *hook.pointer;
    *hook.pointer = hook.trampoline;
  }
  for (size_t i = 0; i < transaction.hook_count; ++i) {
    const PendingHook& hook = transaction.hooks[i];
    uint8_t patch[kJumpPatchSize];
    BuildJumpPatch(AddressOf(hook.routine), AddressOf(hook.detour), patch);
    if (!WriteCode(hook.routine, patch, sizeof patch)) {
      // This routine and the ones after it stay unpatched and keep their pointers; those
      // patched before it are live and keep their trampolines.
      for (size_t j = i; j < transaction.hook_count; ++j) {
        *transaction.hooks[j].pointer = transaction.hooks[j].routine;
      }
      error = ERROR_INVALID_BLOCK;
      break;
    }
  }
  CloseTransaction();
  return error;
}
