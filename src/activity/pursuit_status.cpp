#include "activity/pursuit_status.h"

#include <cmath>

#include "host/game_values.h"
#include "host/tick_reads.h"
#include "presence/presence.h"
#include "readouts/readouts.h"
#include "readouts/text_rules.h"
#include "tables/image_keys.h"
#include "text/text_writer.h"

namespace tarvesk {
namespace {

// The escape clock only moves away from its reference while the cooldown runs; below this
// the two are taken as equal (float noise).
constexpr float kCooldownThreshold = 0.001f;

constexpr char kPursuitText[] = "Pursuit";
constexpr char kCooldownText[] = "Cooldown";
constexpr char kBustedText[] = "Busted!";
constexpr char kEscapedText[] = "Pursuit Escaped!";

bool Busted() {
  int32_t busted = 0;
  reads::GetBustedFlag(&busted);
  return busted != 0;
}

}  // namespace

const char* ComposePursuitTexts(TextBuffer& stateBuffer, TextBuffer& detailsBuffer) {
  float escapeTimer = 0.0f;
  reads::GetEscapeTimer(&escapeTimer);
  float escapeTimerReference = 0.0f;
  reads::GetEscapeTimerReference(&escapeTimerReference);

  // Kept in single precision, as the game's clocks are. A difference that is not a number
  // fails the test and shows the bounty.
  const float difference = std::fabs(escapeTimerReference - escapeTimer);
  if (difference > kCooldownThreshold) {
    TextWriter state(stateBuffer);
    state.PutLiteral("Time to escape: ");
    FormatRaceClock(state, escapeTimer);
    return kCooldownText;
  }

  TextWriter details(detailsBuffer);
  details.PutLiteral("Bounty: ");
  BountyReadout(details);
  float heatLevel = 0.0f;
  reads::GetHeatLevel(&heatLevel, 0);
  details.PutLiteral(" (Heat ");
  details.PutWhole(FlooredValue(heatLevel));
  details.Put(')');

  TextWriter state(stateBuffer);
  state.PutLiteral("Cost to State: ");
  CostToStateReadout(state);
  state.PutLiteral(" (Cops Disabled: ");
  CopsDisabledReadout(state);
  state.Put(')');
  return detailsBuffer;
}

void RacePursuitStatus() {
  // The race's large image and the car are published by the race itself.
  if (Busted()) {
    Publish({.state = "", .details = kBustedText});
    return;
  }
  TextBuffer stateText;
  TextBuffer detailsText;
  const char* const details = ComposePursuitTexts(stateText, detailsText);
  Publish({.state = stateText, .details = details});
}

void WorldPursuitStatus(int32_t raceType) {
  // Race type 0 is the game's "Pursuit End": the player got away.
  if (raceType == kPursuitEnd) {
    Publish({.state = "",
             .details = kEscapedText,
             .largeImageKey = kWorldPursuitKey,
             .largeImageText = kPursuitText});
    return;
  }
  if (Busted()) {
    Publish({.state = "",
             .details = kBustedText,
             .largeImageKey = kWorldPursuitKey,
             .largeImageText = kPursuitText});
    return;
  }
  TextBuffer stateText;
  TextBuffer detailsText;
  const char* const details = ComposePursuitTexts(stateText, detailsText);
  // Apart from the texts: the clock changes almost every tick, the image almost never, so
  // this second publish nearly always finds nothing to send.
  Publish({.state = stateText, .details = details});
  Publish({.largeImageKey = kWorldPursuitKey, .largeImageText = kPursuitText});
}

}  // namespace tarvesk
