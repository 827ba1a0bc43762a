// The composer as a table: readings (as the reader leaves them), location and hold in; the
// publishes out, in order, slot by slot. No simulated game: nothing here calls the game.
#include "activity/compose.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/game_values.h"
#include "plain_tick.h"

namespace tarvesk {
namespace {

using sim::Slots;
using sim::SlotsOf;

// "-" leaves a slot alone.
const Slots kBmw = SlotsOf({"-", "-", "-", "-", "car_bmw", "BMW M3 GTR"});

// Puts each publish on a line of its own for failure output. A slot left alone prints as a bare
// dash and a published empty text as two quotes, so the two can't be confused.
std::string Describe(const std::vector<Slots>& publishes) {
  std::string text;
  for (const Slots& slots : publishes) {
    for (const auto& slot : slots) text += slot ? "\"" + *slot + "\" " : "- ";
    text += "\n";
  }
  return text;
}

// The readings come from a function, so each row builds its own only when the loop reaches it,
// inside that row's trace.
struct Case {
  const char* name;
  std::function<Readings()> readings;
  std::vector<Slots> publishes;
};

// A race placed 2nd on a known track in the world car, BMW M3 GTR, the rest as given.
Readings Race(
    int32_t raceType, const char* eventName,
    const std::function<void(Readings&)>& set = [](Readings&) {}) {
  // Starts from the shared race readings and runs `set` last, so a row can override any default
  // given here.
  Readings r = sim::RaceReadings(raceType);
  std::strcpy(r.eventName, eventName);
  // Any place text depends on this being nonzero: the row that clears it expects an empty state
  // although playerPlace is still 2.
  r.playerRaceStatus = 0x00A00000u;
  r.playerPlace = 2;
  r.carRoute = CarRoute::kWorldCar;
  r.carName = "BMW M3 GTR";
  set(r);
  return r;
}

// The last two slots stay untouched, so a race publish never overwrites the car set by the publish
// before it.
Slots RaceSlots(const char* state, const char* details, const char* key, const char* text) {
  return SlotsOf({state, details, key, text, "-", "-"});
}

// Each row expects the car first and the race second. An unknown track falls back to the image of
// its race type, while its name is still shown in title case.
TEST(ComposeTest, RacesShowTheirTypesReadingImageAndName) {
  const Case cases[] = {
      {"circuit, 2nd lap of 3",
       [] {
         return Race(kCircuit, "BEACHFRONT", [](Readings& r) {
           // The lap shown is the one being driven, completed laps plus one: 1 completed gives the
           // 2nd.
           r.playerLapsCompleted = 1;
           r.lapCount = 3;
         });
       },
       {kBmw, RaceSlots("2nd Place", "Circuit (2nd Lap)", "map_cc_beachfront", "Beachfront")}},
      {"race wars on its last lap, unknown track",
       [] {
         return Race(kRaceWars, "NOWHERE ROAD", [](Readings& r) {
           // 2 completed plus one equals lapCount 3, which turns the number into "Final Lap".
           r.playerLapsCompleted = 2;
           r.lapCount = 3;
         });
       },
       {kBmw, RaceSlots("2nd Place", "Race Wars (Final Lap)", "race_racewars", "Nowhere Road")}},
      {"no status object: no place, lap 1",
       [] {
         return Race(kCircuit, "BEACHFRONT", [](Readings& r) {
           r.playerRaceStatus = 0;
           r.lapCount = 3;
         });
       },
       {kBmw, RaceSlots("", "Circuit (1st Lap)", "map_cc_beachfront", "Beachfront")}},
      {"canyon sprint uses the sprint table",
       [] {
         // Race completion is rounded, 57.5 to 58, unlike the front end's percentages, which are
         // cut.
         return Race(kCanyonSprint, "DESPERATION RIDGE", [](Readings& r) { r.completion = 57.5f; });
       },
       {kBmw, RaceSlots("2nd Place", "Canyon Sprint (Completion: 58%)", "map_sp_desperation_ridge",
                        "Desperation Ridge")}},
      {"drift with a negative score",
       [] { return Race(kDrift, "NOWHERE ROAD", [](Readings& r) { r.driftScore = -1234; }); },
       {kBmw, RaceSlots("2nd Place", "Drift (-1234 pts)", "race_drift", "Nowhere Road")}},
      {"checkpoint: the clock in place of the place",
       [] {
         return Race(kCheckpoint, "NOWHERE ROAD", [](Readings& r) {
           // The second number shown is lapCount plus one, so 3 and 7 give "3 : 8"; 61.5 seconds
           // become 1:01.50.
           r.checkpointCounter = 3;
           r.lapCount = 7;
           r.timeLeft = 61.5f;
         });
       },
       {kBmw,
        RaceSlots("Time Left: 1:01.50", "Checkpoint (3 : 8)", "race_checkpoint", "Nowhere Road")}},
      {"speedtrap, imperial",
       [] {
         return Race(kSpeedtrap, "NOWHERE ROAD", [](Readings& r) {
           // The half goes up to 89; rounding halves to even would give 88.
           r.speed = 88.5f;
           r.units = 2;
         });
       },
       {kBmw, RaceSlots("2nd Place", "Speedtrap (89 MPH)", "race_speedtrap", "Nowhere Road")}},
      {"canyon duel, leading, metric",
       [] {
         return Race(kCanyonDuel, "NOWHERE ROAD", [](Readings& r) {
           r.duelPhase = 1;
           // 999.5 rounds up to 1000 and so also gains its thousands separator.
           r.duelPoints = 999.5f;
           r.duelDistance = 12.5f;
           r.units = 1;
         });
       },
       {kBmw, RaceSlots("Leading Phase (Distance: 13 meters)", "Canyon Duel (1,000 pts)",
                        "race_canyon", "Nowhere Road")}},
      {"canyon duel, the follower got past",
       [] {
         // A negative distance replaces the phase and distance text altogether; the number itself
         // isn't shown.
         return Race(kCanyonDuel, "NOWHERE ROAD", [](Readings& r) { r.duelDistance = -12.6f; });
       },
       {kBmw, RaceSlots("Opponent Passed!", "Canyon Duel (0 pts)", "race_canyon", "Nowhere Road")}},
      {"police event: no name, its own image",
       [] { return Race(kRandomEncounter, "BEACHFRONT"); },
       {kBmw, RaceSlots("2nd Place", "", "race_random_encounter", "")}},
      {"finished",
       [] { return Race(kPursuitTag, "NOWHERE ROAD", [](Readings& r) { r.raceFinished = 7; }); },
       {kBmw, RaceSlots("2nd Place", "Race Finished!", "race_pursuit_tag", "")}},
      {"a type without texts of its own, and the placeholder name",
       [] { return Race(15, "DEFAULT STRING"); },
       {kBmw, RaceSlots("2nd Place", "", "", "")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Slots> got = sim::Composed(c.readings());
    // Compares the whole list, so a missing, extra or reordered publish fails as well as a wrong
    // text.
    EXPECT_EQ(got, c.publishes) << Describe(got);
  }
}

TEST(ComposeTest, TheRaceCarComesByTheReadersRoute) {
  const struct {
    const char* name;
    CarRoute route;
    const char* carName;
    int32_t model;  // x of the model key, from the handle 0x1234
    std::vector<Slots> cars;
  } cases[] = {
      {"the world car, in the game's spelling",
       CarRoute::kWorldCar,
       "Lamborghini Murci\xE9lago",
       0,
       {SlotsOf({"-", "-", "-", "-", "car_lamborghini", "Lamborghini Murci\xE9lago"})}},
      {"the fixed car, whatever name is read", CarRoute::kFixedCar, "Ford GT", 0, {kBmw}},
      {"by model, above the handle", CarRoute::kModel, nullptr, 0x1234 + 0x10EA9EF8, {kBmw}},
      {"by model, below it", CarRoute::kModel, nullptr, 0x1234 - 0x10EA9EF8, {kBmw}},
      {"a model the table lacks: nothing", CarRoute::kModel, nullptr, 0x1234 + 5, {}},
      {"the race car's own",
       CarRoute::kRaceCar,
       "Cop SUV",
       0,
       {SlotsOf({"-", "-", "-", "-", "car_police", "Cop SUV"})}},
      {"a name without a make: nothing", CarRoute::kRaceCar, "Prototype X", 0, {}},
      {"no name at all: nothing", CarRoute::kRaceCar, nullptr, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Type 4 brings no details or image here, so the race publish is the same for every route and
    // only the car differs.
    Readings r = Race(4, "NOWHERE ROAD");
    r.carRoute = c.route;
    r.carName = c.carName;
    // The car is found by the difference between model and handle, and the same distance to either
    // side gives the same car.
    r.raceCarModel = c.model;
    std::vector<Slots> expected = c.cars;
    // The race publish is expected even when no car is found; the car slots then get no publish at
    // all, not an empty one.
    expected.push_back(RaceSlots("2nd Place", "", "", "Nowhere Road"));
    EXPECT_EQ(sim::Composed(r), expected);
  }
}

TEST(ComposeTest, TheWorldShowsFreeRoamUnlessHeldAndAlwaysTheCar) {
  const Slots freeRoam =
      SlotsOf({"Ocean View", "Currently Exploring", "world_freeroam", "Free Roam", "-", "-"});
  // The accented letter is expected as a plain "e" here, while the race route above keeps the
  // game's byte.
  Readings r = sim::DrivingReadings("Lamborghini Murci\xE9lago LP640");
  const Slots car =
      SlotsOf({"-", "-", "-", "-", "car_lamborghini", "Lamborghini Murcielago LP640"});
  EXPECT_EQ(sim::Composed(r, "Ocean View", 0), (std::vector<Slots>{freeRoam, car}));
  // A nonzero hold drops only the free roam publish; the car still goes out.
  EXPECT_EQ(sim::Composed(r, "Ocean View", 1), (std::vector<Slots>{car}));
  r.carName = "Prototype X";
  // Index 1 is the car, after free roam. Unlike in a race, a name without a known make is still
  // published, with an empty key that clears the old image.
  EXPECT_EQ(sim::Composed(r, "", 0)[1], SlotsOf({"-", "-", "-", "-", "", "Prototype X"}));
  r.carName = nullptr;
  EXPECT_EQ(sim::Composed(r, "", 0)[1], SlotsOf({"-", "-", "-", "-", "", ""}));
}

// One publish fills all six slots, and the empty car slots clear whatever car was shown before.
TEST(ComposeTest, TheFrontEndIsOnePublishByModeAndNothingWithoutOne) {
  const struct {
    int32_t mode;
    Slots shown;
  } cases[] = {
      {9,
       SlotsOf({"Cash: 1,250", "Career Completion: 45%", "world_safehouse", "Safehouse", "", ""})},
      {7, SlotsOf({"Cash: 1,250", "", "world_carlot", "Car Lot", "", ""})},
      {8, SlotsOf({"Challenge Series Completion: 37%", "Game Completion: 0%", "game_logo",
                   "Main Menu", "", ""})},
      {10,
       SlotsOf({"", "Choosing a starter car...", "game_logo", "Need for Speed: Carbon", "", ""})},
      {11, SlotsOf({"", "", "game_logo", "Need for Speed: Carbon", "", ""})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Readings r = sim::FrontEndReadings(c.mode);
    r.cash = 1250;
    // A fraction, scaled by 100 and cut: 45.6 shows as 45%.
    r.careerCompletion = 0.456f;
    // Already a percentage, and cut too: 37.9 shows as 37%.
    r.challengeSeriesCompletion = 37.9f;
    EXPECT_EQ(sim::Composed(r), std::vector<Slots>{c.shown});
  }
  for (const TickScene quiet :
       {TickScene::kPlayerUnnamed, TickScene::kNoFrontEnd, TickScene::kRaceHeldBack}) {
    // Mode 8 publishes in the table above, so the scene alone must account for the silence.
    Readings r = sim::FrontEndReadings(8);
    r.scene = quiet;
    EXPECT_TRUE(sim::Composed(r).empty());
  }
}

}  // namespace
}  // namespace tarvesk
