/*
 * Expands the one race type list twice: into bare numbers, which the build checks, then into the
 * names that those numbers index.
 */
#include "tables/race_type_names.h"

namespace tarvesk {
namespace {

#define TARVESK_RACE_TYPE_NUMBER(number, enumerator, name) number,
constexpr int32_t kNumbers[] = {TARVESK_RACE_TYPES(TARVESK_RACE_TYPE_NUMBER)};
#undef TARVESK_RACE_TYPE_NUMBER

// Numbers 0, 1, 3 would fail at place 2.
constexpr bool NumberedFromZeroWithoutGaps() {
  for (std::size_t at = 0; at < kRaceTypeCount; ++at) {
    if (kNumbers[at] != static_cast<int32_t>(at)) return false;
  }
  return true;
}
static_assert(NumberedFromZeroWithoutGaps(), "a race type's name is found at its number's place");

}  // namespace

#define TARVESK_RACE_TYPE_NAME(number, enumerator, name) Literal(name),
constexpr RaceTypeNameTable RaceTypeNames = {{TARVESK_RACE_TYPES(TARVESK_RACE_TYPE_NAME)}};
#undef TARVESK_RACE_TYPE_NAME

}  // namespace tarvesk
