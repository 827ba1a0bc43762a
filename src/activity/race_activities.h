// The race path of the tick: what the game says about the current event, and the texts a race
// shows for its type, its track and its car.
#pragma once

#include <cstdint>

#include "text/text_buffer.h"

namespace tarvesk {

// Fetched anew at the start of every tick.
struct RaceContext {
  // Opaque to us: only handed back to the game, compared and used in the car's model key.
  uint32_t raceHandle;
  // The raw track name, in capitals as the game writes it, until the race path rewrites it
  // for display.
  TextBuffer eventName;
  int32_t raceType;
};

// The race path's work texts for one tick.
struct RaceTexts {
  TextBuffer stateText;
  TextBuffer detailsText;
};

// Continues a tick that passed the race gate, with the place already in StateText:
// composes the race type's texts, runs the car step and publishes. playerRaceStatus is what
// host::PlayerRaceStatus gave the tick: a readable object's address, or 0 for none.
void ComposeRaceActivity(RaceContext& context, RaceTexts& texts, uint32_t playerRaceStatus);

// The race path keeps the last event it showed; this forgets it, so that the next event is
// looked up and rewritten afresh. For tests that compare a session against one composed
// without that memory.
void ForgetShownEvent();

}  // namespace tarvesk
