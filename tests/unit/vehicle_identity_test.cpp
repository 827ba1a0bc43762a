/*
 * Checks which car ends up in the small image, from the game's answers to the text Discord
 * receives. A test fills in sim::Host() with answers, runs one stage or the whole tick, then looks
 * at the calls made, the composed slots, the presence cache or the fake's recorded updates. In a
 * race the car is found by one of four routes, and a car without a make leaves the small image as
 * it was; in the world such a car still shows its name, with an empty key. The host, the cache and
 * the update log are shared, so tests with several cases reset what would otherwise carry over.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "activity/activity.h"
#include "activity/compose.h"
#include "booted_session.h"
#include "fake_discord.h"
#include "plain_tick.h"
#include "presence/presence.h"
#include "sim_host.h"

namespace tarvesk {
namespace {

using fake::RecordedPresence;

// The names hold the Latin-1 byte E9 as the game does. The hex escape ends at the 'l', which is no
// hex digit; a letter from a to f there would be read as part of the escape.
constexpr char kMurcielago[] = "Lamborghini Murci\xE9lago";
constexpr char kMurcielagoLp640[] = "Lamborghini Murci\xE9lago LP640";
// With this race handle and a nonzero world car answer the name is the fixed "BMW M3 GTR", and no
// name or model is asked for. The handle alone is not enough: with an answer of 0 the usual routes
// apply.
constexpr uint32_t kFixedHandle = 0x99C27E3Bu;
// Model values are distances between the race handle and the game's model answer, not the answer
// itself. For handle 0x1234 the answer 0x1234 + 0x10EA9EF8 = 0x10EAB12C is the BMW.
constexpr int32_t kBmwModel = 0x10EA9EF8;
constexpr int32_t kMurcielagoModel = 0x35B63534;

class VehicleIdentityTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::StartBootedSession(); }
  static std::vector<RecordedPresence> Updates() { return sim::DiscordUpdates(); }
};

// One set of answers with the name and the calls it must lead to. An answer of nullopt is one the
// game does not write, or a name that has no address; an empty expected name means that no car is
// published.
struct RouteCase {
  const char* name;
  uint32_t raceHandle;
  std::optional<int32_t> isWorldCar, isModel, model;
  std::optional<std::string> worldCarName, raceCarName;
  std::string expected;
  std::vector<std::string> routines;
};

// The calls of each route in the order they must be made. The world car question comes first and a
// nonzero answer ends the search, so the model question is reached only after a 0 or no answer.
const std::vector<std::string> kWorldRoute = {"GetRaceCarIsWorldCar", "WorldCarName"};
const std::vector<std::string> kFixedRoute = {"GetRaceCarIsWorldCar"};
const std::vector<std::string> kModelRoute = {"GetRaceCarIsWorldCar", "GetRaceCarIsModel",
                                              "GetRaceCarModel"};
const std::vector<std::string> kRaceRoute = {"GetRaceCarIsWorldCar", "GetRaceCarIsModel",
                                             "RaceCarName"};

// Keeps the low 32 bits, so a sum done in 64 bits wraps without signed overflow: 0xF0000000 +
// 0x35B63534 = 0x125B63534 becomes 0x25B63534.
uint32_t Wrapped(int64_t value) { return static_cast<uint32_t>(value); }

// The distance counts in either direction, so a model below the handle finds the same car. In the
// row for the most negative difference, 0x80000001 - 1 is 0x80000000, which has no positive
// counterpart in 32 bits and must not match. Rows that expect "" while the other source holds
// "Ford GT" show that a route that fails does not fall back on another.
const RouteCase kRouteCases[] = {
    {"world car", 0x1234, 1, 1, std::nullopt, "Porsche Carrera GT", "Mazda RX-8",
     "Porsche Carrera GT", kWorldRoute},
    {"the fixed event ignores the world car", kFixedHandle, 7, std::nullopt, std::nullopt,
     "Toyota MR2", std::nullopt, "BMW M3 GTR", kFixedRoute},
    {"the fixed handle without the world car's answer", kFixedHandle, 0, 0, std::nullopt,
     "Toyota MR2", "Mazda RX-8", "Mazda RX-8", kRaceRoute},
    {"race car record", 0x1234, std::nullopt, std::nullopt, std::nullopt, "Toyota MR2", "Ford GT",
     "Ford GT", kRaceRoute},
    {"model above the handle", 0x1234, 0, 1, static_cast<int32_t>(0x1234 + kBmwModel), std::nullopt,
     std::nullopt, "BMW M3 GTR", kModelRoute},
    {"model below the handle gives the same car", 0x1234, 0, 1,
     static_cast<int32_t>(0x1234 - kBmwModel), std::nullopt, std::nullopt, "BMW M3 GTR",
     kModelRoute},
    {"the difference wraps around", 0xF0000000u, 0, 1,
     static_cast<int32_t>(Wrapped(0xF0000000ll + kMurcielagoModel)), std::nullopt, std::nullopt,
     kMurcielago, kModelRoute},
    {"a model of the most negative difference matches nothing", 0x00000001u, 0, 1,
     static_cast<int32_t>(Wrapped(0x80000001ll)), std::nullopt, "Ford GT", "", kModelRoute},
    {"unwritten model counts as 0", static_cast<uint32_t>(kBmwModel), 0, 1, std::nullopt,
     std::nullopt, std::nullopt, "BMW M3 GTR", kModelRoute},
    {"model unknown", 0x1234, 0, 1, 0x1234 + 5, "Ford GT", "Ford GT", "", kModelRoute},
    {"world car global holds 0", 0x1234, 1, std::nullopt, std::nullopt, std::nullopt, "Ford GT", "",
     kWorldRoute},
    {"race car global holds 0", 0x1234, 0, 0, std::nullopt, "Ford GT", std::nullopt, "",
     kRaceRoute},
};

// The reader asks for more than the car, so the recorded calls are filtered by these names before
// they are compared with a route.
bool IsCarCall(const std::string& routine) {
  return routine == "GetRaceCarIsWorldCar" || routine == "GetRaceCarIsModel" ||
         routine == "GetRaceCarModel" || routine == "WorldCarName" || routine == "RaceCarName";
}

// The route is the reader's (which calls it makes, with the race handle), the name the
// composer's (the fixed car, the model table, the name read); a name with a make is shown.
TEST_F(VehicleIdentityTest, RaceCarNameFollowsTheGamesRoutes) {
  for (const RouteCase& c : kRouteCases) {
    SCOPED_TRACE(c.name);
    sim::ResetHost();
    sim::HostState& host = sim::Host();
    host.raceHandle = c.raceHandle;
    // Race type 4 with the gate at 0 leads the reader into the race, where the car is asked for.
    host.raceType = 4;
    host.raceGate = 0;
    host.raceCarIsWorldCar = c.isWorldCar;
    host.raceCarIsModel = c.isModel;
    host.raceCarModel = c.model;
    host.worldCarName = c.worldCarName;
    host.raceCarName = c.raceCarName;

    Readings readings;
    sim::ReadTheGame(readings);
    std::vector<std::string> carCalls;
    for (const sim::HostCall& call : host.calls) {
      if (!IsCarCall(call.routine)) continue;
      carCalls.push_back(call.routine);
      // Calls that take an argument must get the race handle; those without one have nothing to
      // compare.
      if (call.argCount == 1) {
        EXPECT_EQ(call.args[0], c.raceHandle) << call.routine;
      }
    }
    EXPECT_EQ(carCalls, c.routines);

    // The car is a publish of its own, ahead of the race's. Without a make it is left out and one
    // publish remains, so index 0 is the car only when there are two.
    const std::vector<sim::Slots> publishes = sim::Composed(readings);
    if (c.expected.empty()) {
      EXPECT_EQ(publishes.size(), 1u) << "a car without a make is not published";
      continue;
    }
    ASSERT_EQ(publishes.size(), 2u);
    // The composed text still has the game's own bytes: the Murcielago is compared with its E9
    // here, and becomes UTF-8 only on the way to Discord.
    EXPECT_EQ(publishes[0][kSmallImageTextSlot], c.expected);
  }
}

TEST_F(VehicleIdentityTest, WorldCarNameIsTheGamesTextOrEmptyWithoutAnAddress) {
  sim::Host().inWorld = 1;
  sim::Host().worldCarName = "Nissan 350Z";
  sim::ReadComposePublish();
  EXPECT_STREQ(CurrentPresenceCache().current[kSmallImageTextSlot], "Nissan 350Z");
  EXPECT_STREQ(CurrentPresenceCache().current[kSmallImageKeySlot], "car_nissan");
  // Losing the name's address in the world clears both slots. In a race the same loss leaves the
  // shown car in place.
  sim::Host().worldCarName.reset();
  sim::ReadComposePublish();
  EXPECT_STREQ(CurrentPresenceCache().current[kSmallImageTextSlot], "");
  EXPECT_STREQ(CurrentPresenceCache().current[kSmallImageKeySlot], "");
}

TEST_F(VehicleIdentityTest, WorldImageIsTheMakeOfAnExactlyMatchingNameWithItsShownName) {
  const struct {
    const char* name;
    const char* key;  // "": no make
    const char* shown;
  } cases[] = {
      {"BMW M3 GTR", "car_bmw", "BMW M3 GTR"},
      // Names of one length, one after the other.
      {"Toyota MR2", "car_toyota", "Toyota MR2"},
      {"Mazda RX-8", "car_mazda", "Mazda RX-8"},
      {"Mazda RX-9", "", "Mazda RX-9"},
      {"Shelby GT500", "car_shelby_vintage", "Shelby GT500"},
      {"Mercedes-Benz SLR McLaren", "car_mclaren", "Mercedes-Benz SLR McLaren"},
      // Only the two Latin-1 names are spelt in ASCII, and only when they match whole.
      {kMurcielago, "car_lamborghini", "Lamborghini Murcielago"},
      {kMurcielagoLp640, "car_lamborghini", "Lamborghini Murcielago LP640"},
      {"Lamborghini Murci\xE9lago LP640 ", "", "Lamborghini Murci\xE9lago LP640 "},
      {"Lamborghini Murci\xE9la", "", "Lamborghini Murci\xE9la"},
      {"Lamborghini Gallardo", "car_lamborghini", "Lamborghini Gallardo"},
      // Near misses have no make and keep their own spelling.
      {"Lamborghini Murcielago", "", "Lamborghini Murcielago"},
      {"Lamborghini Murci\xC3\xA9lago", "", "Lamborghini Murci\xC3\xA9lago"},
      {"bmw m3 gtr", "", "bmw m3 gtr"},
      {"BMW M3 GTR ", "", "BMW M3 GTR "},
      {"", "", ""},
  };
  // In this order each name follows a different one (a longer or shorter spelling among them),
  // and is then asked again, as a car that stays is on the next tick.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string copy = c.name;  // the game's own buffer, not the table's text
    for (int again = 0; again < 2; ++again) {
      const CarImage image = WorldCarImage(copy.c_str());
      // A name without a make gives an empty key, not a null one, because the world car is
      // published either way and the empty key takes the previous make's image down.
      ASSERT_NE(image.key, nullptr);
      ASSERT_NE(image.text, nullptr);
      EXPECT_STREQ(image.key, c.key);
      EXPECT_STREQ(image.text, c.shown);
    }
  }
}

TEST_F(VehicleIdentityTest, CarPublishTouchesOnlyTheSmallImageAndOnlyOnChange) {
  // Fills the other slots first, so that the updates below can show them unchanged. The log is
  // then emptied, which leaves the three car publishes to count.
  SetPresence("1st Place", "Circuit (1st Lap)", "race_circuit", "Beachfront", nullptr, nullptr, 0);
  fake::ResetDiscord();

  Publish({.smallImageKey = "car_ford", .smallImageText = "Ford GT"});
  Publish({.smallImageKey = "car_ford", .smallImageText = "Ford GT"});
  Publish({.smallImageKey = "", .smallImageText = "Prototype X"});
  const auto updates = Updates();
  // Three publishes give two updates, as the second repeats the first. The third still goes out
  // with an empty key, because its text is new.
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0].smallImageKey, "car_ford");
  EXPECT_EQ(updates[0].smallImageText, "Ford GT");
  EXPECT_EQ(updates[0].state, "1st Place");
  EXPECT_EQ(updates[0].largeImageText, "Beachfront");
  EXPECT_EQ(updates[1].smallImageKey, "");
  EXPECT_EQ(updates[1].smallImageText, "Prototype X");
}

// A game name that does not fit the slot is cut, and the cut name still counts as unchanged.
TEST_F(VehicleIdentityTest, OverlongNameIsCutAt127BytesAndSentOnce) {
  const std::string longName(300, 'N');
  Publish({.smallImageKey = "", .smallImageText = longName.c_str()});
  // The slot now holds 127 bytes and the name has 300. Comparing the two uncut would find a
  // difference on each tick and send the same text again.
  Publish({.smallImageKey = "", .smallImageText = longName.c_str()});
  const auto updates = Updates();
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].smallImageText, std::string(127, 'N'));
}

// Through a whole race tick: the key from the make, the game's own spelling as the text, in
// the UTF-8 that Discord reads.
TEST_F(VehicleIdentityTest, RaceShowsTheCarAsTheGameSpellsIt) {
  const struct {
    const char* name;
    uint32_t raceHandle;
    std::function<void(sim::HostState&)> setUp;
    const char* key;
    const char* text;
  } cases[] = {
      {"world car with a Latin-1 name", 0x1234,
       [](sim::HostState& h) {
         h.raceCarIsWorldCar = 1;
         h.worldCarName = kMurcielago;
       },
       "car_lamborghini", "Lamborghini Murci\xC3\xA9lago"},
      {"model with a Latin-1 name", 0x1234,
       [](sim::HostState& h) {
         h.raceCarIsModel = 1;
         // The second term is the LP640's distance from the race handle, so the name comes from
         // the model table without a name in the host.
         h.raceCarModel = 0x1234 + 0x45DE3784;
       },
       "car_lamborghini", "Lamborghini Murci\xC3\xA9lago LP640"},
      {"the fixed event", kFixedHandle,
       [](sim::HostState& h) {
         h.raceCarIsWorldCar = 1;
         h.worldCarName = "Pagani Zonda F";
       },
       "car_bmw", "BMW M3 GTR"},
      {"race car record", 0x1234, [](sim::HostState& h) { h.raceCarName = "Cop SUV"; },
       "car_police", "Cop SUV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The session's start sends a presence of its own, so the log is emptied after it and before
    // the tick. The host is reset before the case's answers go in, or they would be lost.
    ResetPresenceCache();
    StartDiscordSession();
    fake::ResetDiscord();
    sim::ResetHost();
    sim::Host().raceHandle = c.raceHandle;
    sim::Host().raceType = 4;
    sim::Host().raceGate = 0;
    c.setUp(sim::Host());
    ActivityTick(1.0f);
    const auto updates = Updates();
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].smallImageKey, c.key);
    EXPECT_EQ(updates[0].smallImageText, c.text);
    // The car goes out before the race's texts, so the first update still has the details of the
    // boot presence.
    EXPECT_EQ(updates[0].details, "Booting up...");
  }
}

// No make, no model, or no name address: the small image keeps what was shown before.
TEST_F(VehicleIdentityTest, RaceCarWithoutAMakeLeavesTheSmallImageAlone) {
  // Published once for the four cases. The cache is not reset between them, so the Ford has to
  // survive each tick in turn.
  Publish({.smallImageKey = "car_ford", .smallImageText = "Ford GT"});
  const std::function<void(sim::HostState&)> cars[] = {
      [](sim::HostState& h) { h.raceCarName = "Prototype X"; },
      [](sim::HostState& h) {
        h.raceCarIsModel = 1;
        // A distance of 99 is in no row of the model table, so the car has no name and no make.
        h.raceCarModel = 0x1234 + 99;
      },
      [](sim::HostState& h) { h.raceCarIsWorldCar = 1; },
      [](sim::HostState&) {},
  };
  int index = 0;
  for (const auto& car : cars) {
    SCOPED_TRACE(index++);
    sim::ResetHost();
    sim::Host().raceHandle = 0x1234;
    sim::Host().raceType = 4;
    sim::Host().raceGate = 0;
    car(sim::Host());
    ActivityTick(1.0f);
    EXPECT_STREQ(CurrentPresenceCache().current[kSmallImageKeySlot], "car_ford");
    EXPECT_STREQ(CurrentPresenceCache().current[kSmallImageTextSlot], "Ford GT");
  }
}

}  // namespace
}  // namespace tarvesk
