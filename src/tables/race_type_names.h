// The game's race type numbers and their display names (the list is host/game_values.h).
#pragma once

#include <cstdint>

#include "host/game_values.h"
#include "tables/lookup_table.h"

namespace tarvesk {

#define TARVESK_RACE_TYPE_ONE(number, enumerator, name) +1
inline constexpr std::size_t kRaceTypeCount = 0 TARVESK_RACE_TYPES(TARVESK_RACE_TYPE_ONE);
#undef TARVESK_RACE_TYPE_ONE

struct RaceTypeNameTable {
  NumberTable<kRaceTypeCount> table;
  bool Contains(int32_t raceType) const { return table.Contains(raceType); }
  const char* Name(int32_t raceType) const { return table.Value(raceType); }
  // The name, or null for a type without one: Contains and Name in one search.
  const char* Find(int32_t raceType) const { return table.Find(raceType); }
};

extern const RaceTypeNameTable RaceTypeNames;

}  // namespace tarvesk
