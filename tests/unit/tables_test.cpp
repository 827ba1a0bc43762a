/*
 * Checks the lookup tables for cars, race types and tracks from two sides: looking up each row of
 * a table by its own key, and comparing hand-written keys with the result they must give. The row
 * walks catch a row the search cannot reach, while the fixed cases catch wrong contents. The car
 * tests also follow the chain from model number to car name to brand key, so both tables must
 * spell a name byte for byte alike. Misses are pinned too: Value gives an empty text, whereas
 * Find, FindName and FindCar give null.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "tables/car_tables.h"
#include "tables/race_type_names.h"
#include "tables/track_image_tables.h"

namespace tarvesk {
namespace {

// Every row is found through the lookup with its own value, and the stored text itself is
// handed out: this covers the compile-time ordering the binary search depends on.
template <std::size_t N>
void ExpectEveryRowFindsItself(const TextTable<N>& table) {
  for (const TextRow& row : table.rows) {
    // A failed ASSERT returns from this helper only, so the calling test still goes on to its next
    // table.
    ASSERT_NE(row.key, nullptr);
    ASSERT_NE(row.value, nullptr);
    SCOPED_TRACE(row.key);
    EXPECT_TRUE(table.Contains(row.key));
    // On two const char pointers EXPECT_EQ compares addresses, not characters. Two rows with the
    // same key but different values would fail here for at least one of them, since a lookup can
    // give only one value.
    EXPECT_EQ(table.Value(row.key), row.value);
    // A copy of the key, not the stored pointer, must match too.
    const std::string copy = row.key;
    EXPECT_EQ(table.Value(copy.c_str()), row.value);
    // An empty value could not be told from the empty text that Value gives for an absent key.
    EXPECT_GT(std::strlen(row.value), 0u);
  }
}

// Overload for tables keyed by number, chosen by the table's type. An integer key has no address
// to match by mistake, so the second lookup with a copied key is not needed.
template <std::size_t N>
void ExpectEveryRowFindsItself(const NumberTable<N>& table) {
  for (const NumberRow& row : table.rows) {
    ASSERT_NE(row.value, nullptr);
    SCOPED_TRACE(row.key);
    EXPECT_TRUE(table.Contains(row.key));
    EXPECT_EQ(table.Value(row.key), row.value);
  }
}

// Names that sort before, between and after every key, and near misses of real keys.
template <std::size_t N>
void ExpectAbsent(const TextTable<N>& table, const char* key) {
  SCOPED_TRACE(key == nullptr ? "null" : key);
  EXPECT_FALSE(table.Contains(key));
  // EXPECT_STREQ treats null and an empty text as different, so this pins that a miss yields a
  // readable empty string and not a null pointer.
  EXPECT_STREQ(table.Value(key), "");
}

TEST(TablesTest, EveryRowOfEveryTableIsFoundByItsKey) {
  ExpectEveryRowFindsItself(CarBrandKeys);
  ExpectEveryRowFindsItself(CarModelNames);
  // The track tables are wrappers whose rows sit in a member named table; the two car tables above
  // are passed directly.
  ExpectEveryRowFindsItself(CircuitTrackKeys.table);
  ExpectEveryRowFindsItself(SprintTrackKeys.table);
  ExpectEveryRowFindsItself(DriftTrackKeys.table);
  ExpectEveryRowFindsItself(CheckpointTrackKeys.table);
  ExpectEveryRowFindsItself(SpeedtrapTrackKeys.table);
  ExpectEveryRowFindsItself(CanyonTrackKeys.table);
  ExpectEveryRowFindsItself(TagTrackKeys.table);
  ExpectEveryRowFindsItself(KnockoutTrackKeys.table);
}

TEST(TablesTest, AbsentKeysAreReportedAbsentAtEitherEndAndForNearMisses) {
  // The cast is needed because a braced list in a range-for must deduce one element type, and a
  // bare nullptr would not agree with the string literals. "BMW M3 GTR" is a real key, so the last
  // four entries each miss it by a space, a letter or the case.
  for (const char* key : {static_cast<const char*>(nullptr), "", " ", "A", "\x01", "\xFF", "zzz",
                          "BMW M3 GTR ", " BMW M3 GTR", "BMW M3 GT", "bmw m3 gtr"}) {
    ExpectAbsent(CarBrandKeys, key);
  }
  for (const char* key :
       {"", "AAA", "\xFF", "ZZZ", "Main Street", "MAIN STREET ", "MAIN  STREET", "MAIN STREE"}) {
    ExpectAbsent(CircuitTrackKeys.table, key);
  }
  // 0x35B63534 is a real model number, so the values one below and one above it show that the
  // search wants equality and does not settle for the nearest row.
  for (const int32_t key : {INT32_MIN, -1, 0, 1, 0x35B63533, 0x35B63535, INT32_MAX}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(CarModelNames.Contains(key));
    EXPECT_STREQ(CarModelNames.Value(key), "");
  }
  // Types 0 to 14 exist, so -1 and 15 are the first numbers outside at either end.
  for (const int32_t key : {INT32_MIN, -1, 15, 16, INT32_MAX}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(RaceTypeNames.Contains(key));
    EXPECT_EQ(RaceTypeNames.Find(key), nullptr);
    EXPECT_EQ(RaceTypeNames.FindName(key), nullptr);
  }
}

TEST(CarTablesTest, BrandKeysFollowTheGamesExactNames) {
  struct Case {
    const char* name;
    const char* brand;  // null: absent
  };
  // The brand key cannot be worked out from the first word of the name: the SLR McLaren goes to
  // "mclaren" while the SL65 AMG goes to "mercedes", and "Dodge Challenger" and "Dodge Challenger
  // Concept" have different keys although one name begins with the other.
  const Case cases[] = {
      {"Lamborghini Murci\xE9"
       "lago",
       "lamborghini"},
      {"Lamborghini Murci\xE9"
       "lago LP640",
       "lamborghini"},
      {"Lamborghini Murcielago", nullptr},
      {"Lamborghini Murci\xC3\xA9"
       "lago",
       nullptr},  // the same name in UTF-8
      {"Mercedes-Benz SLR McLaren", "mclaren"},
      {"Mercedes-Benz SL65 AMG", "mercedes"},
      {"Dodge Challenger", "dodge_vintage"},
      {"Dodge Challenger Concept", "dodge"},
      {"Dodge Charger R/T", "dodge_vintage"},
      {"Shelby GT500", "shelby_vintage"},
      {"Fire Truck", "firetruck"},
      {"Cop SUV", "police"},
      {"BMW M3 GTR", "bmw"},
      {"bmw m3 gtr", nullptr},
      {"Audi Le Mans quattro", "audi"},
      {"Audi Le Mans Quattro", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One comparison covers both kinds of case: a null brand demands a miss, anything else demands
    // a hit.
    ASSERT_EQ(CarBrandKeys.Contains(c.name), c.brand != nullptr);
    if (c.brand != nullptr) {
      EXPECT_STREQ(CarBrandKeys.Value(c.name), c.brand);
    }
  }
}

// What a car shows sits beside its row: the key of the row's own make and, but for the two
// Latin-1 names, the row's own name.
TEST(CarTablesTest, EveryCarShowsTheImageKeyOfItsOwnMake) {
  for (const TextRow& row : CarBrandKeys.rows) {
    SCOPED_TRACE(row.key);
    const std::string copy = row.key;
    const CarShown* car = FindCar(copy.c_str());
    ASSERT_NE(car, nullptr);
    // Built from the brand value of the same row, so "BMW M3 GTR" with brand "bmw" must show
    // "car_bmw". Changing a brand key therefore means changing the image key with it.
    EXPECT_EQ(std::string(car->imageKey), std::string("car_") + row.value);
    const bool latin1 = std::strchr(row.key, '\xE9') != nullptr;
    // Works in both directions: a name without the \xE9 byte must be shown unchanged, and a name
    // with it must be shown differently. The exact replacement texts are checked after the loop.
    EXPECT_EQ(std::string(car->worldName) == row.key, !latin1) << car->worldName;
  }
  EXPECT_STREQ(FindCar("Lamborghini Murci\xE9lago")->worldName, "Lamborghini Murcielago");
  EXPECT_STREQ(FindCar("Lamborghini Murci\xE9lago LP640")->worldName,
               "Lamborghini Murcielago LP640");
  // "LP64" is a real name cut by one character, so a match on a mere prefix would be caught.
  for (const char* absent : {static_cast<const char*>(nullptr), "", "Lamborghini Murcielago",
                             "Lamborghini Murci\xE9lago LP64", "Zonda"}) {
    EXPECT_EQ(FindCar(absent), nullptr) << (absent != nullptr ? absent : "null");
  }
}

TEST(CarTablesTest, EveryModelNameHasABrandAndFourNamesServeTwoModels) {
  std::map<std::string, int> modelsPerName;
  for (const NumberRow& row : CarModelNames.rows) {
    SCOPED_TRACE(row.value);
    // A model name missing from the brand table would leave that model without a brand key.
    EXPECT_TRUE(CarBrandKeys.Contains(row.value));
    ++modelsPerName[row.value];
  }
  std::map<std::string, int> shared;
  for (const auto& [name, count] : modelsPerName) {
    // Only names used more than once are kept, so comparing the whole map also fails on a fifth
    // shared name or on a third model under one name. For instance 0x67407C77 and 0x1AA3382B both
    // count towards "Chevrolet Corvette Z06", giving 2.
    if (count > 1) shared[name] = count;
  }
  const std::map<std::string, int> expected = {{"Chevrolet Corvette Z06", 2},
                                               {"Dodge Challenger Concept", 2},
                                               {"Mitsubishi Lancer", 2},
                                               {"Shelby GT500", 2}};
  EXPECT_EQ(shared, expected);

  struct Case {
    int32_t model;
    const char* name;
    const char* brand;
  };
  const Case cases[] = {
      {0x35B63534,
       "Lamborghini Murci\xE9"
       "lago",
       "lamborghini"},
      {0x67407C77, "Chevrolet Corvette Z06", "chevrolet"},
      {0x1AA3382B, "Chevrolet Corvette Z06", "chevrolet"},
      {0x0EA8653A, "Renault Clio V6", "renault"},
      {0x08B26441, "Toyota Supra", "toyota"},
      {0x780568E2, "Jaguar XK", "jaguar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    ASSERT_TRUE(CarModelNames.Contains(c.model));
    EXPECT_STREQ(CarModelNames.Value(c.model), c.name);
    // Feeds the result of one table into the other: 0x0EA8653A gives "Renault Clio V6", which
    // gives "renault".
    EXPECT_STREQ(CarBrandKeys.Value(CarModelNames.Value(c.model)), c.brand);
  }
}

// Each number of the game's list finds its own name, with the name's own length.
TEST(RaceTypeNamesTest, EveryTypeOfTheGamesListFindsItsName) {
// Turns each entry of the list macro into a number and name pair and drops the enumerator, so a
// type added to that list is checked here without an edit.
#define TARVESK_RACE_TYPE_ROW(number, enumerator, name) {number, name},
  const struct {
    int32_t number;
    const char* name;
  } types[] = {TARVESK_RACE_TYPES(TARVESK_RACE_TYPE_ROW)};
#undef TARVESK_RACE_TYPE_ROW
  for (const auto& type : types) {
    SCOPED_TRACE(type.name);
    const Literal* name = RaceTypeNames.FindName(type.number);
    ASSERT_NE(name, nullptr);
    // The string is built from the stored length, and the strlen check below then shows that the
    // terminator comes exactly there.
    EXPECT_EQ(std::string(name->text, name->length), type.name);
    EXPECT_EQ(name->length, std::strlen(name->text));
    EXPECT_STREQ(RaceTypeNames.Find(type.number), type.name);
    EXPECT_STREQ(RaceTypeNames.Name(type.number), type.name);
  }
}

TEST(RaceTypeNamesTest, HoldsTypesZeroToFourteen) {
  for (int32_t type = 0; type <= 14; ++type) {
    EXPECT_TRUE(RaceTypeNames.Contains(type)) << type;
    EXPECT_STREQ(RaceTypeNames.Find(type), RaceTypeNames.Name(type)) << type;
  }
  EXPECT_STREQ(RaceTypeNames.Name(0), "Pursuit End");
  // Type 4 is a row of its own whose text happens to be "Unknown Type"; it is not the answer for
  // an absent number, for which Find gives null.
  EXPECT_STREQ(RaceTypeNames.Name(4), "Unknown Type");
  EXPECT_STREQ(RaceTypeNames.Name(9), "Canyon Duel");
  EXPECT_STREQ(RaceTypeNames.Name(14), "Race Wars");
}

TEST(TrackImageTablesTest, OneNameGivesEachFamilyItsOwnMap) {
  struct Case {
    const char* table;
    // Plain function pointers let tables of different types share one array of cases; a lambda
    // without captures converts to one.
    bool (*contains)(const char*);
    const char* (*imageKey)(const char*);
    const char* name;
    const char* key;  // null: absent
  };
// Expands to the first three initializers of a Case, so it depends on the order of the fields
// table, contains and imageKey. The stringized name labels the trace.
#define TRACK_TABLE(t) \
#t, [](const char* n) { return t.Contains(n); }, [](const char* n) { return t.ImageKey(n); }
  // Families may share a key or differ: "KNIFE'S EDGE" has one map for drift and canyon but
  // another for sprint, and "DOWNTOWN" differs between tag and knockout.
  const Case cases[] = {
      {TRACK_TABLE(SprintTrackKeys), "KNIFE'S EDGE", "map_sp_knifes_edge"},
      {TRACK_TABLE(DriftTrackKeys), "KNIFE'S EDGE", "map_cn_dt_knifes_edge"},
      {TRACK_TABLE(CanyonTrackKeys), "KNIFE'S EDGE", "map_cn_dt_knifes_edge"},
      {TRACK_TABLE(CircuitTrackKeys), "KNIFE'S EDGE", nullptr},
      {TRACK_TABLE(SprintTrackKeys), "DESPERATION RIDGE", "map_sp_desperation_ridge"},
      {TRACK_TABLE(DriftTrackKeys), "DESPERATION RIDGE", "map_dt_desperation_ridge"},
      {TRACK_TABLE(CanyonTrackKeys), "DESPERATION RIDGE", "map_cn_desperation_ridge"},
      {TRACK_TABLE(SprintTrackKeys), "DEADFALL JUNCTION", "map_cn_dt_sp_deadfall_junction"},
      {TRACK_TABLE(DriftTrackKeys), "DEADFALL JUNCTION", "map_cn_dt_sp_deadfall_junction"},
      {TRACK_TABLE(CanyonTrackKeys), "DEADFALL JUNCTION", "map_cn_dt_sp_deadfall_junction"},
      // The game's own misspellings are the keys; the correct spelling is another track.
      {TRACK_TABLE(DriftTrackKeys), "DEVIL'S CREAK PASS", "map_dt_devils_creak_pass"},
      {TRACK_TABLE(DriftTrackKeys), "DEVIL'S CREEK PASS", nullptr},
      {TRACK_TABLE(SprintTrackKeys), "DEVIL'S CREEK PASS", "map_sp_devils_creek_pass"},
      {TRACK_TABLE(CanyonTrackKeys), "DEVIL'S CREEK PASS", "map_cn_devils_creek_pass"},
      {TRACK_TABLE(SprintTrackKeys), "LOFTHY HEIGHTS DOWNHILL", "map_sp_lofthy_heights_downhill"},
      {TRACK_TABLE(SprintTrackKeys), "LOFTY HEIGHTS DOWNHILL", nullptr},
      {TRACK_TABLE(DriftTrackKeys), "LOFTY HEIGHTS DOWNHILL", "map_dt_lofty_heights_downhill"},
      {TRACK_TABLE(CircuitTrackKeys), "MAIN STREET", "map_cc_main_street"},
      {TRACK_TABLE(CircuitTrackKeys), "Main Street", nullptr},
      {TRACK_TABLE(CircuitTrackKeys), "MAIN STREET ", nullptr},
      {TRACK_TABLE(DriftTrackKeys), "MAIN STREET", nullptr},
      {TRACK_TABLE(DriftTrackKeys), "MAIN STREET DRIFT", "map_dt_main_street_drift"},
      {TRACK_TABLE(CheckpointTrackKeys), "TROY", "map_cp_troy"},
      {TRACK_TABLE(SpeedtrapTrackKeys), "PARK DRIVE", "map_st_park_drive"},
      {TRACK_TABLE(SpeedtrapTrackKeys), "PARK DRIVE DRIFT", nullptr},
      {TRACK_TABLE(TagTrackKeys), "DOWNTOWN", "map_pt_downtown"},
      {TRACK_TABLE(KnockoutTrackKeys), "DOWNTOWN", "map_pt_downtown_silverton"},
      {TRACK_TABLE(KnockoutTrackKeys), "SILVERTON", "map_pt_downtown_silverton"},
      {TRACK_TABLE(KnockoutTrackKeys), "SAN JUAN", "map_pk_san_juan"},
      {TRACK_TABLE(TagTrackKeys), "SAN  JUAN", nullptr},
  };
#undef TRACK_TABLE
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.table << " " << c.name);
    ASSERT_EQ(c.contains(c.name), c.key != nullptr);
    if (c.key != nullptr) {
      EXPECT_STREQ(c.imageKey(c.name), c.key);
    }
  }
  // Both texts end at their first byte. The second has a real circuit name behind the terminator,
  // which the lookup must not reach.
  for (const char* empty : {"", "\0MAIN STREET"}) EXPECT_FALSE(CircuitTrackKeys.Contains(empty));
}

}  // namespace
}  // namespace tarvesk
