// The car the player drives, shown as the small image: "car_" + brand key, with its name.
#pragma once

#include <cstdint>

#include "text/text_buffer.h"

namespace tarvesk {

// The car's name in the world; "" when the game has no name address.
const char* WorldVehicleName();
// The car's name in a race, by the three routes and the one fixed case.
const char* RaceVehicleName(uint32_t raceHandle);
// Writes "car_<brand>" and gives true when the name has a brand; else writes nothing.
bool CarImageKey(const char* carName, TextBuffer& keyBuffer);
// The world shows the two Latin-1 Murcielago names in plain ASCII.
const char* CarDisplayName(const char* carName);
void PublishCarImage(const char* key, const char* text);
// The race's car step: publishes the car when its name has a brand, else nothing.
void RaceVehicleStep(uint32_t raceHandle, TextBuffer& keyBuffer);

}  // namespace tarvesk
