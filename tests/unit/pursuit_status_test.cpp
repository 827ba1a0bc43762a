/*
 * Checks which texts a chase shows and how they reach Discord. Each test writes values into the
 * simulated host, runs the pursuit code, then compares the texts, the host routines asked, or the
 * updates recorded by the fake Discord. Host values, presence slots and recorded updates outlive a
 * single call, so the tests depend on their resets: sim::ResetHost clears the game values and the
 * call log, while fake::ResetDiscord empties the update record and leaves the slots filled. That
 * is why an update after it still carries texts and images set before it.
 */
#include "activity/pursuit_status.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "booted_session.h"
#include "fake_discord.h"
#include "presence/presence.h"
#include "sim_host.h"

namespace tarvesk {
namespace {

using fake::RecordedPresence;

class PursuitStatusTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::StartBootedSession(); }
  static std::vector<RecordedPresence> Updates() { return sim::DiscordUpdates(); }

  // A chase in the bounty state with every figure set.
  static void Bounty() {
    sim::HostState& host = sim::Host();
    // Equal clocks differ by zero, which keeps the chase out of the cooldown. The busted flag is
    // left unset, so a test that needs it sets it after this call.
    host.escapeTimer = 8.0f;
    host.escapeTimerReference = 8.0f;
    host.bounty = 1500.0f;
    host.heatLevel = 3.9f;
    host.costToState = 2500.0f;
    host.copsDisabled = 4;
  }
};

// A marker compared by address, not by content. Rows must use this very array, since another
// literal with the same characters need not be the same pointer.
constexpr char kCooldown[] = "(cooldown)";
// The cooldown is decided from the two clocks alone, so none of the bounty figures may be asked.
// The bounty list starts with the same two calls because the decision comes first, and the
// comparison is sensitive to order.
const std::vector<std::string> kCooldownCalls = {"GetEscapeTimer", "GetEscapeTimerReference"};
const std::vector<std::string> kBountyCalls = {"GetEscapeTimer", "GetEscapeTimerReference",
                                               "GetBounty",      "GetHeatLevel",
                                               "GetCostToState", "GetCopsDisabled"};

TEST_F(PursuitStatusTest, ClockTestDecidesBetweenCooldownAndBounty) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  // The next float above the threshold. With the timer at 0 the difference is exactly this value,
  // so this row and the 0.001f row pin a strict "greater than".
  const float justAbove = std::nextafter(0.001f, 1.0f);
  const struct {
    const char* name;
    // An empty optional makes the routine write nothing, so the code works from its own preset. A
    // comparison with a NaN difference is false, which is why the NaN and infinite rows end in the
    // bounty state.
    std::optional<float> timer, reference;
    const char* state;
    const char* details;  // kCooldown: the fixed "Cooldown" is given
  } cases[] = {
      {"cooldown", 75.5f, 90.0f, "Time to escape: 1:15.50", kCooldown},
      {"cooldown, timer above its reference", 90.0f, 75.5f, "Time to escape: 1:30.00", kCooldown},
      {"just above the threshold", 0.0f, justAbove, "Time to escape: 0.00", kCooldown},
      // 0.001f is slightly more than 0.001: a test in double precision would say cooldown.
      {"exactly the single-precision threshold", 0.0f, 0.001f,
       "Cost to State: 2,500 (Cops Disabled: 4)", "Bounty: 1,500 (Heat 3)"},
      {"equal clocks", 8.0f, 8.0f, "Cost to State: 2,500 (Cops Disabled: 4)",
       "Bounty: 1,500 (Heat 3)"},
      {"within the threshold", 100.0f, 100.0005f, "Cost to State: 2,500 (Cops Disabled: 4)",
       "Bounty: 1,500 (Heat 3)"},
      {"timer not a number", nan, 90.0f, "Cost to State: 2,500 (Cops Disabled: 4)",
       "Bounty: 1,500 (Heat 3)"},
      {"both infinite", infinity, infinity, "Cost to State: 2,500 (Cops Disabled: 4)",
       "Bounty: 1,500 (Heat 3)"},
      {"clocks unwritten", std::nullopt, std::nullopt, "Cost to State: 2,500 (Cops Disabled: 4)",
       "Bounty: 1,500 (Heat 3)"},
      {"reference unwritten", 12.25f, std::nullopt, "Time to escape: 12.25", kCooldown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::ResetHost();
    Bounty();
    // Set after Bounty(), which would otherwise overwrite the row's clocks with equal ones.
    sim::Host().escapeTimer = c.timer;
    sim::Host().escapeTimerReference = c.reference;
    TextBuffer state = {};
    TextBuffer details = {};
    const char* shown = ComposePursuitTexts(state, details);
    EXPECT_STREQ(state, c.state);
    if (c.details == kCooldown) {
      EXPECT_STREQ(shown, "Cooldown");
      EXPECT_STREQ(details, "");
      EXPECT_EQ(sim::CalledRoutines(), kCooldownCalls);
    } else {
      // Compares pointers: outside the cooldown the returned text must be the caller's own details
      // buffer. In the cooldown it is a fixed text and that buffer stays empty.
      EXPECT_EQ(shown, details);
      EXPECT_STREQ(details, c.details);
      EXPECT_EQ(sim::CalledRoutines(), kBountyCalls);
    }
  }
}

TEST_F(PursuitStatusTest, BountyFiguresAreGroupedAndHeatIsFloored) {
  const struct {
    // Figures are floored, not truncated: -0.5 becomes -1, and 1999.99 becomes 1,999. Figures that
    // are never written show as 0.
    std::optional<float> bounty, heat, cost;
    std::optional<int32_t> cops;
    const char* state;
    const char* details;
  } cases[] = {
      {1999.99f, 2.7f, 1234567.0f, 1000, "Cost to State: 1,234,567 (Cops Disabled: 1,000)",
       "Bounty: 1,999 (Heat 2)"},
      {-0.5f, -0.5f, -0.5f, -3, "Cost to State: -1 (Cops Disabled: -3)", "Bounty: -1 (Heat -1)"},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt,
       "Cost to State: 0 (Cops Disabled: 0)", "Bounty: 0 (Heat 0)"},
      {0.0f, 5.0f, 0.0f, 0, "Cost to State: 0 (Cops Disabled: 0)", "Bounty: 0 (Heat 5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.details);
    // The clocks stay unwritten after this reset, which leads to the bounty texts in each row.
    sim::ResetHost();
    sim::Host().bounty = c.bounty;
    sim::Host().heatLevel = c.heat;
    sim::Host().costToState = c.cost;
    sim::Host().copsDisabled = c.cops;
    TextBuffer state = {};
    TextBuffer details = {};
    EXPECT_STREQ(ComposePursuitTexts(state, details), c.details);
    EXPECT_STREQ(state, c.state);
    EXPECT_EQ(sim::CallsTo("GetHeatLevel").at(0).args[0], 0);
  }
}

TEST_F(PursuitStatusTest, RaceChasePublishesStateAndDetailsOnly) {
  // Fills the image slots as well, so the checks at the end can show that the chase leaves them
  // alone.
  SetPresence("2nd Place", "Circuit (1st Lap)", "world_pursuit", "Beachfront", "car_ford",
              "Ford GT", 0);
  fake::ResetDiscord();

  sim::Host().bustedFlag = 1;
  // With the reference unwritten this timer would mean a cooldown. The call list below shows that
  // a busted chase ends before the clocks are asked.
  sim::Host().escapeTimer = 1.0f;
  RacePursuitStatus();
  EXPECT_EQ(sim::CalledRoutines(), std::vector<std::string>{"GetBustedFlag"});

  sim::ResetHost();
  Bounty();
  RacePursuitStatus();
  // Repeats the same chase, so the two updates expected below are one for "Busted!" and one for
  // this pair of calls.
  RacePursuitStatus();

  const auto updates = Updates();
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0].state, "");
  EXPECT_EQ(updates[0].details, "Busted!");
  EXPECT_EQ(updates[1].state, "Cost to State: 2,500 (Cops Disabled: 4)");
  EXPECT_EQ(updates[1].details, "Bounty: 1,500 (Heat 3)");
  for (const RecordedPresence& update : updates) {
    EXPECT_EQ(update.largeImageKey, "world_pursuit");
    EXPECT_EQ(update.largeImageText, "Beachfront");
    EXPECT_EQ(update.smallImageKey, "car_ford");
    EXPECT_EQ(update.smallImageText, "Ford GT");
  }
}

TEST_F(PursuitStatusTest, WorldChaseEndsAreOnePublishWithTheImage) {
  const struct {
    const char* name;
    // Zero means escaped, and the flag is not asked even though it is set. The other rows use -1
    // and the lowest int32_t to show that a nonzero type asks it.
    int32_t raceType;
    std::optional<int32_t> busted;
    const char* details;
    std::vector<std::string> routines;
  } cases[] = {
      {"escaped, busted not asked", 0, 1, "Pursuit Escaped!", {}},
      {"busted", -1, 1, "Busted!", {"GetBustedFlag"}},
      {"busted, any other race type",
       std::numeric_limits<int32_t>::min(),
       -9,
       "Busted!",
       {"GetBustedFlag"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each row from the same slots. Without this, the texts and image of the previous row
    // could already be in place and no update would be sent.
    ResetPresenceCache();
    StartDiscordSession();
    SetPresence("Kempton", "Currently Exploring", "world_freeroam", "Free Roam", "car_ford",
                "Ford GT", 0);
    fake::ResetDiscord();
    sim::ResetHost();
    Bounty();
    sim::Host().bustedFlag = c.busted;
    WorldPursuitStatus(c.raceType);
    // The second call must ask the host again, hence the doubled count below, yet publish nothing.
    WorldPursuitStatus(c.raceType);
    EXPECT_EQ(sim::CallsTo("GetBustedFlag").size(), c.routines.size() * 2);
    const auto updates = Updates();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].state, "");
    EXPECT_EQ(updates[0].details, c.details);
    EXPECT_EQ(updates[0].largeImageKey, "world_pursuit");
    EXPECT_EQ(updates[0].largeImageText, "Pursuit");
    EXPECT_EQ(updates[0].smallImageText, "Ford GT");
  }
}

// A chase that is on sends texts and image apart, so each costs an update only when it changes.
TEST_F(PursuitStatusTest, WorldChaseOnSendsTextsThenImage) {
  SetPresence("Kempton", "Currently Exploring", "world_freeroam", "Free Roam", nullptr, nullptr, 0);
  fake::ResetDiscord();
  Bounty();
  WorldPursuitStatus(-1);
  auto updates = Updates();
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0].state, "Cost to State: 2,500 (Cops Disabled: 4)");
  EXPECT_EQ(updates[0].details, "Bounty: 1,500 (Heat 3)");
  // The texts go out first, so this update still carries the old image.
  EXPECT_EQ(updates[0].largeImageKey, "world_freeroam");
  EXPECT_EQ(updates[1].largeImageKey, "world_pursuit");
  EXPECT_EQ(updates[1].largeImageText, "Pursuit");

  fake::ResetDiscord();
  WorldPursuitStatus(-1);
  EXPECT_TRUE(Updates().empty());

  // Texts equal to their slots but another large image shown: only the image goes out.
  SetPresence(nullptr, nullptr, "race_circuit", "Beachfront", nullptr, nullptr, 0);
  fake::ResetDiscord();
  WorldPursuitStatus(-1);
  updates = Updates();
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].largeImageKey, "world_pursuit");
  EXPECT_EQ(updates[0].details, "Bounty: 1,500 (Heat 3)");

  // The cooldown clock moving: one update per change, from the texts.
  fake::ResetDiscord();
  sim::Host().escapeTimerReference = 90.0f;
  sim::Host().escapeTimer = 75.5f;
  WorldPursuitStatus(-1);
  // 75.49f lies slightly below 75.49 and the hundredths are cut, not rounded, so the text reads
  // 1:15.48.
  sim::Host().escapeTimer = 75.49f;
  WorldPursuitStatus(-1);
  updates = Updates();
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0].state, "Time to escape: 1:15.50");
  EXPECT_EQ(updates[0].details, "Cooldown");
  EXPECT_EQ(updates[1].state, "Time to escape: 1:15.48");
}

}  // namespace
}  // namespace tarvesk
