// The handler of the game's per-tick routine and the two paths it chooses between.
#pragma once

#include <cstdint>

#include "host/host_conventions.h"

namespace tarvesk {

// Takes the place of the game's per-tick routine (Tick): runs it, then composes the presence.
// A tick that reads what it read last time, with nothing else changed, stops after reading.
TARVESK_CDECL int32_t ActivityTick(float value);
// The same tick without that memory: it composes every time, asking the game as it goes.
// For the tests that hold ActivityTick to it.
TARVESK_CDECL int32_t PlainActivityTick(float value);

// The world path: free roam, chases in the world and the front end (race type 0 or less).
void ComposeWorldActivity(int32_t raceType);

}  // namespace tarvesk
