// The four hooked routines. Each entry starts as the game's routine address; installing its
// hook makes the hooking kit overwrite it with the trampoline, so calling through an entry
// always reaches the game's own code.
#pragma once

#include <cstdint>

#include "host/game_interface.h"

namespace tarvesk {

// k<Name>Entry, in the order of TARVESK_HOOKED_ROUTINES.
enum HostHookEntry : int {
#define TARVESK_HOOK_ENTRY(Name, address, meaning) k##Name##Entry,
  TARVESK_HOOKED_ROUTINES(TARVESK_HOOK_ENTRY)
#undef TARVESK_HOOK_ENTRY
      kHostHookEntries,
};

// void* because the hooking kit takes the address of the entry as a PVOID*.
extern void* HostHookTable[kHostHookEntries];

}  // namespace tarvesk
