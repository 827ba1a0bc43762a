/*
 * Runs the whole activity tick against a simulated game and a recording Discord, and checks what a
 * race puts on show. A test fills the host state through Race, adds the readings its case needs,
 * calls ActivityTick, and then looks at the recorded updates, the shown presence slots or the list
 * of game routines asked. Recorded updates pile up across ticks until fake::ResetDiscord, so an
 * expected count covers the ticks since the last reset. An ordinary race sends its car first and
 * then one publish of its own, while race type 13 sends chase texts, car and image as three
 * separate publishes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "activity/activity.h"
#include "booted_session.h"
#include "fake_discord.h"
#include "presence/presence.h"
#include "sim_host.h"

namespace tarvesk {
namespace {

using fake::RecordedPresence;

// The handle and the status object differ from each other and from zero, so the argument checks
// can tell which of the three values a game routine was given.
constexpr uint32_t kHandle = 0x00012345u;
constexpr uint32_t kStatusObject = 0x00A00000u;

// SetUp runs once per test, not once per table row. The tests that count updates row by row
// therefore start a new session inside their own loops.
class RaceActivitiesTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::StartBootedSession(); }

  // A race that passes the gate, placed 2nd, with a car that has no make (so the car step
  // publishes nothing unless a case gives one).
  static void Race(int32_t raceType, const char* eventName) {
    // Race writes only these fields. Any other reading keeps what an earlier step left in the
    // host, so tests that need the rest unwritten call sim::ResetHost before it.
    sim::HostState& host = sim::Host();
    host.raceHandle = kHandle;
    host.raceType = raceType;
    host.raceGate = 0;
    host.eventName = eventName;
    // The place is shown only with a status object: with zero here, as in the circuit row without
    // one, the state text comes out empty although playerPlace is 2.
    host.playerRaceStatus = kStatusObject;
    host.playerPlace = 2;
  }

  // Returns a copy of the log, so a vector taken before a tick does not grow with it. Tests fetch
  // it again after each tick they want to see.
  static std::vector<RecordedPresence> Updates() { return fake::Log().updates; }
};

struct RaceCase {
  const char* name;
  int32_t raceType;
  const char* eventName;
  // Runs after Race has filled the host, so it can override the shared values as well as add
  // readings.
  std::function<void(sim::HostState&)> setUp;
  const char* state;
  // The details expected while the race is still running; the test later expects "Race Finished!"
  // in their place.
  const char* details;
  const char* largeImageKey;
  const char* largeImageText;
};

// Stands in for rows without extra readings. The test calls setUp without checking it, and calling
// an empty std::function would throw.
void Nothing(sim::HostState&) {}

// One row per reading a race type can show; the place is 2nd unless the case changes it.
const RaceCase kRaceCases[] = {
    {"circuit on a known track", 1, "STEYNE AQUEDUCT",
     [](sim::HostState& h) {
       // The lap shown is the completed laps plus one: 1 completed gives the 2nd lap, and since 2
       // is not the lap count of 3, it is not the final one.
       h.playerLapsCompleted = 1;
       h.lapCount = 3;
     },
     "2nd Place", "Circuit (2nd Lap)", "map_cc_rw_steyne_aqueduct", "Steyne Aqueduct"},
    {"circuit on its last lap, unknown track", 1, "NOWHERE ROAD",
     [](sim::HostState& h) {
       // 2 completed laps plus one equals the lap count of 3, which turns the ordinal into "Final
       // Lap".
       h.playerLapsCompleted = 2;
       h.lapCount = 3;
     },
     "2nd Place", "Circuit (Final Lap)", "race_circuit", "Nowhere Road"},
    {"circuit without a status object counts lap 1", 1, "BEACHFRONT",
     [](sim::HostState& h) {
       // Without a status object the 5 completed laps below must not be used. The row still shows
       // lap 1, and the state is empty because the place is missing too.
       h.playerRaceStatus = 0;
       h.playerLapsCompleted = 5;
       h.lapCount = 3;
     },
     "", "Circuit (1st Lap)", "map_cc_beachfront", "Beachfront"},
    {"circuit whose lap count is unwritten", 1, "BEACHFRONT",
     [](sim::HostState& h) { h.playerLapsCompleted = 10; }, "2nd Place", "Circuit (11th Lap)",
     "map_cc_beachfront", "Beachfront"},
    {"race wars on a circuit track", 14, "KEMPTON DOCKS",
     [](sim::HostState& h) {
       // A one-lap race is on its final lap from the start: 0 completed plus one equals 1, so the
       // text never says "1st Lap" here.
       h.playerLapsCompleted = 0;
       h.lapCount = 1;
     },
     "2nd Place", "Race Wars (Final Lap)", "map_br_cc_kempton_docks", "Kempton Docks"},
    {"race wars on an unknown track", 14, "NOWHERE ROAD", [](sim::HostState& h) { h.lapCount = 4; },
     "2nd Place", "Race Wars (1st Lap)", "race_racewars", "Nowhere Road"},
    {"sprint", 2, "DESPERATION RIDGE", [](sim::HostState& h) { h.completion = 57.5f; }, "2nd Place",
     "Sprint (Completion: 58%)", "map_sp_desperation_ridge", "Desperation Ridge"},
    {"canyon sprint uses the sprint table", 3, "DESPERATION RIDGE", Nothing, "2nd Place",
     "Canyon Sprint (Completion: 0%)", "map_sp_desperation_ridge", "Desperation Ridge"},
    {"canyon sprint on an unknown track", 3, "NOWHERE ROAD", Nothing, "2nd Place",
     "Canyon Sprint (Completion: 0%)", "race_sprint", "Nowhere Road"},
    {"drift", 5, "DESPERATION RIDGE", [](sim::HostState& h) { h.driftScore = 1234567; },
     "2nd Place", "Drift (1,234,567 pts)", "map_dt_desperation_ridge", "Desperation Ridge"},
    {"canyon drift with a negative score", 6, "NOWHERE ROAD",
     [](sim::HostState& h) { h.driftScore = -1234; }, "2nd Place", "Canyon Drift (-1234 pts)",
     "race_drift", "Nowhere Road"},
    {"checkpoint shows the clock in place of the place", 7, "ESKURI PLAZA",
     [](sim::HostState& h) {
       // The counter is shown as it is and the lap count plus one, so 3 and 7 give "3 : 8". When
       // neither is written the same rule gives "0 : 1", as the next row expects.
       h.checkpointCounter = 3;
       h.lapCount = 7;
       h.timeLeft = 61.5f;
     },
     "Time Left: 1:01.50", "Checkpoint (3 : 8)", "map_cp_eskuri_plaza", "Eskuri Plaza"},
    {"checkpoint whose routines write nothing", 7, "NOWHERE ROAD", Nothing, "Time Left: 0.00",
     "Checkpoint (0 : 1)", "race_checkpoint", "Nowhere Road"},
    {"speedtrap", 8, "ESKURI WAY",
     [](sim::HostState& h) {
       // The speed is rounded, with the half going up: 88.5 becomes 89, while the 88.4 of the
       // metric row becomes 88.
       h.speed = 88.5f;
       h.units = 2;
     },
     "2nd Place", "Speedtrap (89 MPH)", "map_st_eskuri_way", "Eskuri Way"},
    {"speedtrap on an unknown track, metric", 8, "NOWHERE ROAD",
     [](sim::HostState& h) {
       h.speed = 88.4f;
       h.units = 1;
     },
     "2nd Place", "Speedtrap (88 KM/H)", "race_speedtrap", "Nowhere Road"},
    {"canyon duel, leading", 9, "DESPERATION RIDGE",
     [](sim::HostState& h) {
       // A phase other than 0 means leading. The points and the distance round separately, 999.5
       // to 1,000 and 12.5 to 13, and the distance stays positive, so the phase text is shown.
       h.duelPhase = 1;
       h.duelPoints = 999.5f;
       h.duelDistance = 12.5f;
       h.units = 1;
     },
     "Leading Phase (Distance: 13 meters)", "Canyon Duel (1,000 pts)", "map_cn_desperation_ridge",
     "Desperation Ridge"},
    {"canyon duel, following, a gap that rounds to zero", 9, "NOWHERE ROAD",
     [](sim::HostState& h) {
       h.duelPhase = 0;
       // -0.3 rounds to negative zero, which is printed as "-0" but does not compare below zero,
       // so the duel is not taken as passed.
       h.duelDistance = -0.3f;
     },
     "Following Phase (Distance: -0 feet)", "Canyon Duel (0 pts)", "race_canyon", "Nowhere Road"},
    {"canyon duel, leader passed", 9, "NOWHERE ROAD",
     [](sim::HostState& h) {
       // Any nonzero phase counts as leading, a negative one too. The distance rounds to -13,
       // below zero, so the state becomes "Passed!" and no distance is shown.
       h.duelPhase = -7;
       h.duelDistance = -12.6f;
     },
     "Passed!", "Canyon Duel (0 pts)", "race_canyon", "Nowhere Road"},
    {"canyon duel, opponent passed", 9, "NOWHERE ROAD",
     [](sim::HostState& h) {
       // The same negative distance with phase 0 reads the other way round, as "Opponent Passed!".
       // The points still appear in the details.
       h.duelPhase = 0;
       h.duelDistance = -12.6f;
       h.duelPoints = 2500.0f;
     },
     "Opponent Passed!", "Canyon Duel (2,500 pts)", "race_canyon", "Nowhere Road"},
    {"canyon duel whose routines write nothing", 9, "", Nothing,
     "Following Phase (Distance: 0 feet)", "Canyon Duel (0 pts)", "race_canyon", ""},
    {"pursuit tag on a known region", 10, "FORTUNA", Nothing, "2nd Place", "", "map_pt_fortuna",
     ""},
    {"pursuit tag elsewhere", 10, "NOWHERE ROAD", Nothing, "2nd Place", "", "race_pursuit_tag", ""},
    {"pursuit knockout on a known region", 11, "FORTUNA", Nothing, "2nd Place", "",
     "map_pk_fortuna", ""},
    {"pursuit knockout elsewhere", 11, "STEYNE AQUEDUCT", Nothing, "2nd Place", "",
     "race_pursuit_knockout", ""},
    {"random encounter looks nothing up", 12, "FORTUNA", Nothing, "2nd Place", "",
     "race_random_encounter", ""},
    {"unknown type", 4, "STEYNE AQUEDUCT", Nothing, "2nd Place", "", "", "Steyne Aqueduct"},
    {"a race type the tables do not know", 15, "X-RAY ROAD 66", Nothing, "2nd Place", "", "",
     "X-ray Road 66"},
    {"the game's placeholder name is not shown", 1, "DEFAULT STRING",
     [](sim::HostState& h) { h.lapCount = 2; }, "2nd Place", "Circuit (1st Lap)", "race_circuit",
     ""},
    {"a name that only begins like the placeholder is shown", 1, "DEFAULT STRINGS",
     [](sim::HostState& h) { h.lapCount = 2; }, "2nd Place", "Circuit (1st Lap)", "race_circuit",
     "Default Strings"},
    {"a name the placeholder begins with is shown", 1, "DEFAULT STRIN",
     [](sim::HostState& h) { h.lapCount = 2; }, "2nd Place", "Circuit (1st Lap)", "race_circuit",
     "Default Strin"},
    {"a name already in display form is looked up as it stands", 1, "Steyne Aqueduct", Nothing,
     "2nd Place", "Circuit (1st Lap)", "race_circuit", "Steyne Aqueduct"},
};

// Takes each row through three ticks: the first publish, an unchanged tick that must stay silent,
// and a finished race that may change the details alone.
TEST_F(RaceActivitiesTest, EachRaceTypeShowsItsReadingImageAndName) {
  for (const RaceCase& c : kRaceCases) {
    SCOPED_TRACE(c.name);
    // Cache, session and host are all renewed so that no slot or reading of the previous row hides
    // or adds an update. The Discord log is cleared after the session start, so that the counts
    // below begin with the tick.
    ResetPresenceCache();
    StartDiscordSession();
    fake::ResetDiscord();
    sim::ResetHost();
    Race(c.raceType, c.eventName);
    c.setUp(sim::Host());

    ActivityTick(1.0f);
    auto updates = Updates();
    // Exactly one update, because the car has no make and its step publishes nothing.
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].state, c.state);
    EXPECT_EQ(updates[0].details, c.details);
    EXPECT_EQ(updates[0].largeImageKey, c.largeImageKey);
    EXPECT_EQ(updates[0].largeImageText, c.largeImageText);
    // The race's own publish leaves the car's slots alone.
    EXPECT_EQ(updates[0].smallImageKey, "");
    EXPECT_EQ(updates[0].smallImageText, "");

    // The same game state on the next tick sends nothing.
    ActivityTick(1.0f);
    EXPECT_EQ(Updates().size(), 1u);

    // A finished race says so in the details and keeps the rest of its row.
    sim::Host().raceFinished = 1;
    ActivityTick(1.0f);
    updates = Updates();
    // The log was not cleared, so the second entry is the one sent for the finished flag, and the
    // silent tick in between added none.
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[1].details, "Race Finished!");
    // The finished flag leaves the state as it was, be it a place, a duel phase or the checkpoint
    // clock.
    EXPECT_EQ(updates[1].state, c.state);
    EXPECT_EQ(updates[1].largeImageKey, c.largeImageKey);
    EXPECT_EQ(updates[1].largeImageText, c.largeImageText);
  }
}

// Race after race in one session: each event's map and name follow from its own type and raw
// name, whichever event came before (the same name under another type, a name that differs only
// late, the same event again after others).
TEST_F(RaceActivitiesTest, EachEventShowsItsOwnMapAndNameWhateverCameBefore) {
  const struct {
    int32_t raceType;
    const char* eventName;
    const char* largeImageKey;
    const char* largeImageText;
  } events[] = {
      {1, "SUTHERDEN BELL TOWER", "map_cc_rw_sutherden_bell_tower", "Sutherden Bell Tower"},
      {1, "SUTHERDEN BELL TOWERS", "race_circuit", "Sutherden Bell Towers"},
      {1, "SUTHERDEN BELL TOWER", "map_cc_rw_sutherden_bell_tower", "Sutherden Bell Tower"},
      {1, "NOWHERE ROAD", "race_circuit", "Nowhere Road"},
      {14, "NOWHERE ROAD", "race_racewars", "Nowhere Road"},
      {10, "FORTUNA", "map_pt_fortuna", ""},
      {1, "FORTUNA", "race_circuit", "Fortuna"},
      {12, "FORTUNA", "race_random_encounter", ""},
      {2, "DEFAULT STRING", "race_sprint", ""},
      {2, "DEFAULT STRINGS", "race_sprint", "Default Strings"},
      {1, "SUTHERDEN BELL TOWER", "map_cc_rw_sutherden_bell_tower", "Sutherden Bell Tower"},
  };
  // Nothing is reset between events, on purpose: anything remembered from the event before is
  // still there when the next one begins. "SUTHERDEN BELL TOWERS", for example, differs from the
  // known track before it only in its last letter, yet must get the plain circuit image.
  for (const auto& e : events) {
    SCOPED_TRACE(std::to_string(e.raceType) + " " + e.eventName);
    Race(e.raceType, e.eventName);
    // The first tick of the event, then one where only the place moves.
    for (const int32_t place : {2, 3}) {
      // On the second pass the event is unchanged and only the place moves from 2 to 3, so the map
      // and the name must hold beyond an event's first tick.
      sim::Host().playerPlace = place;
      ActivityTick(1.0f);
      const PresenceCache& presence = CurrentPresenceCache();
      EXPECT_STREQ(presence.current[kStateSlot], place == 2 ? "2nd Place" : "3rd Place");
      EXPECT_STREQ(presence.current[kLargeImageKeySlot], e.largeImageKey);
      EXPECT_STREQ(presence.current[kLargeImageTextSlot], e.largeImageText);
    }
  }
}

// The order within a duel is fixed: phase, points with the phase, distance and its units.
TEST_F(RaceActivitiesTest, CanyonDuelAsksTheGameInItsOrderWithThePhase) {
  Race(9, "NOWHERE ROAD");
  // A phase of 5 is neither 0 nor the 3 that the distance routine gets, so finding it among the
  // arguments of GetDuelPoints shows that the phase just read was passed on.
  sim::Host().duelPhase = 5;
  ActivityTick(1.0f);
  std::vector<std::string> duelCalls;
  for (const std::string& routine : sim::CalledRoutines()) {
    // rfind with position 0 matches only at the start of the name, so this keeps the GetDuel
    // routines. The two routines named in full complete the order; all other calls of the tick are
    // left out.
    if (routine.rfind("GetDuel", 0) == 0 || routine == "GetUnits" || routine == "GetRaceFinished") {
      duelCalls.push_back(routine);
    }
  }
  EXPECT_EQ(duelCalls, (std::vector<std::string>{"GetDuelPhase", "GetDuelPoints", "GetDuelDistance",
                                                 "GetUnits", "GetRaceFinished"}));
  EXPECT_EQ(sim::CallsTo("GetDuelPhase").at(0).args[0], kHandle);
  EXPECT_EQ(sim::CallsTo("GetDuelPoints").at(0).args[0], 0);
  EXPECT_EQ(sim::CallsTo("GetDuelPoints").at(0).args[1], 5);
  EXPECT_EQ(sim::CallsTo("GetDuelDistance").at(0).args[0], 3);
}

// The lap count is asked with the race handle and the completed laps with the status object, while
// the checkpoint counter, time left, finished flag and drift score get a constant 0.
TEST_F(RaceActivitiesTest, RaceReadingsGetTheHandleOrTheConstantZero) {
  Race(7, "NOWHERE ROAD");
  ActivityTick(1.0f);
  EXPECT_EQ(sim::CallsTo("GetCheckpointCounter").at(0).args[0], 0);
  EXPECT_EQ(sim::CallsTo("GetLapCount").at(0).args[0], kHandle);
  EXPECT_EQ(sim::CallsTo("GetTimeLeft").at(0).args[0], 0);
  EXPECT_EQ(sim::CallsTo("GetRaceFinished").at(0).args[0], 0);

  sim::ResetHost();
  Race(1, "NOWHERE ROAD");
  ActivityTick(1.0f);
  EXPECT_EQ(sim::CallsTo("PlayerLapsCompleted").at(0).args[0], kStatusObject);
  EXPECT_EQ(sim::CallsTo("GetLapCount").at(0).args[0], kHandle);

  sim::ResetHost();
  Race(5, "NOWHERE ROAD");
  ActivityTick(1.0f);
  EXPECT_EQ(sim::CallsTo("GetDriftScore").at(0).args[0], 0);
}

// The car goes out on its own first, then the race; the race leaves the car's slots alone.
TEST_F(RaceActivitiesTest, CarIsPublishedBeforeTheRaceAndOnlyChangesAreSent) {
  // The host car needs a make for this test, since a car without one publishes nothing and the
  // order could not be seen.
  Race(2, "NOWHERE ROAD");
  sim::Host().raceCarIsWorldCar = 1;
  sim::Host().worldCarName = "Mazda RX-8";
  sim::Host().completion = 10.0f;
  ActivityTick(1.0f);
  auto updates = Updates();
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0].smallImageKey, "car_mazda");
  EXPECT_EQ(updates[0].smallImageText, "Mazda RX-8");
  // The car goes out while the race's texts are still unpublished, so this update carries the
  // details that were shown at boot.
  EXPECT_EQ(updates[0].details, "Booting up...");
  EXPECT_EQ(updates[1].details, "Sprint (Completion: 10%)");
  // An update carries the whole presence, so the race's update repeats the car that was set just
  // before it.
  EXPECT_EQ(updates[1].smallImageText, "Mazda RX-8");
  fake::ResetDiscord();

  // Only the car changes: one update, from the car step.
  sim::Host().worldCarName = "Mazda RX-7";
  ActivityTick(1.0f);
  updates = Updates();
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].smallImageText, "Mazda RX-7");
  EXPECT_EQ(updates[0].details, "Sprint (Completion: 10%)");
  fake::ResetDiscord();

  // Only the race changes: one update, from the race.
  sim::Host().completion = 11.0f;
  ActivityTick(1.0f);
  updates = Updates();
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].details, "Sprint (Completion: 11%)");
  EXPECT_EQ(updates[0].smallImageText, "Mazda RX-7");
  fake::ResetDiscord();

  // A car without a make keeps the small image that was shown.
  sim::Host().worldCarName = "Prototype X";
  ActivityTick(1.0f);
  EXPECT_TRUE(Updates().empty());
  EXPECT_STREQ(CurrentPresenceCache().current[kSmallImageTextSlot], "Mazda RX-7");
}

// The escape clocks and the busted flag stay unwritten, which makes the chase read as the bounty
// state. The finished flag and the lap count are set to show that they leave these texts alone.
TEST_F(RaceActivitiesTest, PursuitChallengePublishesChaseThenCarThenImage) {
  Race(13, "DESPERATION RIDGE");
  sim::HostState& host = sim::Host();
  host.raceCarIsWorldCar = 1;
  host.worldCarName = "Dodge Charger SRT8";
  host.bounty = 1500.0f;
  host.heatLevel = 3.9f;
  host.costToState = 2500.0f;
  host.copsDisabled = 4;
  host.raceFinished = 1;
  host.lapCount = 2;
  ActivityTick(1.0f);

  const auto updates = Updates();
  ASSERT_EQ(updates.size(), 3u);
  EXPECT_EQ(updates[0].state, "Cost to State: 2,500 (Cops Disabled: 4)");
  EXPECT_EQ(updates[0].details, "Bounty: 1,500 (Heat 3)");
  // Still the image from boot: the chase sends its texts without touching the large image, which
  // follows only in the third update.
  EXPECT_EQ(updates[0].largeImageKey, "game_logo");
  EXPECT_EQ(updates[0].smallImageKey, "");
  EXPECT_EQ(updates[1].smallImageKey, "car_dodge");
  EXPECT_EQ(updates[1].smallImageText, "Dodge Charger SRT8");
  EXPECT_EQ(updates[1].largeImageKey, "game_logo");
  // Neither the place nor "Race Finished!" reaches a pursuit challenge.
  EXPECT_EQ(updates[2].state, "Cost to State: 2,500 (Cops Disabled: 4)");
  EXPECT_EQ(updates[2].details, "Bounty: 1,500 (Heat 3)");
  EXPECT_EQ(updates[2].largeImageKey, "world_pursuit");
  EXPECT_EQ(updates[2].largeImageText, "Desperation Ridge (Pursuit Challenge)");
  EXPECT_EQ(updates[2].smallImageText, "Dodge Charger SRT8");

  // The finished flag is still asked, after the car.
  const std::vector<std::string> routines = sim::CalledRoutines();
  const auto car = std::find(routines.begin(), routines.end(), "GetRaceCarIsWorldCar");
  const auto finished = std::find(routines.begin(), routines.end(), "GetRaceFinished");
  // This must hold before the iterators are compared. The comparison then also fails if the car
  // was never asked, because its iterator would be the end.
  ASSERT_NE(finished, routines.end());
  EXPECT_LT(car, finished);
  // The race type alone makes this a chase, so the game is not asked whether a pursuit is present.
  EXPECT_EQ(std::find(routines.begin(), routines.end(), "GetPursuitPresent"), routines.end());

  fake::ResetDiscord();
  ActivityTick(1.0f);
  EXPECT_TRUE(Updates().empty());
}

// The image text is the name in display form followed by the 20 bytes of " (Pursuit Challenge)",
// cut at 127 bytes in all. A name of 120 bytes leaves 7, which is " (Pursu"; a name of 127 leaves
// none.
TEST_F(RaceActivitiesTest, PursuitChallengeNames) {
  const std::string longName(120, 'A');
  const struct {
    const char* name;
    std::string eventName;
    std::string largeImageText;
  } cases[] = {
      {"empty name keeps the leading space", "", " (Pursuit Challenge)"},
      {"placeholder name", "DEFAULT STRING", " (Pursuit Challenge)"},
      {"long name cuts the suffix at 127 bytes", longName, "A" + std::string(119, 'a') + " (Pursu"},
      {"a name of 127 bytes leaves no room for the suffix", std::string(127, 'B'),
       "B" + std::string(126, 'b')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetPresenceCache();
    StartDiscordSession();
    fake::ResetDiscord();
    sim::ResetHost();
    Race(13, "");
    sim::Host().eventName = c.eventName;
    // The busted flag gives fixed chase texts, so the rows differ only in the image text.
    sim::Host().bustedFlag = 1;
    ActivityTick(1.0f);
    const auto updates = Updates();
    // Two updates and not three, since no car with a make is set: the chase texts, then the image.
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].state, "");
    EXPECT_EQ(updates[0].details, "Busted!");
    EXPECT_EQ(updates[1].largeImageKey, "world_pursuit");
    EXPECT_EQ(updates[1].largeImageText, c.largeImageText);
    EXPECT_EQ(updates[1].details, "Busted!");
  }
}

}  // namespace
}  // namespace tarvesk
