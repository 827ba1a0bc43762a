// Where the plug-in keeps a thread's PluginFloatingPoint (floating_point.h): a Win32 thread
// local storage slot. MinGW's thread_local goes through emulated TLS, which allocates on a
// thread's first use and costs a call on every access, and every call into the game asks.
// The slot is read straight from the thread's TEB instead (TlsSlots, at FS:0xE10 on 32-bit
// Windows and Wine alike): one load. A slot past the TEB's 64 goes through TlsGetValue.
#pragma once

#include <intrin.h>

#include <cstdint>

namespace tarvesk::host {

inline constexpr uint32_t kTebTlsSlots = 0xE10;
inline constexpr uint32_t kTebTlsSlotCount = 64;

// TlsAlloc's index, taken when the plug-in is loaded; kNoThreadSlot if none was free.
inline constexpr uint32_t kNoThreadSlot = 0xFFFFFFFFu;
extern const uint32_t floatingPointSlot;

void* ExpansionSlotValue(uint32_t slot);
void SetExpansionSlotValue(uint32_t slot, void* value);

// Without a slot the handlers could not keep the game's state per thread: the plug-in then
// stays out (attach.windows.cpp).
inline bool ThreadFloatingPointReady() { return floatingPointSlot != kNoThreadSlot; }

inline void* ThreadFloatingPoint() {
  const uint32_t slot = floatingPointSlot;
  if (slot >= kTebTlsSlotCount) return ExpansionSlotValue(slot);
  return reinterpret_cast<void*>(
      static_cast<uintptr_t>(__readfsdword(kTebTlsSlots + slot * sizeof(uint32_t))));
}

inline void SetThreadFloatingPoint(void* value) {
  const uint32_t slot = floatingPointSlot;
  if (slot >= kTebTlsSlotCount) {
    SetExpansionSlotValue(slot, value);
    return;
  }
  __writefsdword(kTebTlsSlots + slot * sizeof(uint32_t),
                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(value)));
}

}  // namespace tarvesk::host
