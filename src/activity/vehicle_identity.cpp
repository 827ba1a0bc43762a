// The car the player drives, shown as the small image: "car_" + brand key, with its name.
#include "activity/compose.h"
#include "tables/car_tables.h"

namespace tarvesk {
namespace {

constexpr char kFixedCarName[] = "BMW M3 GTR";

// A car global holding no readable name gives no name address; such a car has no name.
const char* NameOrEmpty(const char* name) { return name != nullptr ? name : ""; }

// |x - handle| in the game's 32-bit arithmetic: the difference wraps, and the one value
// without a positive counterpart (INT32_MIN) stays itself, matching no model.
int32_t ModelKey(int32_t x, uint32_t raceHandle) {
  uint32_t difference = static_cast<uint32_t>(x) - raceHandle;
  if ((difference & 0x80000000u) != 0) difference = 0u - difference;
  return static_cast<int32_t>(difference);
}

// The car's name in a race, by the route the reader took.
const char* RaceCarName(const Readings& r) {
  switch (r.carRoute) {
    case CarRoute::kFixedCar:
      return kFixedCarName;
    case CarRoute::kModel: {
      const char* const name = CarModelNames.Find(ModelKey(r.raceCarModel, r.raceHandle));
      return NameOrEmpty(name);
    }
    case CarRoute::kWorldCar:
    case CarRoute::kRaceCar:
      break;
  }
  return NameOrEmpty(r.carName);
}

}  // namespace

CarImage WorldCarImage(const char* carName) {
  const CarShown* const car = FindCar(carName);
  if (car == nullptr) return {.key = "", .text = carName};
  return {.key = car->imageKey, .text = car->worldName};
}

void ComposeRaceCar(const Readings& r, Composition& c) {
  const char* const name = RaceCarName(r);
  // A car without a make keeps whatever small image was shown before.
  const CarShown* const car = FindCar(name);
  if (car == nullptr) return;
  // A race shows the name as the game spells it.
  c.Add({.smallImageKey = car->imageKey, .smallImageText = name});
}

void ComposeWorldCar(const Readings& r, Composition& c) {
  // Published also without a make: the name then shows with an empty small image key.
  const CarImage car = WorldCarImage(NameOrEmpty(r.carName));
  c.Add({.smallImageKey = car.key, .smallImageText = car.text});
}

}  // namespace tarvesk
