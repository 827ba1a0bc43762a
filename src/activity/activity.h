// The handler of the game's per-tick routine and the two paths it chooses between.
#pragma once

#include <cstdint>

#include "host/host_conventions.h"

namespace tarvesk {

// Takes the place of the game's per-tick routine (Tick): runs it, then composes the presence.
TARVESK_CDECL int32_t ActivityTick(float value);

// The world path: free roam, chases in the world and the front end (race type 0 or less).
void ComposeWorldActivity(int32_t raceType);

}  // namespace tarvesk
