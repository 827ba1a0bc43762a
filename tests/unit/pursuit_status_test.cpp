// Chases: the reader's choice between the cooldown and the bounty (and the calls each makes),
// and the composer's texts and publishes for every state of a chase.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "booted_session.h"
#include "fake_discord.h"
#include "plain_tick.h"
#include "presence/presence.h"
#include "sim_host.h"

namespace tarvesk {
namespace {

using fake::RecordedPresence;
using sim::Slots;
using sim::SlotsOf;

class PursuitStatusTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::StartBootedSession(); }
  static std::vector<RecordedPresence> Updates() { return sim::DiscordUpdates(); }

  // Driving in a chase in the bounty state with every figure set.
  static void Bounty() {
    sim::HostState& host = sim::Host();
    host.inWorld = 1;
    host.pursuitPresent = 1;
    host.escapeTimer = 8.0f;
    host.escapeTimerReference = 8.0f;
    host.bounty = 1500.0f;
    host.heatLevel = 3.9f;
    host.costToState = 2500.0f;
    host.copsDisabled = 4;
  }

  // The calls the reader made after the chase routine.
  static std::vector<std::string> ChaseCalls() {
    const std::vector<std::string> all = sim::CalledRoutines();
    std::size_t at = 0;
    while (at < all.size() && all[at] != "GetPursuitPresent") ++at;
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(at + 1), all.end());
  }
};

const std::vector<std::string> kCooldownCalls = {"GetBustedFlag", "GetEscapeTimer",
                                                 "GetEscapeTimerReference"};
const std::vector<std::string> kBountyCalls = {
    "GetBustedFlag", "GetEscapeTimer", "GetEscapeTimerReference", "GetBounty",
    "GetHeatLevel",  "GetCostToState", "GetCopsDisabled"};

// The threshold is the reader's: the cooldown asks no more than the clocks.
TEST_F(PursuitStatusTest, ClockTestDecidesBetweenCooldownAndBounty) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  const float justAbove = std::nextafter(0.001f, 1.0f);
  const char* const bountyState = "Cost to State: 2,500 (Cops Disabled: 4)";
  const char* const bountyDetails = "Bounty: 1,500 (Heat 3)";
  const struct {
    const char* name;
    std::optional<float> timer, reference;
    const char* state;
    const char* details;
  } cases[] = {
      {"cooldown", 75.5f, 90.0f, "Time to escape: 1:15.50", "Cooldown"},
      {"cooldown, timer above its reference", 90.0f, 75.5f, "Time to escape: 1:30.00", "Cooldown"},
      {"just above the threshold", 0.0f, justAbove, "Time to escape: 0.00", "Cooldown"},
      // 0.001f is slightly more than 0.001: a test in double precision would say cooldown.
      {"exactly the single-precision threshold", 0.0f, 0.001f, bountyState, bountyDetails},
      {"equal clocks", 8.0f, 8.0f, bountyState, bountyDetails},
      {"within the threshold", 100.0f, 100.0005f, bountyState, bountyDetails},
      // The two clocks of the escape: 0.0005 apart is noise, 0.0015 apart is a cooldown.
      {"0.0005 apart", 90.0005f, 90.0f, bountyState, bountyDetails},
      {"0.0015 apart", 90.0015f, 90.0f, "Time to escape: 1:30.00", "Cooldown"},
      {"timer not a number", nan, 90.0f, bountyState, bountyDetails},
      {"both infinite", infinity, infinity, bountyState, bountyDetails},
      {"clocks unwritten", std::nullopt, std::nullopt, bountyState, bountyDetails},
      {"reference unwritten", 12.25f, std::nullopt, "Time to escape: 12.25", "Cooldown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::ResetHost();
    Bounty();
    sim::Host().escapeTimer = c.timer;
    sim::Host().escapeTimerReference = c.reference;
    Readings readings;
    sim::ReadTheGame(readings);
    const bool cooldown = std::string(c.details) == "Cooldown";
    EXPECT_EQ(readings.chase, cooldown ? ChaseState::kCooldown : ChaseState::kBounty);
    EXPECT_EQ(ChaseCalls(), cooldown ? kCooldownCalls : kBountyCalls);
    const std::vector<Slots> publishes = sim::Composed(readings);
    ASSERT_GE(publishes.size(), 1u);
    EXPECT_EQ(publishes[0], SlotsOf({c.state, c.details, "-", "-", "-", "-"}));
  }
}

TEST(PursuitTextsTest, BountyFiguresAreGroupedAndHeatIsFloored) {
  const struct {
    float bounty, heat, cost;
    int32_t cops;
    const char* state;
    const char* details;
  } cases[] = {
      {1999.99f, 2.7f, 1234567.0f, 1000, "Cost to State: 1,234,567 (Cops Disabled: 1,000)",
       "Bounty: 1,999 (Heat 2)"},
      {-0.5f, -0.5f, -0.5f, -3, "Cost to State: -1 (Cops Disabled: -3)", "Bounty: -1 (Heat -1)"},
      {0.0f, 0.0f, 0.0f, 0, "Cost to State: 0 (Cops Disabled: 0)", "Bounty: 0 (Heat 0)"},
      {0.0f, 5.0f, 0.0f, 0, "Cost to State: 0 (Cops Disabled: 0)", "Bounty: 0 (Heat 5)"},
      {1500.0f, 3.9f, 2500.0f, 4, "Cost to State: 2,500 (Cops Disabled: 4)",
       "Bounty: 1,500 (Heat 3)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.details);
    Readings readings = sim::DrivingReadings("");
    readings.pursuitPresent = 1;
    readings.chase = ChaseState::kBounty;
    readings.bounty = c.bounty;
    readings.heatLevel = c.heat;
    readings.costToState = c.cost;
    readings.copsDisabled = c.cops;
    const std::vector<Slots> publishes = sim::Composed(readings);
    ASSERT_EQ(publishes.size(), 3u);
    EXPECT_EQ(publishes[0], SlotsOf({c.state, c.details, "-", "-", "-", "-"}));
  }
}

// Which publishes a chase makes, in which order: the world's ends are one publish with the
// image, a chase that is on sends its texts and its image apart, the Pursuit Challenge only
// its texts (its image and car are the race's), then the car.
TEST(PursuitTextsTest, EachChaseStatePublishesItsSlots) {
  const struct {
    const char* name;
    TickScene scene;
    ChaseState chase;
    std::vector<Slots> publishes;
  } cases[] = {
      {"world, escaped",
       TickScene::kDriving,
       ChaseState::kEscaped,
       {SlotsOf({"", "Pursuit Escaped!", "world_pursuit", "Pursuit", "-", "-"}),
        SlotsOf({"-", "-", "-", "-", "car_bmw", "BMW M3 GTR"})}},
      {"world, busted",
       TickScene::kDriving,
       ChaseState::kBusted,
       {SlotsOf({"", "Busted!", "world_pursuit", "Pursuit", "-", "-"}),
        SlotsOf({"-", "-", "-", "-", "car_bmw", "BMW M3 GTR"})}},
      {"world, cooldown",
       TickScene::kDriving,
       ChaseState::kCooldown,
       {SlotsOf({"Time to escape: 1:15.50", "Cooldown", "-", "-", "-", "-"}),
        SlotsOf({"-", "-", "world_pursuit", "Pursuit", "-", "-"}),
        SlotsOf({"-", "-", "-", "-", "car_bmw", "BMW M3 GTR"})}},
      {"race, busted",
       TickScene::kRace,
       ChaseState::kBusted,
       {SlotsOf({"", "Busted!", "-", "-", "-", "-"}),
        SlotsOf({"-", "-", "-", "-", "car_bmw", "BMW M3 GTR"}),
        SlotsOf({"-", "-", "world_pursuit", "Beachfront (Pursuit Challenge)", "-", "-"})}},
      {"race, cooldown, finished",
       TickScene::kRace,
       ChaseState::kCooldown,
       {SlotsOf({"Time to escape: 1:15.50", "Cooldown", "-", "-", "-", "-"}),
        SlotsOf({"-", "-", "-", "-", "car_bmw", "BMW M3 GTR"}),
        SlotsOf({"-", "-", "world_pursuit", "Beachfront (Pursuit Challenge)", "-", "-"})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Readings readings = c.scene == TickScene::kRace ? sim::RaceReadings(kPursuitChallenge)
                                                    : sim::DrivingReadings("BMW M3 GTR");
    if (c.scene == TickScene::kRace) {
      readings.carName = "BMW M3 GTR";
      std::strcpy(readings.eventName, "BEACHFRONT");
      // The finished flag never turns the chase's details into "Race Finished!".
      readings.raceFinished = 1;
      readings.playerRaceStatus = 0x00A00000u;
      readings.playerPlace = 2;
    }
    readings.chase = c.chase;
    readings.escapeTimer = 75.5f;
    readings.escapeTimerReference = 90.0f;
    EXPECT_EQ(sim::Composed(readings), c.publishes);
  }
}

TEST_F(PursuitStatusTest, EscapedAsksNoBustedFlagAndAnyOtherRaceTypeIsAChase) {
  const struct {
    const char* name;
    std::optional<int32_t> raceType;
    ChaseState chase;
    std::vector<std::string> calls;
  } cases[] = {
      {"escaped, busted not asked", 0, ChaseState::kEscaped, {}},
      {"busted", -1, ChaseState::kBusted, {"GetBustedFlag"}},
      {"busted, any other race type",
       std::numeric_limits<int32_t>::min(),
       ChaseState::kBusted,
       {"GetBustedFlag"}},
      {"busted, race type unwritten", std::nullopt, ChaseState::kBusted, {"GetBustedFlag"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::ResetHost();
    Bounty();
    sim::Host().bustedFlag = -9;
    sim::Host().raceType = c.raceType;
    Readings readings;
    sim::ReadTheGame(readings);
    EXPECT_EQ(readings.chase, c.chase);
    EXPECT_EQ(ChaseCalls(), c.calls);
  }
}

// A chase that is on sends texts and image apart, so each costs an update only when it changes.
TEST_F(PursuitStatusTest, WorldChaseOnSendsTextsThenImage) {
  SetPresence("Kempton", "Currently Exploring", "world_freeroam", "Free Roam", "", "", 0);
  fake::ResetDiscord();
  Bounty();
  sim::ReadComposePublish();
  auto updates = Updates();
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0].state, "Cost to State: 2,500 (Cops Disabled: 4)");
  EXPECT_EQ(updates[0].details, "Bounty: 1,500 (Heat 3)");
  EXPECT_EQ(updates[0].largeImageKey, "world_freeroam");
  EXPECT_EQ(updates[1].largeImageKey, "world_pursuit");
  EXPECT_EQ(updates[1].largeImageText, "Pursuit");

  fake::ResetDiscord();
  sim::ReadComposePublish();
  EXPECT_TRUE(Updates().empty());

  // Texts equal to their slots but another large image shown: only the image goes out.
  SetPresence(nullptr, nullptr, "race_circuit", "Beachfront", nullptr, nullptr, 0);
  fake::ResetDiscord();
  sim::ReadComposePublish();
  updates = Updates();
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].largeImageKey, "world_pursuit");
  EXPECT_EQ(updates[0].details, "Bounty: 1,500 (Heat 3)");

  // The cooldown clock moving: one update per change, from the texts.
  fake::ResetDiscord();
  sim::Host().escapeTimerReference = 90.0f;
  sim::Host().escapeTimer = 75.5f;
  sim::ReadComposePublish();
  sim::Host().escapeTimer = 75.49f;
  sim::ReadComposePublish();
  updates = Updates();
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0].state, "Time to escape: 1:15.50");
  EXPECT_EQ(updates[0].details, "Cooldown");
  EXPECT_EQ(updates[1].state, "Time to escape: 1:15.48");
}

}  // namespace
}  // namespace tarvesk
