#include "activity/vehicle_identity.h"

#include <cstring>
#include <string>

#include "host/tick_reads.h"
#include "presence/presence.h"
#include "tables/car_tables.h"
#include "tables/image_keys.h"

namespace tarvesk {
namespace {

// The event with this handle always shows this car, whatever the game's car globals hold.
constexpr uint32_t kFixedCarRaceHandle = 0x99C27E3Bu;
constexpr char kFixedCarName[] = "BMW M3 GTR";

// The game's Latin-1 spellings (0xE9 is é); the world shows them in plain ASCII.
constexpr char kMurcielagoLatin1[] = "Lamborghini Murci\xE9lago";
constexpr char kMurcielagoLp640Latin1[] = "Lamborghini Murci\xE9lago LP640";
constexpr char kMurcielagoAscii[] = "Lamborghini Murcielago";
constexpr char kMurcielagoLp640Ascii[] = "Lamborghini Murcielago LP640";

// A pointer global holding 0 gives no name address; such a car has no name.
const char* NameOrEmpty(const char* name) { return name != nullptr ? name : ""; }

// |x - handle| in the game's 32-bit arithmetic: the difference wraps, and the one value
// without a positive counterpart (INT32_MIN) stays itself, matching no model.
int32_t ModelKey(int32_t x, uint32_t raceHandle) {
  uint32_t difference = static_cast<uint32_t>(x) - raceHandle;
  if ((difference & 0x80000000u) != 0) difference = 0u - difference;
  return static_cast<int32_t>(difference);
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

bool CarImageKey(const char* carName, TextBuffer& keyBuffer) {
  const char* const brand = CarBrandKeys.Find(carName);
  if (brand == nullptr) return false;
  PrintText(keyBuffer, "%s%s", kCarImageKeyPrefix, brand);
  return true;
}

const char* CarDisplayName(const char* carName) {
  // The second spelling is the first one and a suffix: one pass over the part they share.
  constexpr std::size_t kShared = sizeof kMurcielagoLatin1 - 1;
  static_assert(
      std::char_traits<char>::compare(kMurcielagoLatin1, kMurcielagoLp640Latin1, kShared) == 0);
  if (std::strncmp(carName, kMurcielagoLatin1, kShared) != 0) return carName;
  if (carName[kShared] == '\0') return kMurcielagoAscii;
  if (std::strcmp(carName + kShared, kMurcielagoLp640Latin1 + kShared) == 0) {
    return kMurcielagoLp640Ascii;
  }
  return carName;
}

// The car is its own publish, so a car that stays the same costs nothing while the race or
// world texts around it change.
void PublishCarImage(const char* key, const char* text) {
  Publish({.smallImageKey = key, .smallImageText = text});
}

void RaceVehicleStep(uint32_t raceHandle, TextBuffer& keyBuffer) {
  const char* const name = RaceVehicleName(raceHandle);
  // A car without a make keeps whatever small image was shown before.
  if (!CarImageKey(name, keyBuffer)) return;
  // A race shows the name as the game spells it.
  PublishCarImage(keyBuffer, name);
}

}  // namespace tarvesk
