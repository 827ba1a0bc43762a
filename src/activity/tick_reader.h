// The reader: the only code that calls the game on a tick (besides the game's own tick
// routine, which the handler runs first). It makes the calls in the game's required order,
// with their presets and arguments, decides from the answers which calls come next, and fills
// the tick's Readings.
#pragma once

#include "activity/readings.h"
#include "host/host.h"

namespace tarvesk {

// Zeroes `readings` and fills it from the game. heldCarName is a car name the caller keeps:
// when the game's car name is that text, readings.carName points at it and the name is not
// copied. Runs in the game's floating-point
// state, as its calls into the game do; the one float test it makes takes the plug-in's state
// for itself.
void ReadGame(Readings& readings, const host::HeldName& heldCarName);

}  // namespace tarvesk
