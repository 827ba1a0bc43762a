// One run of the simulated game: prepare the image, load the plug-in as an ASI loader does,
// then play the scenario's steps, checking every call the game makes into a hooked routine.
#pragma once

#include <stdint.h>

#include "floating_point.h"
#include "scenario.h"

namespace simgame {

struct SessionOptions {
  uint32_t entryPoint;     // written into the image's AddressOfEntryPoint before loading
  const char* pluginPath;  // relative to the executable's folder
  FloatingPointState floatingPoint;
  int unhookable;  // a HookedRoutine whose prologue no kit can take, or kHookedRoutines
};

// The process exit code: 0 when every check held, 1 after any failure, 3 when the game
// could not be prepared.
int RunSession(const Scenario& scenario, const SessionOptions& options);

}  // namespace simgame
