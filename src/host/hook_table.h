// The four hooked routines. Each entry starts as the game's routine address; installing its
// hook makes the hooking kit overwrite it with the trampoline, so calling through an entry
// always reaches the game's own code.
#pragma once

#include <cstdint>

namespace tarvesk {

enum HostHookEntry : int {
  kLocationNameEntry = 0,
  kTickEntry = 1,
  kHoldClearEntry = 2,
  kHoldSetEntry = 3,
  kHostHookEntries = 4,
};

// void* because the hooking kit takes the address of the entry as a PVOID*.
extern void* HostHookTable[kHostHookEntries];

}  // namespace tarvesk
