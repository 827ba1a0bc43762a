// The handler of the game's per-tick routine.
#pragma once

#include <cstdint>

#include "host/host_conventions.h"

namespace tarvesk {

// Takes the place of the game's per-tick routine (Tick): runs it, reads the game, and when
// anything changed since the presence was last composed, composes and publishes.
TARVESK_CDECL int32_t ActivityTick(float value);

}  // namespace tarvesk
