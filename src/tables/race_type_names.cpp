#include "tables/race_type_names.h"

namespace tarvesk {

constexpr RaceTypeNameTable RaceTypeNames = {SortedTable(NumberTable<15>{{
    {0, "Pursuit End"},
    {1, "Circuit"},
    {2, "Sprint"},
    {3, "Canyon Sprint"},
    {4, "Unknown Type"},
    {5, "Drift"},
    {6, "Canyon Drift"},
    {7, "Checkpoint"},
    {8, "Speedtrap"},
    {9, "Canyon Duel"},
    {10, "Pursuit Tag"},
    {11, "Pursuit Knockout"},
    {12, "Random Encounter"},
    {13, "Pursuit Challenge"},
    {14, "Race Wars"},
}})};

}  // namespace tarvesk
