// Car display name -> brand key of the make's image, and model key -> car display name.
#pragma once

#include <cstddef>

#include "tables/lookup_table.h"

namespace tarvesk {

extern const TextTable<57> CarBrandKeys;
extern const NumberTable<45> CarModelNames;

// Discord's limit for an asset key, and its NUL.
inline constexpr std::size_t kCarImageKeySize = 33;

// What the presence shows for a car of CarBrandKeys. Put together while compiling, so a tick
// that knows the car only points at its texts.
struct CarShown {
  // "car_" and the brand key.
  char imageKey[kCarImageKeySize];
  // The name the world shows: the game's own, but the two Latin-1 Murcielago names in ASCII.
  const char* worldName;
};

// The car of that exact name, or null for a name without a make (or a null name): one search
// of CarBrandKeys.
const CarShown* FindCar(const char* name);

}  // namespace tarvesk
