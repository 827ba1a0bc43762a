#include "host/thread_slot.windows.h"

#include <windows.h>

namespace tarvesk::host {

// TLS_OUT_OF_INDEXES is kNoThreadSlot.
extern const uint32_t floatingPointSlot = TlsAlloc();

// TlsGetValue and TlsSetValue set the thread's last error, which is the game's.
void* ExpansionSlotValue(uint32_t slot) {
  const DWORD lastError = GetLastError();
  void* const value = TlsGetValue(slot);
  SetLastError(lastError);
  return value;
}

void SetExpansionSlotValue(uint32_t slot, void* value) {
  const DWORD lastError = GetLastError();
  TlsSetValue(slot, value);
  SetLastError(lastError);
}

}  // namespace tarvesk::host
