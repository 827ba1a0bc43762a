// The game's race type numbers and their display names.
#pragma once

#include <cstdint>

#include "tables/lookup_table.h"

namespace tarvesk {

struct RaceTypeNameTable {
  NumberTable<15> table;
  bool Contains(int32_t raceType) const { return table.Contains(raceType); }
  const char* Name(int32_t raceType) const { return table.Value(raceType); }
};

extern const RaceTypeNameTable RaceTypeNames;

}  // namespace tarvesk
