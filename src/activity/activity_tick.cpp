#include <cstring>

#include "activity/activity.h"
#include "activity/race_activities.h"
#include "host/floating_point.h"
#include "host/host.h"
#include "readouts/text_rules.h"

namespace tarvesk {
namespace {

// The game's race-handle routine takes this to mean "the current event".
constexpr int32_t kCurrentRace = -1;

void FetchRaceContext(RaceContext& context) {
  context.raceHandle = 0;
  std::memset(context.eventName, 0, sizeof context.eventName);
  context.raceType = -1;

  host::GetRaceHandle(&context.raceHandle, kCurrentRace);
  host::GetEventName(context.eventName, static_cast<int32_t>(sizeof context.eventName),
                     context.raceHandle);
  host::GetRaceType(&context.raceType, context.raceHandle);
}

void RunRacePath(RaceContext& context, RaceTexts& texts) {
  int32_t gate = -1;
  host::GetRaceGate(&gate, context.raceHandle);
  // A negative gate: the game has nothing to show for the race now; what was sent stays.
  if (gate < 0) return;

  std::memset(texts.stateText, 0, sizeof texts.stateText);
  std::memset(texts.detailsText, 0, sizeof texts.detailsText);
  std::memset(texts.carImageKeyText, 0, sizeof texts.carImageKeyText);

  // 0 when the game has no status object it lets us read (its global holds 0, a value with
  // the top bit set or an address that is not readable): no place, and lap 1 for the laps.
  const uint32_t status = host::PlayerRaceStatus();
  if (status != 0) PlaceOrdinal(texts.stateText, host::PlayerPlace(status));

  ComposeRaceActivity(context, texts, status);
}

}  // namespace

TARVESK_CDECL int32_t ActivityTick(float value) {
  // The game's own tick comes first, so everything read below is its state after that tick.
  const int32_t result = host::CallTickRoutine(value);
  // Everything below computes in the default floating-point state, whatever the game set;
  // the game's routines still run in the game's own, and get it back when this returns.
  const host::PluginFloatingPoint floatingPoint;

  RaceContext context;
  RaceTexts texts;
  texts.raceImageKey = "";
  FetchRaceContext(context);

  if (context.raceType > 0) {
    RunRacePath(context, texts);
  } else {
    ComposeWorldActivity(context.raceType);
  }
  return result;
}

}  // namespace tarvesk
