// Police chases: the escape clock in the cooldown, else bounty, heat and cost to the state.
#pragma once

#include <cstdint>

#include "text/text_buffer.h"

namespace tarvesk {

// Composes a chase that is on into the two buffers; gives the details text, which is either
// detailsBuffer or the fixed "Cooldown" (detailsBuffer is then left as it was).
const char* ComposePursuitTexts(TextBuffer& stateBuffer, TextBuffer& detailsBuffer);
// Race type 13: publishes state and details only.
void RacePursuitStatus();
// The world's driving branch, once the game reports a pursuit.
void WorldPursuitStatus(int32_t raceType);

}  // namespace tarvesk
