#include "activity/vehicle_identity.h"

#include <cstddef>

#include "activity/same_text.h"
#include "host/tick_reads.h"
#include "presence/presence.h"
#include "tables/car_tables.h"
#include "text/text_buffer.h"
#include "text/text_writer.h"

namespace tarvesk {
namespace {

// The event with this handle always shows this car, whatever the game's car globals hold.
constexpr uint32_t kFixedCarRaceHandle = 0x99C27E3Bu;
constexpr char kFixedCarName[] = "BMW M3 GTR";

// A pointer global holding 0 gives no name address; such a car has no name.
const char* NameOrEmpty(const char* name) { return name != nullptr ? name : ""; }

// |x - handle| in the game's 32-bit arithmetic: the difference wraps, and the one value
// without a positive counterpart (INT32_MIN) stays itself, matching no model.
int32_t ModelKey(int32_t x, uint32_t raceHandle) {
  uint32_t difference = static_cast<uint32_t>(x) - raceHandle;
  if ((difference & 0x80000000u) != 0) difference = 0u - difference;
  return static_cast<int32_t>(difference);
}

// The car changes far less often than the texts around it: the last name looked up is kept
// with its length and answer, and the same name again is compared rather than searched for.
struct LookedUpCar {
  TextBuffer name = {};
  std::size_t length = 0;
  const CarShown* car = nullptr;  // the true answer for the empty name
};

LookedUpCar lastCar;

const CarShown* KnownCar(const char* name) {
  if (name == nullptr) return nullptr;
  // Only a name that fits is kept; a longer one matches no kept length.
  const std::size_t length = SpanUntil(name, '\0', kTextSize);
  if (length == lastCar.length && SameBytes(name, lastCar.name, length)) return lastCar.car;
  const CarShown* const car = FindCar(name);
  if (length < kTextSize) {
    CopyText(lastCar.name, name);
    lastCar.length = length;
    lastCar.car = car;
  }
  return car;
}

}  // namespace

const char* WorldVehicleName() { return NameOrEmpty(reads::WorldCarName()); }

const char* RaceVehicleName(uint32_t raceHandle) {
  int32_t isWorldCar = 0;
  reads::GetRaceCarIsWorldCar(&isWorldCar, raceHandle);
  if (isWorldCar != 0) {
    return raceHandle == kFixedCarRaceHandle ? kFixedCarName : WorldVehicleName();
  }

  int32_t isModel = 0;
  reads::GetRaceCarIsModel(&isModel, raceHandle);
  if (isModel != 0) {
    int32_t x = 0;
    reads::GetRaceCarModel(&x, raceHandle);
    const int32_t key = ModelKey(x, raceHandle);
    const char* const name = CarModelNames.Find(key);
    return name != nullptr ? name : "";
  }

  return NameOrEmpty(reads::RaceCarName());
}

CarImage WorldCarImage(const char* carName) {
  const CarShown* const car = KnownCar(carName);
  if (car == nullptr) return {.key = "", .text = carName};
  return {.key = car->imageKey, .text = car->worldName};
}

// The car is its own publish, so a car that stays the same costs nothing while the race or
// world texts around it change.
void PublishCarImage(const char* key, const char* text) {
  Publish({.smallImageKey = key, .smallImageText = text});
}

void RaceVehicleStep(uint32_t raceHandle) {
  const char* const name = RaceVehicleName(raceHandle);
  // A car without a make keeps whatever small image was shown before.
  const CarShown* const car = KnownCar(name);
  if (car == nullptr) return;
  // A race shows the name as the game spells it.
  PublishCarImage(car->imageKey, name);
}

void ForgetLookedUpCar() { lastCar = LookedUpCar{}; }

}  // namespace tarvesk
