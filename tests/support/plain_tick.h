// The tick without its memory, for tests to hold ActivityTick and the composer to: reads the
// game, composes and publishes every time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "activity/compose.h"
#include "activity/readings.h"
#include "host/host_conventions.h"

namespace tarvesk::sim {

// ReadGame with no car name held.
void ReadTheGame(Readings& readings);
// Reads (ReadGame), composes from LocationName and HoldFlag as they stand, and publishes.
void ReadComposePublish();
// The game's tick routine, then ReadComposePublish: ActivityTick without its steady check.
TARVESK_CDECL int32_t PlainTick(float value);

// One publish of a composition: the six slots, state to small image text, empty where the
// publish leaves the slot alone.
using Slots = std::vector<std::optional<std::string>>;
// What the composer gives for these readings, location and hold, publish by publish.
std::vector<Slots> Composed(const Readings& readings, const char* locationName = "",
                            int32_t holdFlag = 0);
// Slots for a table: "-" for a slot left alone.
Slots SlotsOf(std::vector<const char*> texts);

// Readings a test starts from, as the reader leaves them for each scene (all else 0).
Readings RaceReadings(int32_t raceType);
Readings DrivingReadings(const char* carName);
Readings FrontEndReadings(int32_t worldMode);

}  // namespace tarvesk::sim
