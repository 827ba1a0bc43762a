/*
 * Checks what the presence shows outside a race: the front end's activity for each world mode,
 * free roam with the place and the car, and a chase in the world. A test sets the answers in
 * sim::Host(), with InFrontEnd or Driving for the common ones, runs a tick, and compares the
 * recorded updates and the calls made. Most tests use WorldTick, which reads, composes and
 * publishes; those that need the game's race type or the tick's result go through ActivityTick.
 * The host, the presence cache, the update log, LocationName and HoldFlag outlive a tick, so
 * Restart comes before each test and before each case that must not see the last one's state.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "activity/activity.h"
#include "activity/location_hooks.h"
#include "booted_session.h"
#include "fake_discord.h"
#include "plain_tick.h"
#include "presence/presence.h"
#include "sim_host.h"

namespace tarvesk {
namespace {

using fake::RecordedPresence;
using Routines = std::vector<std::string>;

// Has to be nonzero, since an object of 0 ends the front end's path, and distinct enough to be
// recognised when it comes back as the argument of GetWorldMode.
constexpr uint32_t kFrontEnd = 0x0BB0C000;
constexpr char kTitle[] = "Need for Speed: Carbon";
constexpr char kMurcielagoLatin1[] = "Lamborghini Murci\xE9lago";

// The six texts of an update, in the order the expected values are written in: state, details,
// then key and text of the large and of the small image.
struct Texts {
  std::string state, details, largeImageKey, largeImageText, smallImageKey, smallImageText;
};

// A text that was not sent becomes "<null>", so an expected "" matches only a text that was sent
// empty.
Texts TextsOf(const RecordedPresence& update) {
  return Texts{update.state.value_or("<null>"),         update.details.value_or("<null>"),
               update.largeImageKey.value_or("<null>"), update.largeImageText.value_or("<null>"),
               update.smallImageKey.value_or("<null>"), update.smallImageText.value_or("<null>")};
}

// Compares field by field, so that a failure names the slot that differs.
void ExpectTexts(const RecordedPresence& update, const Texts& expected) {
  const Texts actual = TextsOf(update);
  EXPECT_EQ(actual.state, expected.state);
  EXPECT_EQ(actual.details, expected.details);
  EXPECT_EQ(actual.largeImageKey, expected.largeImageKey);
  EXPECT_EQ(actual.largeImageText, expected.largeImageText);
  EXPECT_EQ(actual.smallImageKey, expected.smallImageKey);
  EXPECT_EQ(actual.smallImageText, expected.smallImageText);
}

class WorldActivitiesTest : public ::testing::Test {
 protected:
  // Restart is kept apart from SetUp so that a test with a table can begin each row from the same
  // state.
  void SetUp() override { Restart(); }

  // A game session just past the boot presence, with nothing captured by the hooks yet.
  static void Restart() { sim::StartBootedSession(); }

  // Sets what leads to the world mode. Cash and the completion figures are left to the test; an
  // unwritten one counts as 0. A name other than "Player" is needed, or the front end stops before
  // it asks for the mode.
  static void InFrontEnd(int32_t worldMode) {
    sim::Host().playerName = "Kay";
    sim::Host().inWorld = 0;
    sim::Host().frontEndObject = kFrontEnd;
    sim::Host().worldMode = worldMode;
  }

  // Leaves the front end's answers in place, so a test can go from the front end to driving and
  // back within one session.
  static void Driving(const char* carName) {
    sim::Host().playerName = "Kay";
    sim::Host().inWorld = 1;
    sim::Host().worldCarName = carName;
  }

  // What the world showed last: a car in the small image, as driving leaves it.
  static void ShowCar(const char* key, const char* name) {
    // The null arguments leave their slots as they are. Emptying the log keeps this update out of
    // the test's count.
    SetPresence(nullptr, nullptr, nullptr, nullptr, key, name, 0);
    fake::ResetDiscord();
  }

  // Returns a copy, so a list taken before a later tick does not grow with it and has to be
  // fetched again.
  static std::vector<RecordedPresence> Updates() { return fake::Log().updates; }

  // A world tick read, composed and published, with the race context's three calls (the same
  // on every path) taken off the record, so that a case lists the world's own calls.
  static void WorldTick() {
    std::vector<sim::HostCall>& calls = sim::Host().calls;
    // A position, not an iterator: the tick appends to this same vector, and growth would make an
    // iterator invalid.
    const auto before = static_cast<std::ptrdiff_t>(calls.size());
    sim::ReadComposePublish();
    // A failure here returns from WorldTick only, and the test goes on; the check keeps the three
    // reads and the erase below inside the vector.
    ASSERT_GE(calls.size(), static_cast<std::size_t>(before) + 3);
    const auto context = calls.begin() + before;
    EXPECT_EQ((Routines{context[0].routine, context[1].routine, context[2].routine}),
              (Routines{"GetRaceHandle", "GetEventName", "GetRaceType"}));
    // Calls of earlier ticks stay on the record. In a test with two ticks CalledRoutines therefore
    // lists both, less the three calls of each.
    calls.erase(context, context + 3);
  }
};

TEST_F(WorldActivitiesTest, FrontEndShowsOneActivityPerWorldModeAndClearsTheCar) {
  // The order matters: the name can stop the front end before the cash is asked for, and the
  // object has to be known before its mode can be. Completion figures follow the mode, as it
  // decides which of them are needed.
  const Routines before = {"GetPlayerName", "InWorld", "GetCash", "FrontEndObject", "GetWorldMode"};
  const Routines none = {};
  const Routines career = {"GetCareerCompletion"};
  const Routines menu = {"GetChallengeSeriesCompletion", "GetGameCompletion"};
  const Texts safehouse = {
      "Cash: 1,250", "Career Completion: 45%", "world_safehouse", "Safehouse", "", ""};
  const Texts carLot = {"Cash: 1,250", "", "world_carlot", "Car Lot", "", ""};
  const Texts mainMenu = {
      "Challenge Series Completion: 37%", "Game Completion: 50%", "game_logo", "Main Menu", "", ""};
  const Texts starter = {"", "Choosing a starter car...", "game_logo", kTitle, "", ""};
  const Texts neutral = {"", "", "game_logo", kTitle, "", ""};
  // Modes 1, 2, 3 and 9 are the safehouse, 4 to 7 the car lot, 8 the main menu and 10 the starter
  // car. Any other value must fall to the neutral texts, so the table also tries 0, both sides of
  // the known modes and the two ends of the int32 range.
  const struct {
    int32_t worldMode;
    const Texts& shown;
    const Routines& completionCalls;
  } cases[] = {
      {1, safehouse, career},     {2, safehouse, career}, {3, safehouse, career},
      {9, safehouse, career},     {4, carLot, none},      {5, carLot, none},
      {6, carLot, none},          {7, carLot, none},      {8, mainMenu, menu},
      {10, starter, none},        {0, neutral, none},     {11, neutral, none},
      {12, neutral, none},        {-1, neutral, none},    {INT32_MIN, neutral, none},
      {INT32_MAX, neutral, none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.worldMode);
    Restart();
    // Puts a car in the small image first; otherwise the empty pair expected below would be there
    // already and would not show that the front end clears it.
    ShowCar("car_bmw", "BMW M3 GTR");
    InFrontEnd(c.worldMode);
    sim::Host().cash = 1250;
    // The career and game figures are fractions and the challenge series figure is a percentage:
    // 0.456 gives 45%, 0.5 gives 50% and 37.9 gives 37%.
    sim::Host().careerCompletion = 0.456f;
    sim::Host().challengeSeriesCompletion = 37.9f;
    sim::Host().gameCompletion = 0.5f;

    WorldTick();

    const std::vector<RecordedPresence> updates = Updates();
    // One update carries both the new texts and the cleared car. The neutral modes send one too,
    // as they replace the boot presence's details.
    ASSERT_EQ(updates.size(), 1u);
    ExpectTexts(updates[0], c.shown);
    Routines expectedCalls = before;
    expectedCalls.insert(expectedCalls.end(), c.completionCalls.begin(), c.completionCalls.end());
    EXPECT_EQ(sim::CalledRoutines(), expectedCalls);
    const std::vector<sim::HostCall> mode = sim::CallsTo("GetWorldMode");
    ASSERT_EQ(mode.size(), 1u);
    EXPECT_EQ(mode[0].args[0], kFrontEnd);
  }
}

TEST_F(WorldActivitiesTest, CashTextGroupsThousandsAndPrintsNegativeAmountsWhole) {
  // Groups after the first keep their zeros, so 1005 is "1,005" and not "1,5". Negative amounts
  // get no separators, which also spares INT32_MIN a change of sign that int32 cannot hold.
  const struct {
    std::optional<int32_t> cash;
    const char* text;
  } cases[] = {
      {std::nullopt, "Cash: 0"},
      {-250, "Cash: -250"},
      {-1234, "Cash: -1234"},
      {999, "Cash: 999"},
      {1005, "Cash: 1,005"},
      {999999, "Cash: 999,999"},
      {1000000, "Cash: 1,000,000"},
      {INT32_MAX, "Cash: 2,147,483,647"},
      {INT32_MIN, "Cash: -2147483648"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Restart();
    // Mode 5 is a car lot, whose only changing text is the cash.
    InFrontEnd(5);
    sim::Host().cash = c.cash;

    WorldTick();

    const std::vector<RecordedPresence> updates = Updates();
    ASSERT_EQ(updates.size(), 1u);
    ExpectTexts(updates[0], {c.text, "", "world_carlot", "Car Lot", "", ""});
  }
}

TEST_F(WorldActivitiesTest, CompletionTextsScaleInSinglePrecisionAndFloor) {
  const struct {
    int32_t worldMode;
    std::optional<float> career, challengeSeries, game;
    const char* state;
    const char* details;
  } cases[] = {
      {3, 0.456f, {}, {}, "Cash: 0", "Career Completion: 45%"},
      // 0.57 times 100 is 57 in single precision; kept in double it would floor to 56.
      {3, 0.57f, {}, {}, "Cash: 0", "Career Completion: 57%"},
      {3, 1.0f, {}, {}, "Cash: 0", "Career Completion: 100%"},
      {3, {}, {}, {}, "Cash: 0", "Career Completion: 0%"},
      // Floored, not truncated: a sliver below zero shows -1.
      {3, -0.001f, {}, {}, "Cash: 0", "Career Completion: -1%"},
      {8, {}, 37.9f, 0.5f, "Challenge Series Completion: 37%", "Game Completion: 50%"},
      // The challenge series figure is a percentage already and is not scaled.
      {8, {}, 0.5f, 1.0f, "Challenge Series Completion: 0%", "Game Completion: 100%"},
      {8, {}, 99.99f, 0.57f, "Challenge Series Completion: 99%", "Game Completion: 57%"},
      {8, {}, {}, {}, "Challenge Series Completion: 0%", "Game Completion: 0%"},
      // Each figure is preset to 0 before its own call: a game completion that is not written
      // shows 0, never the challenge series figure scaled as a fraction (37.9 read 3790%).
      {8, {}, 0.25f, {}, "Challenge Series Completion: 0%", "Game Completion: 0%"},
      {8, {}, 37.9f, {}, "Challenge Series Completion: 37%", "Game Completion: 0%"},
      {8, {}, {}, 0.5f, "Challenge Series Completion: 0%", "Game Completion: 50%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.details);
    Restart();
    InFrontEnd(c.worldMode);
    // A figure left empty is one the game's routine does not write, so the text shows the preset 0
    // and not something left from another call.
    sim::Host().careerCompletion = c.career;
    sim::Host().challengeSeriesCompletion = c.challengeSeries;
    sim::Host().gameCompletion = c.game;

    WorldTick();

    const std::vector<RecordedPresence> updates = Updates();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].state, c.state);
    EXPECT_EQ(updates[0].details, c.details);
  }
}

// Steady ticks reuse what they printed; every change of a value must still reach the texts,
// back and forth, and a -0 from the game is not the same value as 0.
TEST_F(WorldActivitiesTest, FrontEndTextsFollowTheGamesValuesFromTickToTick) {
  // The rows run in one session without a Restart, since what a tick remembers from the row before
  // is what is tested. Neighbouring rows differ in at least one text, so each must send exactly
  // one update. The -0 row needs care: -0.0f == 0.0f is true, so a plain comparison of floats
  // would keep "0%" or "-0%" a tick too long.
  const struct {
    int32_t worldMode;
    int32_t cash;
    float completion;
    const char* state;
    const char* details;
  } ticks[] = {
      {3, 1250, 0.5f, "Cash: 1,250", "Career Completion: 50%"},
      {3, 2500, 0.5f, "Cash: 2,500", "Career Completion: 50%"},
      {3, 2500, 0.25f, "Cash: 2,500", "Career Completion: 25%"},
      {3, 1250, 0.5f, "Cash: 1,250", "Career Completion: 50%"},
      {3, 1250, -0.0f, "Cash: 1,250", "Career Completion: -0%"},
      {3, 1250, 0.0f, "Cash: 1,250", "Career Completion: 0%"},
      {8, 1250, 0.5f, "Challenge Series Completion: 0%", "Game Completion: 50%"},
      {8, 1250, 12.0f, "Challenge Series Completion: 12%", "Game Completion: 1200%"},
      {8, 1250, 0.5f, "Challenge Series Completion: 0%", "Game Completion: 50%"},
      {4, 7, 0.0f, "Cash: 7", ""},
  };
  for (const auto& tick : ticks) {
    SCOPED_TRACE(std::string(tick.state) + " / " + tick.details);
    InFrontEnd(tick.worldMode);
    sim::Host().cash = tick.cash;
    // One number feeds the three figures: 12.0 reads 12% as the challenge series and 1200% as the
    // game's completion, while 0.5 reads 0% and 50%.
    sim::Host().careerCompletion = tick.completion;
    sim::Host().challengeSeriesCompletion = tick.completion;
    sim::Host().gameCompletion = tick.completion;
    fake::ResetDiscord();

    WorldTick();

    ASSERT_EQ(fake::UpdateCount(), 1u);
    EXPECT_EQ(Updates()[0].state, tick.state);
    EXPECT_EQ(Updates()[0].details, tick.details);
  }
}

TEST_F(WorldActivitiesTest, PlaceholderPlayerNameStopsTheFrontEndBeforeAnythingElseIsAsked) {
  // Mode 3 would show the safehouse, so it is the name alone that keeps the presence from
  // changing.
  InFrontEnd(3);
  sim::Host().playerName = "Player";

  WorldTick();

  EXPECT_EQ(fake::UpdateCount(), 0u);
  EXPECT_EQ(sim::CalledRoutines(), (Routines{"GetPlayerName", "InWorld"}));
  const std::vector<sim::HostCall> name = sim::CallsTo("GetPlayerName");
  ASSERT_EQ(name.size(), 1u);
  EXPECT_EQ(name[0].args[0], 32);
  // The boot presence stays.
  EXPECT_STREQ(CurrentPresenceCache().current[kDetailsSlot], "Booting up...");
}

TEST_F(WorldActivitiesTest, OnlyTheExactPlaceholderNameStopsTheFrontEnd) {
  // A different case, one letter more, one letter less, an empty name and an unwritten one: a
  // comparison that ignores case or looks at a prefix only would stop one of these.
  const std::optional<std::string> names[] = {std::nullopt, "",        "player",
                                              "PLAYER",     "Players", "Playe"};
  for (const auto& name : names) {
    SCOPED_TRACE(name.value_or("<not written>"));
    Restart();
    // Mode 10 shows a fixed text, which tells that the front end was reached without any figures
    // to set.
    InFrontEnd(10);
    sim::Host().playerName = name;

    WorldTick();

    ASSERT_EQ(fake::UpdateCount(), 1u);
    EXPECT_EQ(Updates()[0].details, "Choosing a starter car...");
  }
}

TEST_F(WorldActivitiesTest, PlaceholderNameDoesNotStopDriving) {
  Driving("BMW M3 GTR");
  sim::Host().playerName = "Player";

  WorldTick();

  const std::vector<RecordedPresence> updates = Updates();
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0].details, "Currently Exploring");
  EXPECT_EQ(updates[1].smallImageKey, "car_bmw");
}

TEST_F(WorldActivitiesTest, NoFrontEndObjectPublishesNothingAndNeverAsksForTheMode) {
  InFrontEnd(3);
  // Has to come after InFrontEnd, which sets a nonzero object.
  sim::Host().frontEndObject = 0;
  sim::Host().cash = 1250;

  WorldTick();

  EXPECT_EQ(fake::UpdateCount(), 0u);
  // The cash is fetched before the object is looked at; nothing after it is called.
  EXPECT_EQ(sim::CalledRoutines(),
            (Routines{"GetPlayerName", "InWorld", "GetCash", "FrontEndObject"}));
}

TEST_F(WorldActivitiesTest, FreeRoamShowsThePlaceThenTheCar) {
  // Writes the buffer that the location hook fills, so the place is known without running the
  // hook.
  std::strcpy(LocationName, "Mason St Bridge");
  Driving("BMW M3 GTR");

  WorldTick();

  const std::vector<RecordedPresence> updates = Updates();
  // The place and the car are two publishes. The first still has an empty small image, and the
  // second repeats the place's texts because an update carries the whole presence.
  ASSERT_EQ(updates.size(), 2u);
  ExpectTexts(updates[0],
              {"Mason St Bridge", "Currently Exploring", "world_freeroam", "Free Roam", "", ""});
  ExpectTexts(updates[1], {"Mason St Bridge", "Currently Exploring", "world_freeroam", "Free Roam",
                           "car_bmw", "BMW M3 GTR"});
  // The car is found before the chase is asked about, and the chase is asked about with -1.
  EXPECT_EQ(sim::CalledRoutines(),
            (Routines{"GetPlayerName", "InWorld", "WorldCarName", "GetPursuitPresent"}));
  EXPECT_EQ(sim::CallsTo("GetPursuitPresent")[0].args[0], -1);

  // Nothing changed: the next tick sends nothing.
  WorldTick();
  // The log was not emptied, so the count stays at the first tick's two.
  EXPECT_EQ(fake::UpdateCount(), 2u);
}

TEST_F(WorldActivitiesTest, FreeRoamBeforeTheLocationHookRanShowsAnEmptyState) {
  // LocationName is left alone here. The empty state depends on Restart having cleared what an
  // earlier test wrote to it.
  Driving("BMW M3 GTR");

  WorldTick();

  ASSERT_GE(fake::UpdateCount(), 1u);
  EXPECT_EQ(Updates()[0].state, "");
  EXPECT_EQ(Updates()[0].details, "Currently Exploring");
}

TEST_F(WorldActivitiesTest, LocationCapturedByTheHookReachesTheNextTick) {
  sim::Host().locationName = "DEVIL'S CREEK PASS";
  // The hook is given an address as the game would give it; the text itself comes from the host's
  // locationName.
  static int object;
  LocationNameHook(&object);
  Driving("BMW M3 GTR");

  WorldTick();

  ASSERT_GE(fake::UpdateCount(), 1u);
  // The game's capitals become a capital at the start of each word. The S after the apostrophe
  // starts no word and stays small.
  EXPECT_EQ(Updates()[0].state, "Devil's Creek Pass");
}

TEST_F(WorldActivitiesTest, HoldKeepsTheShownTextsAndStillUpdatesTheCar) {
  std::strcpy(LocationName, "Mason St Bridge");
  SetPresence("1st Place", "Circuit (Final Lap)", "map_example", "Example Track", "car_bmw",
              "BMW M3 GTR", 0);
  fake::ResetDiscord();
  // With the flag set the place is not published, though LocationName holds one. The car is still
  // composed on each tick.
  HoldFlag = 1;

  // Same car as the race's: nothing at all to send.
  Driving("BMW M3 GTR");
  WorldTick();
  EXPECT_EQ(fake::UpdateCount(), 0u);

  // Another car: only the car pair changes; the race's texts stay.
  Driving("Dodge Viper SRT-10");
  WorldTick();
  std::vector<RecordedPresence> updates = Updates();
  // The list runs over the whole test: none from the first tick, one from this one, and a second
  // once the hold is lifted.
  ASSERT_EQ(updates.size(), 1u);
  ExpectTexts(updates[0], {"1st Place", "Circuit (Final Lap)", "map_example", "Example Track",
                           "car_dodge", "Dodge Viper SRT-10"});

  // The hold is lifted: free roam comes back.
  HoldFlag = 0;
  WorldTick();
  updates = Updates();
  ASSERT_EQ(updates.size(), 2u);
  // One update is enough here, since the car was already shown during the hold.
  ExpectTexts(updates[1], {"Mason St Bridge", "Currently Exploring", "world_freeroam", "Free Roam",
                           "car_dodge", "Dodge Viper SRT-10"});
}

TEST_F(WorldActivitiesTest, WorldCarKeyAndDisplayName) {
  // A whole Latin-1 spelling from the table is shown in ASCII. Near misses keep their accent, and
  // the byte E9 reaches Discord as C3 A9.
  const struct {
    const char* fromGame;
    const char* key;
    const char* shown;
  } cases[] = {
      {"BMW M3 GTR", "car_bmw", "BMW M3 GTR"},
      {kMurcielagoLatin1, "car_lamborghini", "Lamborghini Murcielago"},
      {"Lamborghini Murci\xE9lago LP640", "car_lamborghini", "Lamborghini Murcielago LP640"},
      // Only the two whole spellings are rewritten (others go to Discord in UTF-8).
      {"Lamborghini Murci\xE9lag", "", "Lamborghini Murci\xC3\xA9lag"},
      {"Lamborghini Murci\xE9lago LP64", "", "Lamborghini Murci\xC3\xA9lago LP64"},
      {"Lamborghini Murci\xE9lago LP6400", "", "Lamborghini Murci\xC3\xA9lago LP6400"},
      // A car without a brand still shows its name, with an empty image key.
      {"Prototype Car", "", "Prototype Car"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    Restart();
    Driving(c.fromGame);

    WorldTick();

    const std::vector<RecordedPresence> updates = Updates();
    // The second update comes even for a car without a brand: its key equals the empty one already
    // there, but its name is new.
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[1].smallImageKey, c.key);
    EXPECT_EQ(updates[1].smallImageText, c.shown);
  }
}

TEST_F(WorldActivitiesTest, FrontEndClearsTheCarAndDrivingPublishesItAgain) {
  std::strcpy(LocationName, "Mason St Bridge");
  Driving(kMurcielagoLatin1);
  WorldTick();
  ASSERT_EQ(fake::UpdateCount(), 2u);

  InFrontEnd(0);
  WorldTick();
  // The front end needs one update where driving needs two, because its texts and the cleared car
  // go out together.
  ASSERT_EQ(fake::UpdateCount(), 3u);
  ExpectTexts(Updates()[2], {"", "", "game_logo", kTitle, "", ""});

  Driving(kMurcielagoLatin1);
  WorldTick();
  const std::vector<RecordedPresence> updates = Updates();
  ASSERT_EQ(updates.size(), 5u);
  // The fourth update brings the place back and the fifth the car, although this same car was
  // shown before: the front end cleared it, so it counts as a change.
  ExpectTexts(updates[4], {"Mason St Bridge", "Currently Exploring", "world_freeroam", "Free Roam",
                           "car_lamborghini", "Lamborghini Murcielago"});
}

// Through the tick handler, so that the race type the world path hands on is the one the game
// wrote (or the -1 preset when it wrote none).
TEST_F(WorldActivitiesTest, ChaseInTheWorldWinsOverFreeRoamAndHold) {
  // Race type 0 gives the escape without asking for the busted flag. The other two rows are
  // negative, one by the -1 preset, and there the flag is asked for and decides the text.
  const struct {
    std::optional<int32_t> raceType;
    const char* details;
    bool asksBusted;
  } cases[] = {
      {0, "Pursuit Escaped!", false},
      {std::nullopt, "Busted!", true},
      {-7, "Busted!", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.details);
    Restart();
    // The place and the hold are both set, so either would show in the updates if the chase did
    // not come first.
    std::strcpy(LocationName, "Mason St Bridge");
    HoldFlag = 1;
    Driving("BMW M3 GTR");
    sim::Host().raceType = c.raceType;
    sim::Host().pursuitPresent = 1;
    sim::Host().bustedFlag = 1;
    sim::Host().tickResult = 0x1234;

    // The handler must hand back the result of the game's own tick, whatever it publishes.
    EXPECT_EQ(ActivityTick(0.25f), 0x1234);

    const std::vector<RecordedPresence> updates = Updates();
    ASSERT_EQ(updates.size(), 2u);
    // A chase that has ended sends its texts and image as one update, and the place's name is not
    // used as its state.
    ExpectTexts(updates[0], {"", c.details, "world_pursuit", "Pursuit", "", ""});
    ExpectTexts(updates[1], {"", c.details, "world_pursuit", "Pursuit", "car_bmw", "BMW M3 GTR"});
    EXPECT_EQ(sim::CallsTo("GetBustedFlag").size(), c.asksBusted ? 1u : 0u);
  }
}

TEST_F(WorldActivitiesTest, ChaseThatIsOnSendsItsTextsItsImageAndTheCar) {
  Driving("BMW M3 GTR");
  sim::Host().pursuitPresent = 1;
  // 75.5 seconds print as 1:15.50. The text shows the timer itself, not the 14.5 seconds between
  // it and the reference.
  sim::Host().escapeTimer = 75.5f;
  sim::Host().escapeTimerReference = 90.0f;

  WorldTick();

  const std::vector<RecordedPresence> updates = Updates();
  ASSERT_EQ(updates.size(), 3u);
  // A chase that is on sends its texts before its image, so the first update still has the large
  // image of the boot presence.
  ExpectTexts(updates[0], {"Time to escape: 1:15.50", "Cooldown", "game_logo", kTitle, "", ""});
  ExpectTexts(updates[1],
              {"Time to escape: 1:15.50", "Cooldown", "world_pursuit", "Pursuit", "", ""});
  ExpectTexts(updates[2], {"Time to escape: 1:15.50", "Cooldown", "world_pursuit", "Pursuit",
                           "car_bmw", "BMW M3 GTR"});
}

TEST_F(WorldActivitiesTest, FrontEndThroughTheTickForRaceTypeZeroAndNone) {
  // Neither value counts as a race, so the tick has to go on to the world path and show the car
  // lot of mode 4.
  const std::optional<int32_t> raceTypes[] = {0, std::nullopt};
  for (const auto& raceType : raceTypes) {
    SCOPED_TRACE(raceType.value_or(-1));
    Restart();
    InFrontEnd(4);
    sim::Host().raceType = raceType;
    sim::Host().cash = 1250;

    ActivityTick(1.0f);

    ASSERT_EQ(fake::UpdateCount(), 1u);
    ExpectTexts(Updates()[0], {"Cash: 1,250", "", "world_carlot", "Car Lot", "", ""});
  }
}

}  // namespace
}  // namespace tarvesk
