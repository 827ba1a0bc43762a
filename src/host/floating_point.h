// The game owns the floating-point state: it may run with SSE exceptions unmasked, another
// rounding mode or flush-to-zero, and its x87 unit at 24-bit precision with exceptions
// unmasked. The plug-in's texts must not depend on any of that, nothing of ours may fault
// under it, and the game must find its state as it left it.
//
// So the plug-in has no x87 code at all (tests/e2e/check_no_x87.py checks the DLL; only
// LibraryFloatingPoint saves and loads the x87 control word), and a handler that computes
// holds a PluginFloatingPoint for its work: the SSE unit then runs in its default state (round
// to nearest, every exception masked, no flush-to-zero), and every call into the game
// (host.windows.cpp) holds a GameFloatingPoint, which gives the game's own state back for the
// routine's run. When the handler returns, the game's MXCSR is back exactly, sticky flags
// included. A call into discord-rpc.dll holds a LibraryFloatingPoint: whatever the library
// does to the x87 control word or the MXCSR, the caller has its own back when it returns.
//
// The game's state is kept in the handler's own frame, and each thread knows only its own
// (thread_slot.*.h): the game may call a hooked routine on any of its threads, each with a
// state of its own, while another thread is inside a handler.
#pragma once

#include <xmmintrin.h>

#include <atomic>
#include <cstdint>

#ifdef _WIN32
#include "host/thread_slot.windows.h"
#else
#include "host/thread_slot.posix.h"
#endif

namespace tarvesk::host {

inline constexpr uint32_t kPluginMxcsr = 0x1F80;

// How many handlers, on every thread together, compute in the plug-in's state. While none
// does, a call into the game has nothing to switch and need not look up its thread's slot: a
// steady tick calls the game in the game's own state throughout. A thread's own handlers are
// counted before it looks, so it never misses its own; another thread's only make it look.
inline std::atomic<uint32_t> pluginFloatingPointHolders{0};

inline void* ThreadPluginFloatingPoint() {
  if (pluginFloatingPointHolders.load(std::memory_order_relaxed) == 0) return nullptr;
  return ThreadFloatingPoint();
}

class PluginFloatingPoint {
 public:
  PluginFloatingPoint() : outer_(static_cast<PluginFloatingPoint*>(ThreadPluginFloatingPoint())) {
    pluginFloatingPointHolders.fetch_add(1, std::memory_order_relaxed);
    gameMxcsr_ = _mm_getcsr();
    SetThreadFloatingPoint(this);
    _mm_setcsr(kPluginMxcsr);
  }
  ~PluginFloatingPoint() {
    _mm_setcsr(gameMxcsr_);
    SetThreadFloatingPoint(outer_);
    pluginFloatingPointHolders.fetch_sub(1, std::memory_order_relaxed);
  }
  PluginFloatingPoint(const PluginFloatingPoint&) = delete;
  PluginFloatingPoint& operator=(const PluginFloatingPoint&) = delete;

  // The calling thread's MXCSR as the game set it.
  uint32_t& gameMxcsr() { return gameMxcsr_; }

 private:
  uint32_t gameMxcsr_ = 0;
  // A handler the game calls from inside one of its routines nests inside the outer one.
  PluginFloatingPoint* outer_;
};

class GameFloatingPoint {
 public:
  GameFloatingPoint() : plugin_(static_cast<PluginFloatingPoint*>(ThreadPluginFloatingPoint())) {
    if (plugin_ == nullptr) return;
    entered_ = _mm_getcsr();
    _mm_setcsr(plugin_->gameMxcsr());
  }
  // A routine that changes the state has changed the game's state: that is what the handler
  // gives back in the end. The MXCSR it was entered with comes back, not always the plug-in's:
  // a hook that the game calls from inside a routine we called (the location name while we
  // compose) enters in the game's state and must leave that routine in it.
  ~GameFloatingPoint() {
    if (plugin_ == nullptr) return;
    plugin_->gameMxcsr() = _mm_getcsr();
    _mm_setcsr(entered_);
  }
  GameFloatingPoint(const GameFloatingPoint&) = delete;
  GameFloatingPoint& operator=(const GameFloatingPoint&) = delete;

 private:
  // The PluginFloatingPoint this thread is in, or null in the game's own state.
  PluginFloatingPoint* plugin_;
  uint32_t entered_ = 0;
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
