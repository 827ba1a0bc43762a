#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "activity/activity.h"
#include "activity/location_hooks.h"
#include "booted_session.h"
#include "fake_discord.h"
#include "presence/presence.h"
#include "sim_host.h"

namespace tarvesk {
namespace {

constexpr uint32_t kHandle = 0xDEADBEEFu;

class ActivityTickTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::StartBootedSession(); }

  // A race the game lets us show: open gate, a status object, no car and no track of note.
  static void OpenRace(int32_t raceType) {
    sim::HostState& host = sim::Host();
    host.raceHandle = kHandle;
    host.raceType = raceType;
    host.raceGate = 0;
    host.eventName = "NOWHERE ROAD";
    host.playerRaceStatus = 0x00A00000u;
    host.playerPlace = 3;
  }

  static bool Called(const char* routine) { return !sim::CallsTo(routine).empty(); }
};

// Every path hands the float through, calls the game's routine once and before anything
// else, and returns its result unchanged.
TEST_F(ActivityTickTest, GameRoutineRunsFirstAndOnceAndItsResultComesBackOnEveryPath) {
  struct Path {
    const char* name;
    std::function<void(sim::HostState&)> setUp;
  };
  const Path paths[] = {
      {"world, race type unwritten", [](sim::HostState&) {}},
      {"world, race type 0", [](sim::HostState& host) { host.raceType = 0; }},
      {"race, gate unwritten",
       [](sim::HostState& host) {
         OpenRace(1);
         host.raceGate.reset();
       }},
      {"race, gate open", [](sim::HostState&) { OpenRace(1); }},
      {"race type 13", [](sim::HostState&) { OpenRace(13); }},
  };
  const int32_t results[] = {0, -1, 0x7FFFFFFF, std::numeric_limits<int32_t>::min(), 42};
  int index = 0;
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    sim::ResetHost();
    path.setUp(sim::Host());
    sim::Host().tickResult = results[index];
    const float value = 0.016f * static_cast<float>(index + 1);
    EXPECT_EQ(ActivityTick(value), results[index]);
    EXPECT_EQ(sim::Host().lastTickValue, value);
    const std::vector<std::string> routines = sim::CalledRoutines();
    ASSERT_FALSE(routines.empty());
    EXPECT_EQ(routines.front(), "CallTickRoutine");
    EXPECT_EQ(std::count(routines.begin(), routines.end(), "CallTickRoutine"), 1);
    ++index;
  }
}

TEST_F(ActivityTickTest, ContextIsFetchedInOrderWithTheHandleTheGameWrote) {
  OpenRace(4);
  ActivityTick(1.0f);
  const std::vector<std::string> routines = sim::CalledRoutines();
  ASSERT_GE(routines.size(), 5u);
  EXPECT_EQ(routines[1], "GetRaceHandle");
  EXPECT_EQ(routines[2], "GetEventName");
  EXPECT_EQ(routines[3], "GetRaceType");
  EXPECT_EQ(routines[4], "GetRaceGate");

  const auto& calls = sim::Host().calls;
  EXPECT_EQ(calls[1].args[0], -1);
  EXPECT_EQ(calls[2].args[0], 128);
  EXPECT_EQ(calls[2].args[1], kHandle);
  EXPECT_EQ(calls[3].args[0], kHandle);
  EXPECT_EQ(calls[4].args[0], kHandle);
}

TEST_F(ActivityTickTest, UnwrittenHandleIsPassedOnAsZero) {
  sim::Host().raceType = 4;
  sim::Host().raceGate = 0;
  ActivityTick(1.0f);
  EXPECT_EQ(sim::CallsTo("GetEventName").at(0).args[1], 0);
  EXPECT_EQ(sim::CallsTo("GetRaceType").at(0).args[0], 0);
  EXPECT_EQ(sim::CallsTo("GetRaceGate").at(0).args[0], 0);
}

TEST_F(ActivityTickTest, PositiveRaceTypesTakeTheRacePathAndTheRestTheWorldPath) {
  const struct {
    std::optional<int32_t> raceType;
    bool race;
  } cases[] = {
      {std::nullopt, false},
      {0, false},
      {-1, false},
      {std::numeric_limits<int32_t>::min(), false},
      {1, true},
      {14, true},
      {15, true},
      {std::numeric_limits<int32_t>::max(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raceType ? std::to_string(*c.raceType) : "unwritten");
    sim::ResetHost();
    OpenRace(0);
    sim::Host().raceType = c.raceType;
    ActivityTick(1.0f);
    EXPECT_EQ(Called("GetRaceGate"), c.race);
    // The world path always asks whether the player is driving; the race path never does.
    EXPECT_EQ(Called("InWorld"), !c.race);
  }
}

// A negative gate: nothing composed, nothing sent, what was shown stays.
TEST_F(ActivityTickTest, ClosedGateEndsTheTickWithoutPublishing) {
  OpenRace(1);
  ActivityTick(1.0f);
  ASSERT_EQ(fake::UpdateCount(), 1u);
  fake::ResetDiscord();

  const std::optional<int32_t> closedGates[] = {std::nullopt, -1, -2,
                                                std::numeric_limits<int32_t>::min()};
  for (const auto& gate : closedGates) {
    SCOPED_TRACE(gate ? std::to_string(*gate) : "unwritten");
    sim::ResetHost();
    OpenRace(7);
    sim::Host().raceGate = gate;
    sim::Host().eventName = "SOMEWHERE ELSE";
    ActivityTick(1.0f);
    EXPECT_EQ(fake::UpdateCount(), 0u);
    EXPECT_EQ(sim::CalledRoutines().back(), "GetRaceGate");
  }
  EXPECT_STREQ(CurrentPresenceCache().current[kStateSlot], "3rd Place");
  EXPECT_STREQ(CurrentPresenceCache().current[kLargeImageTextSlot], "Nowhere Road");
}

TEST_F(ActivityTickTest, OpenGateOfAnyNonNegativeValuePublishes) {
  for (const int32_t gate : {0, 1, std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(gate);
    ResetPresenceCache();
    StartDiscordSession();
    fake::ResetDiscord();
    sim::ResetHost();
    OpenRace(4);
    sim::Host().raceGate = gate;
    ActivityTick(1.0f);
    ASSERT_EQ(fake::UpdateCount(), 1u);
    EXPECT_EQ(fake::Log().updates[0].state, "3rd Place");
  }
}

// The status global holds the object's address; only a positive value whose fields are
// readable counts as an object (checked_reads_test has the rule's other cases).
TEST_F(ActivityTickTest, PlaceTextComesFromThePlayerStatusObjectWhenThereIsOne) {
  const struct {
    uint32_t status;
    int32_t place;
    const char* state;
  } cases[] = {
      {0x00A00000u, 1, "1st Place"},
      {0x00A00000u, 12, "12th Place"},
      {0x00A00000u, 0, "0th Place"},
      {0x00010000u, 22, "22nd Place"},
      {0x7FFEFF00u, 3, "3rd Place"},
      // Positive, but the fields would lie in the first 64 KiB or past the top of the space a
      // 32-bit process can use: no object.
      {0x00000001u, 22, ""},
      {0x7FFFFFFFu, 3, ""},
      {0, 1, ""},
      {0x80000000u, 1, ""},
      {0xFFFFFFFFu, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    ResetPresenceCache();
    StartDiscordSession();
    fake::ResetDiscord();
    sim::ResetHost();
    OpenRace(4);
    sim::Host().playerRaceStatus = c.status;
    sim::Host().playerPlace = c.place;
    ActivityTick(1.0f);
    ASSERT_EQ(fake::UpdateCount(), 1u);
    EXPECT_EQ(fake::Log().updates[0].state, c.state);
    const auto placeReads = sim::CallsTo("PlayerPlace");
    if (c.state[0] != '\0') {
      ASSERT_EQ(placeReads.size(), 1u);
      EXPECT_EQ(placeReads[0].args[0], static_cast<int64_t>(c.status));
    } else {
      EXPECT_TRUE(placeReads.empty());
    }
  }
}

// Texts of one tick must not leak into the next: a shorter place replaces a longer one whole.
TEST_F(ActivityTickTest, WorkTextsStartEmptyOnEveryTick) {
  OpenRace(4);
  sim::Host().playerPlace = 111;
  ActivityTick(1.0f);
  sim::Host().playerPlace = 2;
  sim::Host().eventName = "AB";
  ActivityTick(1.0f);
  const auto updates = fake::Log().updates;
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[1].state, "2nd Place");
  EXPECT_EQ(updates[1].largeImageText, "Ab");
}

TEST_F(ActivityTickTest, SteadyRaceSendsNothingOnLaterTicks) {
  OpenRace(1);
  sim::Host().lapCount = 3;
  sim::Host().worldCarName = "Ford GT";
  sim::Host().raceCarIsWorldCar = 1;
  ActivityTick(1.0f);
  EXPECT_EQ(fake::UpdateCount(), 2u);
  fake::ResetDiscord();
  for (int tick = 0; tick < 5; ++tick) ActivityTick(1.0f);
  EXPECT_EQ(fake::UpdateCount(), 0u);
}

// A steady tick stops after reading, so a name that changes only past its first 16 bytes, or
// only by getting shorter, must still be seen as a change.
TEST_F(ActivityTickTest, CarNameChangingPastItsFirstBytesIsPublished) {
  sim::Host().playerName = "Kay";
  sim::Host().inWorld = 1;
  for (const char* name : {"Mitsubishi Eclipse GT", "Mitsubishi Eclipse", "Mitsubishi Eclipse GT",
                           "Chevrolet Camaro SS", "Chevrolet Camaro Concept"}) {
    SCOPED_TRACE(name);
    sim::Host().worldCarName = name;
    ActivityTick(1.0f);
    EXPECT_STREQ(CurrentPresenceCache().current[kSmallImageTextSlot], name);
    fake::ResetDiscord();
    ActivityTick(1.0f);
    EXPECT_EQ(fake::UpdateCount(), 0u);
  }
}

// The same for the event name, compared 32 bytes at a time up to the 32 that end it: changes
// in its second 32 bytes, and an end that moves into them, are changes too.
TEST_F(ActivityTickTest, EventNameChangingPastItsFirst32BytesIsPublished) {
  OpenRace(4);
  const std::string longName = "SOUTH RIDGE AND THE LONG ROAD TO PALMONT";  // 40 bytes
  const struct {
    std::string eventName;
    const char* shown;
  } cases[] = {
      {longName, "South Ridge And The Long Road To Palmont"},
      {longName.substr(0, 39) + "S", "South Ridge And The Long Road To Palmons"},
      {longName.substr(0, 32), "South Ridge And The Long Road To"},
      {longName.substr(0, 33), "South Ridge And The Long Road To "},
      {longName, "South Ridge And The Long Road To Palmont"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.eventName);
    sim::Host().eventName = c.eventName;
    ActivityTick(1.0f);
    EXPECT_STREQ(CurrentPresenceCache().current[kLargeImageTextSlot], c.shown);
    fake::ResetDiscord();
    ActivityTick(1.0f);
    EXPECT_EQ(fake::UpdateCount(), 0u);
  }
}

// While the player's name is the placeholder the front end publishes nothing, so the presence
// still shows whatever came before it. The tick after it, with the real name back and every
// number as it was, is a change and must be published, though it matches an earlier one.
TEST_F(ActivityTickTest, FrontEndIsPublishedAgainWhenThePlayerNameReturnsFromThePlaceholder) {
  sim::HostState& host = sim::Host();
  host.cash = 1250;
  host.frontEndObject = 0x00C0FFEEu;
  host.worldMode = 4;
  const struct {
    const char* playerName;
    int32_t inWorld;
    const char* largeImageText;
    const char* state;
  } steps[] = {
      {"Kay", 0, "Car Lot", "Cash: 1,250"}, {"Kay", 1, "Free Roam", ""},
      {"Player", 0, "Free Roam", ""},       {"Kay", 0, "Car Lot", "Cash: 1,250"},
      {"Player", 1, "Free Roam", ""},       {"Player", 0, "Free Roam", ""},
      {"Kay", 0, "Car Lot", "Cash: 1,250"},
  };
  int index = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE("step " + std::to_string(index++) + ": " + step.playerName +
                 (step.inWorld != 0 ? " in the world" : " at the front end"));
    host.playerName = step.playerName;
    host.inWorld = step.inWorld;
    ActivityTick(1.0f);
    EXPECT_STREQ(CurrentPresenceCache().current[kLargeImageTextSlot], step.largeImageText);
    EXPECT_STREQ(CurrentPresenceCache().current[kStateSlot], step.state);
  }
}

// Another of the game's threads may call the location routine while a tick publishes (here
// the update stands in for that moment). The tick keeps what the hooks had captured
// before it read and composed, so a name that lands while it publishes is news for the next
// tick, which shows it; kept after composing, the count would take the new name as shown.
struct LateLocation {
  static inline const char* name = nullptr;
  static void OnUpdate(const DiscordRichPresence&) {
    if (name == nullptr) return;
    sim::Host().locationName = name;
    name = nullptr;
    LocationNameHook(nullptr);
  }
};

TEST_F(ActivityTickTest, LocationThatLandsWhilePublishingIsShownOnTheNextTick) {
  sim::Host().inWorld = 1;
  sim::Host().worldCarName = "BMW M3 GTR";
  sim::Host().locationName = "OCEAN VIEW";
  LocationNameHook(nullptr);
  ActivityTick(1.0f);
  ASSERT_EQ(CurrentPresenceCache().current[kStateSlot], std::string("Ocean View"));

  sim::Host().locationName = "KEMPTON DOCKS";
  LocationNameHook(nullptr);
  // The first update of this tick brings a third name with it.
  LateLocation::name = "FORTUNA";
  fake::SetUpdateObserver(&LateLocation::OnUpdate);
  ActivityTick(1.0f);
  fake::SetUpdateObserver(nullptr);
  EXPECT_EQ(CurrentPresenceCache().current[kStateSlot], std::string("Kempton Docks"));
  EXPECT_STREQ(LocationName, "Fortuna");

  ActivityTick(1.0f);
  EXPECT_EQ(CurrentPresenceCache().current[kStateSlot], std::string("Fortuna"));
}

// The same for the hold: lowered while a tick under the hold publishes the car, free roam
// shows from the next tick on, though nothing the game answers has changed.
TEST_F(ActivityTickTest, HoldLoweredWhilePublishingShowsFreeRoamOnTheNextTick) {
  SetPresence("1st Place", "Circuit (Final Lap)", "map_example", "Example Track", "", "", 0);
  sim::Host().inWorld = 1;
  sim::Host().worldCarName = "BMW M3 GTR";
  sim::Host().locationName = "OCEAN VIEW";
  LocationNameHook(nullptr);
  HoldSetHook(nullptr, 0);
  static bool lower;
  lower = true;
  fake::ResetDiscord();
  fake::SetUpdateObserver([](const DiscordRichPresence&) {
    if (lower) HoldClearHook(nullptr, 0);
    lower = false;
  });
  ActivityTick(1.0f);
  fake::SetUpdateObserver(nullptr);
  ASSERT_EQ(HoldFlag, 0);
  EXPECT_EQ(CurrentPresenceCache().current[kStateSlot], std::string("1st Place"));

  ActivityTick(1.0f);
  EXPECT_EQ(CurrentPresenceCache().current[kStateSlot], std::string("Ocean View"));
  EXPECT_EQ(CurrentPresenceCache().current[kDetailsSlot], std::string("Currently Exploring"));
}

}  // namespace
}  // namespace tarvesk
