// The game owns the floating-point state: it may run with SSE exceptions unmasked, another
// rounding mode or flush-to-zero, and its x87 unit at 24-bit precision with exceptions
// unmasked. The plug-in's texts must not depend on any of that, nothing of ours may fault
// under it, and the game must find its state as it left it.
//
// So the plug-in has no x87 code at all (tests/e2e/check_no_x87.py checks the DLL; only
// LibraryFloatingPoint saves and loads the x87 control word), and a handler that computes in
// float holds a PluginFloatingPoint for that work: the SSE unit then runs in its default state
// (round to nearest, every exception masked, no flush-to-zero), and when the guard ends the
// thread's MXCSR is back exactly as it came in, sticky flags included. The MXCSR is kept in
// the guard itself, on the handler's stack, so each of the game's threads gets its own back.
//
// A game call never runs while the plug-in's state is held: the tick's reader makes every
// call into the game in the game's own state and takes the plug-in's only around its float
// test, and the composer and the publisher, which hold it, call no game routine. A game call
// inside the guard would run the game's code in our MXCSR, and a change it made to the
// game's state would be undone when the guard ends.
//
// A call into discord-rpc.dll holds a LibraryFloatingPoint: whatever the library does to the
// x87 control word or the MXCSR, the caller has its own back when it returns.
#pragma once

#include <xmmintrin.h>

#include <cstdint>

namespace tarvesk::host {

inline constexpr uint32_t kPluginMxcsr = 0x1F80;

class PluginFloatingPoint {
 public:
  PluginFloatingPoint() : callerMxcsr_(_mm_getcsr()) { _mm_setcsr(kPluginMxcsr); }
  ~PluginFloatingPoint() { _mm_setcsr(callerMxcsr_); }
  PluginFloatingPoint(const PluginFloatingPoint&) = delete;
  PluginFloatingPoint& operator=(const PluginFloatingPoint&) = delete;

 private:
  uint32_t callerMxcsr_;
};

// Around a call into discord-rpc.dll. Builds that other mods ship may leave the x87 control
// word or the MXCSR changed (another precision, exceptions unmasked): the plug-in then goes on
// computing in its own state, and the game's x87 control word, which the plug-in never
// changes itself, is the game's again before the handler returns.
class LibraryFloatingPoint {
 public:
  LibraryFloatingPoint() : mxcsr_(_mm_getcsr()) {
    asm volatile("fnstcw %0" : "=m"(x87Control_) : : "memory");
  }
  ~LibraryFloatingPoint() {
    asm volatile("fldcw %0" : : "m"(x87Control_) : "memory");
    _mm_setcsr(mxcsr_);
  }
  LibraryFloatingPoint(const LibraryFloatingPoint&) = delete;
  LibraryFloatingPoint& operator=(const LibraryFloatingPoint&) = delete;

 private:
  uint32_t mxcsr_;
  uint16_t x87Control_ = 0;
};

}  // namespace tarvesk::host
