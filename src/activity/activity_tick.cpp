// One tick: the game's own routine, then read, check, compose, publish.
#include "activity/activity.h"
#include "activity/compose.h"
#include "activity/location_hooks.h"
#include "activity/readings.h"
#include "activity/tick_reader.h"
#include "host/floating_point.h"
#include "host/host.h"
#include "presence/presence.h"
#include "text/text_blocks.h"
#include "text/text_writer.h"

namespace tarvesk {
namespace {

// What the presence was last composed from: the readings (with their car name, whose copy the
// next read overwrites unless it is this one), what the hooks had captured, and the presence
// cache's epoch.
struct Kept {
  Readings readings;
  alignas(16) TextBuffer carName;
  uint32_t carNameLength;
  uint32_t epoch;
  uint32_t locationUpdates;
  int32_t holdFlag;
};

// This tick's readings and the kept ones, at fixed addresses: a steady tick compares them
// without a frame of its own.
Readings now;
Kept kept;

// Whether composing now would give what was composed last time, so that every publish would
// find its slots holding its texts already. Only while the boot presence has bound the slots
// (a nonzero epoch) and the cache has not been restarted since: before that, or after a
// publish skipped during start-up, the same texts must go out again.
bool Steady(uint32_t epoch, uint32_t locationUpdates, int32_t holdFlag) {
  if (epoch == 0 || epoch != kept.epoch || locationUpdates != kept.locationUpdates ||
      holdFlag != kept.holdFlag) {
    return false;
  }
  // Bytes a tick did not read are 0 in both (the reader zeroes them), so all that follows the
  // event name compares whole. That takes in the car name: the reader hands back the kept copy
  // itself when the game holds its text (host::WorldCarNameUnlessHeld), and the kept readings
  // point at that copy, so the same name is the same pointer.
  const auto* const numbers = reinterpret_cast<const char*>(&now) + sizeof now.eventName;
  const auto* const keptNumbers =
      reinterpret_cast<const char*>(&kept.readings) + sizeof now.eventName;
  if (!SameBlocks(numbers, keptNumbers, sizeof now - sizeof now.eventName)) return false;
  // Only a race shows the event's name. Its buffer is zeroed before the game writes it, so
  // the whole of it compares (fewer steps than finding its end, for a long name).
  return now.scene != TickScene::kRace ||
         SameBlocks(now.eventName, kept.readings.eventName, kTextSize);
}

void Keep(uint32_t epoch, uint32_t locationUpdates, int32_t holdFlag) {
  if (now.carName == nullptr) {
    ZeroBlocks(kept.carName, kTextSize);
    kept.carNameLength = 0;
  } else if (now.carName != kept.carName) {
    CopyBlocks(kept.carName, now.carName, kTextSize);
    kept.carNameLength = static_cast<uint32_t>(SpanUntil(kept.carName, '\0', kTextSize));
    // The readings kept point at the kept copy, as the next read of the same name will.
    now.carName = kept.carName;
  }
  CopyBlocks(&kept.readings, &now, sizeof now);
  kept.epoch = epoch;
  kept.locationUpdates = locationUpdates;
  kept.holdFlag = holdFlag;
}

// Out of line: ActivityTick is flattened for its steady path, which never keeps or composes.
// Keeping here also keeps the steady compares of the readings apart from the copy that
// follows them: inlined together, the compiler loads each block once for both and holds
// what it loaded on the stack through the compares.
[[gnu::noinline]] void KeepComposeAndPublish(uint32_t epoch, uint32_t locationUpdates,
                                             int32_t holdFlag) {
  Keep(epoch, locationUpdates, holdFlag);
  // Composing computes in the default floating-point state, whatever the game set; nothing
  // from here on calls the game, which must never run in that state (floating_point.h).
  const host::PluginFloatingPoint floatingPoint;
  // The hook may give a new name while this tick publishes (another of the game's threads
  // may call it); the copy keeps one name for the whole tick. Taken after the count, so the
  // name is never older than the count kept with it.
  TextBuffer location;
  CopyBlocks(location, LocationName, kTextSize);
  Composition composition;
  ComposePresence(now, {.locationName = location, .holdFlag = kept.holdFlag}, composition);
  for (int at = 0; at < composition.count; ++at) Publish(composition.publishes[at]);
}

}  // namespace

// Flattened: a steady tick runs its reads and comparisons in this one function, without the
// calls' own instructions.
[[gnu::flatten]] TARVESK_CDECL int32_t ActivityTick(float value) {
  // The game's own tick comes first, so everything read below is its state after that tick.
  const int32_t result = host::CallTickRoutine(value);

  // What the hooks captured, taken before anything is read or composed: a change that lands
  // later (inside a call into the game, or while publishing) is newer than what is kept, and
  // the next tick composes it.
  const uint32_t locationUpdates = LocationUpdates;
  const int32_t holdFlag = HoldFlag;

  // Reading and comparing is integer work in the game's own floating-point state (the reader
  // takes the plug-in's for its one float test), so a steady tick never switches it.
  ReadGame(now, {.text = kept.carName, .length = kept.carNameLength});
  const uint32_t epoch = PresenceEpoch();
  if (!Steady(epoch, locationUpdates, holdFlag)) {
    KeepComposeAndPublish(epoch, locationUpdates, holdFlag);
  }
  return result;
}

}  // namespace tarvesk
