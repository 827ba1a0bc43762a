#include "activity/activity.h"
#include "activity/location_hooks.h"
#include "activity/race_activities.h"
#include "host/floating_point.h"
#include "host/host.h"
#include "host/tick_reads.h"
#include "presence/presence.h"
#include "readouts/text_rules.h"
#include "text/text_blocks.h"

namespace tarvesk {
namespace {

// The game's race-handle routine takes this to mean "the current event".
constexpr int32_t kCurrentRace = -1;

void FetchRaceContext(RaceContext& context) {
  context.raceHandle = 0;
  ZeroBlocks(context.eventName, sizeof context.eventName);
  context.raceType = -1;

  reads::GetRaceHandle(&context.raceHandle, kCurrentRace);
  reads::GetEventName(context.eventName, static_cast<int32_t>(sizeof context.eventName),
                      context.raceHandle);
  reads::GetRaceType(&context.raceType, context.raceHandle);
}

// The races whose state text is a place: the checkpoint race shows its clock there, the
// canyon duel its phase, and the Pursuit Challenge sends no state of its own. The place is
// read in every race all the same.
bool ShowsPlace(int32_t raceType) {
  return raceType != kCheckpoint && raceType != kCanyonDuel && raceType != kPursuitChallenge;
}

void RunRacePath(RaceContext& context, RaceTexts& texts) {
  int32_t gate = -1;
  reads::GetRaceGate(&gate, context.raceHandle);
  // A negative gate: the game has nothing to show for the race now; what was sent stays.
  if (gate < 0) return;

  // Every text is read only up to its end, so an empty one needs only its first byte.
  texts.stateText[0] = '\0';
  texts.detailsText[0] = '\0';

  // 0 when the game has no status object it lets us read (its global holds 0, a value with
  // the top bit set or an address that is not readable): no place, and lap 1 for the laps.
  const uint32_t status = reads::PlayerRaceStatus();
  if (status != 0) {
    const int32_t place = reads::PlayerPlace(status);
    if (ShowsPlace(context.raceType)) PlaceOrdinal(texts.stateText, place);
  }

  ComposeRaceActivity(context, texts, status);
}

// Out of line: ActivityTick is flattened for its steady path, which never composes.
[[gnu::noinline]] void ComposeTick() {
  RaceContext context;
  RaceTexts texts;
  FetchRaceContext(context);

  if (context.raceType > 0) {
    RunRacePath(context, texts);
  } else {
    ComposeWorldActivity(context.raceType);
  }
}

// What else the presence was last composed from. A tick that reads the same answers
// (ReadTick), with nothing else changed since (no hook call, no restart of the presence
// cache), composes the same texts, and every publish of them would find its slots already
// holding them: such a tick stops after reading. Composing twice from the same answers must
// send nothing the second time, which holds once the boot presence has bound the slots
// (PresenceEpoch nonzero).
struct TickMemory {
  uint32_t epoch = 0;
  uint32_t locationUpdates = 0;
  int32_t holdFlag = 0;
};

TickMemory memory;

bool NothingElseChanged(uint32_t epoch) {
  return epoch != 0 && epoch == memory.epoch && LocationUpdates == memory.locationUpdates &&
         HoldFlag == memory.holdFlag;
}

}  // namespace

// Flattened: a steady tick runs its reads and comparisons in this one function, without the
// calls' own instructions.
[[gnu::flatten]] TARVESK_CDECL int32_t ActivityTick(float value) {
  // The game's own tick comes first, so everything read below is its state after that tick.
  const int32_t result = host::CallTickRoutine(value);

  // Reading and comparing is integer work in the game's own floating-point state (ReadTick
  // takes the plug-in's for its one float test), so a steady tick never switches it.
  const bool sameReadings = ReadTick();
  const uint32_t epoch = PresenceEpoch();
  if (sameReadings && NothingElseChanged(epoch)) return result;

  // Composing computes in the default floating-point state, whatever the game set.
  const host::PluginFloatingPoint floatingPoint;
  ServeReadings(true);
  ComposeTick();
  ServeReadings(false);

  KeepReadings();
  memory.epoch = epoch;
  memory.locationUpdates = LocationUpdates;
  memory.holdFlag = HoldFlag;
  return result;
}

TARVESK_CDECL int32_t PlainActivityTick(float value) {
  const int32_t result = host::CallTickRoutine(value);
  const host::PluginFloatingPoint floatingPoint;
  ComposeTick();
  return result;
}

}  // namespace tarvesk
