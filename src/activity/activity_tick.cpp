#include <cstring>

#include "activity/activity.h"
#include "activity/race_activities.h"
#include "host/host.h"
#include "readouts/text_rules.h"

namespace tarvesk {
namespace {

// The game's race-handle routine takes this to mean "the current event".
constexpr int32_t kCurrentRace = -1;

void FetchRaceContext(RaceContext& context) {
  context.RaceHandle = 0;
  std::memset(context.EventName, 0, sizeof context.EventName);
  context.RaceType = -1;

  host::GetRaceHandle(&context.RaceHandle, kCurrentRace);
  host::GetEventName(context.EventName, static_cast<int32_t>(sizeof context.EventName),
                     context.RaceHandle);
  host::GetRaceType(&context.RaceType, context.RaceHandle);
}

void RunRacePath(RaceContext& context, RaceTexts& texts) {
  int32_t gate = -1;
  host::GetRaceGate(&gate, context.RaceHandle);
  // A negative gate: the game has nothing to show for the race now; what was sent stays.
  if (gate < 0) return;

  std::memset(texts.StateText, 0, sizeof texts.StateText);
  std::memset(texts.DetailsText, 0, sizeof texts.DetailsText);
  std::memset(texts.CarImageKeyText, 0, sizeof texts.CarImageKeyText);

  // The global holds the status object's address; a value with its top bit set is taken as
  // no object, like 0, for the place.
  const uint32_t status = host::PlayerRaceStatus();
  if (static_cast<int32_t>(status) > 0) PlaceOrdinal(texts.StateText, host::PlayerPlace(status));

  ComposeRaceActivity(context, texts, status);
}

}  // namespace

TARVESK_CDECL int32_t ActivityTick(float value) {
  // The game's own tick comes first, so everything read below is its state after that tick.
  const int32_t result = host::CallTickRoutine(value);

  RaceContext context;
  RaceTexts texts;
  texts.RaceImageKey = "";
  FetchRaceContext(context);

  if (context.RaceType > 0) {
    RunRacePath(context, texts);
  } else {
    ComposeWorldActivity(context.RaceType);
  }
  return result;
}

}  // namespace tarvesk
