#include "tables/race_type_names.h"

namespace tarvesk {

#define TARVESK_RACE_TYPE_ROW(number, enumerator, name) {number, name},
constexpr RaceTypeNameTable RaceTypeNames = {
    SortedTable(NumberTable<kRaceTypeCount>{{TARVESK_RACE_TYPES(TARVESK_RACE_TYPE_ROW)}})};
#undef TARVESK_RACE_TYPE_ROW

}  // namespace tarvesk
