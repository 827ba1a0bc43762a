// The four Detours operations over the kit's transactions.
#include "detours.h"

#include "transaction.h"

using tarvesk::detours::WindowsErrorCode;

// Fails while a transaction is open, even one this thread opened.
extern "C" long DetourTransactionBegin(void) {
  return WindowsErrorCode(tarvesk::detours::BeginTransaction());
}

extern "C" long DetourUpdateThread(void* thread) {
  return WindowsErrorCode(tarvesk::detours::EnlistThread(thread));
}

extern "C" long DetourAttach(void** pointer, void* detour) {
  return WindowsErrorCode(tarvesk::detours::QueueHook(pointer, detour));
}

// Called by the owning thread, this closes the transaction even on failure, so a retry starts
// again at DetourTransactionBegin.
extern "C" long DetourTransactionCommit(void) {
  return WindowsErrorCode(tarvesk::detours::CommitTransaction());
}
