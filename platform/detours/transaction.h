// The kit's transactions with errors as values; the Detours operations of detours.h are these
// with the error turned into a Windows error code. One transaction is open at a time in the
// process: the thread that opened it queues hooks and commits it, and a commit either puts
// every queued hook in place or changes no byte of any routine and no pointer.
#pragma once

#include <cstddef>

#include "hook_error.h"

namespace tarvesk::detours {

inline constexpr size_t kMaxHooksPerTransaction = 16;
inline constexpr size_t kMaxThreadsPerTransaction = 16;

HookError BeginTransaction();
// Enlists a thread; the kit suspends no thread, so this only counts it.
HookError EnlistThread(void* thread);
// Queues a hook of the routine whose address *pointer holds. A failure is also kept, and
// the commit then fails with it.
HookError QueueHook(void** pointer, void* detour);
// Ends the transaction. On success every pointer holds its trampoline.
HookError CommitTransaction();

// What Detours' operations return for an error: 0 (NO_ERROR) for none, and for a failed
// system call the code that call left.
long WindowsErrorCode(const HookError& error);

}  // namespace tarvesk::detours
