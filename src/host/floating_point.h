// The game owns the floating-point state: it may run with SSE exceptions unmasked, another
// rounding mode or flush-to-zero, and its x87 unit at 24-bit precision with exceptions
// unmasked. The plug-in's texts must not depend on any of that, nothing of ours may fault
// under it, and the game must find its state as it left it.
//
// So the plug-in has no x87 code at all (tests/e2e/check_no_x87.py checks the DLL), and a
// handler that computes holds a PluginFloatingPoint for its work: the SSE unit then runs in
// its default state (round to nearest, every exception masked, no flush-to-zero), and every
// call into the game (host.windows.cpp) holds a GameFloatingPoint, which gives the game's
// own state back for the routine's run. When the handler returns, the game's MXCSR is back
// exactly, sticky flags included.
#pragma once

#include <xmmintrin.h>

#include <cstdint>

namespace tarvesk::host {

inline constexpr uint32_t kPluginMxcsr = 0x1F80;

// While a handler holds a PluginFloatingPoint: the game's MXCSR, kept aside.
struct FloatingPointOwner {
  bool plugin = false;
  uint32_t gameMxcsr = 0;
};
inline FloatingPointOwner floatingPointOwner;

class PluginFloatingPoint {
 public:
  PluginFloatingPoint() : outer_(floatingPointOwner) {
    floatingPointOwner.gameMxcsr = _mm_getcsr();
    floatingPointOwner.plugin = true;
    _mm_setcsr(kPluginMxcsr);
  }
  ~PluginFloatingPoint() {
    _mm_setcsr(floatingPointOwner.gameMxcsr);
    floatingPointOwner = outer_;
  }
  PluginFloatingPoint(const PluginFloatingPoint&) = delete;
  PluginFloatingPoint& operator=(const PluginFloatingPoint&) = delete;

 private:
  // A handler the game calls from inside one of its routines nests inside the outer one.
  FloatingPointOwner outer_;
};

class GameFloatingPoint {
 public:
  GameFloatingPoint() {
    if (!floatingPointOwner.plugin) return;
    entered_ = _mm_getcsr();
    _mm_setcsr(floatingPointOwner.gameMxcsr);
  }
  // A routine that changes the MXCSR has changed the game's state: that is what the handler
  // gives back in the end. The state it was entered in comes back, not always the plug-in's:
  // a hook that the game calls from inside a routine we called (the location name while we
  // compose) enters in the game's state and must leave that routine in it.
  ~GameFloatingPoint() {
    if (!floatingPointOwner.plugin) return;
    floatingPointOwner.gameMxcsr = _mm_getcsr();
    _mm_setcsr(entered_);
  }
  GameFloatingPoint(const GameFloatingPoint&) = delete;
  GameFloatingPoint& operator=(const GameFloatingPoint&) = delete;

 private:
  uint32_t entered_ = 0;
};

}  // namespace tarvesk::host
