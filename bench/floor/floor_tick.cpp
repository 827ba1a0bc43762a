// The floor of a tick: the game's own routine, then the reader (src/activity/tick_reader.cpp),
// the same code the plug-in runs, with the same zeroing of its readings: every call into the
// game, in its order, with its presets and arguments, and the decisions that choose them. No
// text is composed, nothing is compared or published. Built as the tick handler of
// tarvesk_floor.asi (FLOOR_TICK_NAME=ActivityTick) to count what any composer must spend per
// tick, and natively as FloorTick, where a test holds its calls to the plug-in's.
#include <cstdint>

#include "activity/readings.h"
#include "activity/tick_reader.h"
#include "host/host.h"
#include "host/host_conventions.h"

#ifndef FLOOR_TICK_NAME
#define FLOOR_TICK_NAME FloorTick
#endif

namespace tarvesk {
namespace {

// At fixed addresses, as the plug-in's are.
Readings readings;
alignas(16) TextBuffer heldCarName;

}  // namespace

// Flattened as the plug-in's handler is, so that the reader is inlined the same way.
[[gnu::flatten]] TARVESK_CDECL int32_t FLOOR_TICK_NAME(float value) {
  const int32_t result = host::CallTickRoutine(value);
  ReadGame(readings, {.text = heldCarName, .length = 0});
  return result;
}

}  // namespace tarvesk
