// The floating-point state the game set for itself, which the plug-in must leave alone; each
// thread of the game sets and checks its own.
#pragma once

#include <stdint.h>

namespace simgame {

struct FloatingPointState {
  uint16_t x87Control;
  uint32_t mxcsr;
};

void SetFloatingPointState(const FloatingPointState& state);
// Logs a failure for every part that changed since SetFloatingPointState (MXCSR's sticky
// exception flags aside, which any inexact operation raises), and restores the state so
// that one fault is reported where it happened and not again at every later check.
void CheckFloatingPointState(const char* after);
// The same, from inside a game routine the plug-in called: it must run in the game's state.
void CheckFloatingPointInside(uint32_t routine);

}  // namespace simgame
