// The game's race type numbers and their display names (the list is host/game_values.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/game_values.h"
#include "text/text_writer.h"

namespace tarvesk {

#define TARVESK_RACE_TYPE_ONE(number, enumerator, name) +1
inline constexpr std::size_t kRaceTypeCount = 0 TARVESK_RACE_TYPES(TARVESK_RACE_TYPE_ONE);
#undef TARVESK_RACE_TYPE_ONE

// The numbers run from 0 without a gap, so each name stands at its number's place: finding one
// is a bounds check, and the name comes with its length for the tick that writes it.
struct RaceTypeNameTable {
  Literal names[kRaceTypeCount];

  // The name, or null for a number without one.
  const Literal* FindName(int32_t raceType) const {
    if (raceType < 0 || raceType >= static_cast<int32_t>(kRaceTypeCount)) return nullptr;
    return &names[raceType];
  }
  bool Contains(int32_t raceType) const { return FindName(raceType) != nullptr; }
  // The name, or "" for a number without one.
  const char* Name(int32_t raceType) const {
    const Literal* const name = FindName(raceType);
    return name != nullptr ? name->text : "";
  }
  // The name, or null for a number without one.
  const char* Find(int32_t raceType) const {
    const Literal* const name = FindName(raceType);
    return name != nullptr ? name->text : nullptr;
  }
};

extern const RaceTypeNameTable RaceTypeNames;

}  // namespace tarvesk
