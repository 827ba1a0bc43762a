// The game's routines at their addresses in the simulated game, as the plug-in calls them,
// and the hooked routines as the game itself calls them.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "host/game_interface.h"

namespace simgame {

// The hooked routines in the plug-in's table order (TARVESK_HOOKED_ROUTINES).
enum HookedRoutine : int {
#define SIM_HOOKED_ROUTINE(Name, address, meaning) k##Name,
  TARVESK_HOOKED_ROUTINES(SIM_HOOKED_ROUTINE)
#undef SIM_HOOKED_ROUTINE
      kHookedRoutines,
};

uint32_t HookedRoutineAddress(HookedRoutine routine);

// What one hooked routine received and returned on its calls since the last reset.
struct HookedRoutineRecord {
  int calls;
  uint32_t object;    // ECX as it arrived (thiscall routines)
  uint32_t argument;  // the stack argument (the tick's float as its bits)
  uint32_t result;
  uintptr_t returnAddress;  // where the routine would return to: the game, or the plug-in
};
HookedRoutineRecord& RecordOf(HookedRoutine routine);
void ResetRecords();

// The location name routine's answer for its next call; null for a null pointer.
void SetLocationAnswer(const char* name);
const char* LocationAnswer();
// An uncommitted page's address; a text copied without its NUL so that its last byte is the
// last readable one before an uncommitted page (a page of its own, apart from the car names').
const char* UnmappedLocation();
const char* UnterminatedLocation(const char* text, size_t length);

// Puts every routine at its address and the globals in their initial state; the routine
// `unhookable` (or none for kHookedRoutines) gets a prologue no kit can relocate.
// False when the unreadable pages pointer globals may lead to cannot be set up.
bool PlaceGameRoutines(int unhookable);
// Writes the globals from Game(): the three object pointers and the race status fields.
void UpdateGlobals();

}  // namespace simgame
