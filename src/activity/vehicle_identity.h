// The car the player drives, shown as the small image: "car_" + brand key, with its name.
#pragma once

#include <cstdint>

namespace tarvesk {

// The car's name in the world; "" when the game has no name address.
const char* WorldVehicleName();
// The car's name in a race, by the three routes and the one fixed case.
const char* RaceVehicleName(uint32_t raceHandle);
// A car's small image: its key and the text shown with it.
struct CarImage {
  const char* key;
  const char* text;
};
// What the world shows for a car: "car_<brand>" (or "" for a name without a make) with the
// name, the two Latin-1 Murcielago names spelt in plain ASCII.
CarImage WorldCarImage(const char* carName);
void PublishCarImage(const char* key, const char* text);
// The race's car step: publishes the car when its name has a brand, else nothing.
void RaceVehicleStep(uint32_t raceHandle);

// The car step keeps the last name it looked up; this forgets it, so that the next name is
// searched for afresh. For tests, as ForgetShownEvent.
void ForgetLookedUpCar();

}  // namespace tarvesk
