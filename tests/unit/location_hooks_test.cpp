#include "activity/location_hooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_discord.h"
#include "presence/presence.h"
#include "sim_host.h"

namespace tarvesk {
namespace {

class LocationHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::ResetHost();
    fake::ResetDiscord();
    ResetPresenceCache();
    std::memset(LocationName, 0, sizeof LocationName);
    HoldFlag = 0;
  }
};

int objectMarker = 0;
void* const kObject = &objectMarker;

TEST_F(LocationHooksTest, HandlersPassObjectAndArgumentThroughAndReturnTheGamesResult) {
  sim::Host().holdSetResult = 0x7F00AA01;
  EXPECT_EQ(HoldSetHook(kObject, -77), 0x7F00AA01);
  EXPECT_EQ(sim::Host().lastObject, kObject);
  EXPECT_EQ(sim::Host().lastArgument, -77);

  sim::Host().holdClearResult = -5;
  EXPECT_EQ(HoldClearHook(kObject, 123456), -5);
  EXPECT_EQ(sim::Host().lastObject, kObject);
  EXPECT_EQ(sim::Host().lastArgument, 123456);

  // The game's own pointer comes back, not the copy: the caller may keep using the original.
  sim::Host().locationName = "STEYNE AQUEDUCT";
  const char* returned = LocationNameHook(kObject);
  EXPECT_EQ(returned, sim::Host().locationName->c_str());
  EXPECT_STREQ(returned, "STEYNE AQUEDUCT");
  EXPECT_EQ(sim::Host().lastObject, kObject);

  // Each handler reaches the game's routine exactly once, and none of them publishes.
  EXPECT_EQ(sim::CalledRoutines(),
            (std::vector<std::string>{"CallHoldSetRoutine", "CallHoldClearRoutine",
                                      "CallLocationNameRoutine"}));
  EXPECT_EQ(fake::UpdateCount(), 0u);
}

TEST_F(LocationHooksTest, ResultIsReturnedAlsoWhenTheFlagDoesNotChange) {
  sim::Host().holdSetResult = 11;
  EXPECT_EQ(HoldSetHook(kObject, 0), 11);
  sim::Host().holdSetResult = 12;
  EXPECT_EQ(HoldSetHook(kObject, 0), 12);
  EXPECT_EQ(HoldFlag, 1);
  sim::Host().holdClearResult = 21;
  EXPECT_EQ(HoldClearHook(kObject, 0), 21);
  sim::Host().holdClearResult = 22;
  EXPECT_EQ(HoldClearHook(kObject, 0), 22);
  EXPECT_EQ(HoldFlag, 0);
}

TEST_F(LocationHooksTest, HoldFlagIsThePlainLastCallNotACount) {
  HoldSetHook(kObject, 0);
  HoldSetHook(kObject, 0);
  HoldClearHook(kObject, 0);
  EXPECT_EQ(HoldFlag, 0);

  HoldClearHook(kObject, 0);
  HoldSetHook(kObject, 0);
  EXPECT_EQ(HoldFlag, 1);
}

TEST_F(LocationHooksTest, NamesAreStoredTitleCased) {
  const struct {
    const char* fromGame;
    const char* stored;
  } cases[] = {
      {"STEYNE AQUEDUCT", "Steyne Aqueduct"},
      {"DEVIL'S CREEK PASS", "Devil's Creek Pass"},
      {"MASON ST BRIDGE", "Mason St Bridge"},
      {"TWO  SPACES", "Two  Spaces"},
      {"A", "A"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fromGame);
    std::strcpy(LocationName, "Previous Place");
    sim::Host().locationName = c.fromGame;
    EXPECT_EQ(LocationNameHook(kObject), sim::Host().locationName->c_str());
    EXPECT_STREQ(LocationName, c.stored);
  }
}

TEST_F(LocationHooksTest, LongNameIsCutTo127BytesBeforeTitleCasing) {
  // 200 bytes: twenty words of ten, so the cut at 127 lands inside the thirteenth word.
  std::string longName;
  for (int i = 0; i < 20; ++i) longName += "ABCDEFGHI ";
  sim::Host().locationName = longName;

  const char* returned = LocationNameHook(kObject);

  EXPECT_EQ(returned, sim::Host().locationName->c_str());
  EXPECT_EQ(std::strlen(returned), 200u);  // the game's text is left alone
  std::string expected;
  for (int i = 0; i < 12; ++i) expected += "Abcdefghi ";
  expected += "Abcdefg";
  EXPECT_EQ(std::string(LocationName), expected);
}

TEST_F(LocationHooksTest, NullNameKeepsThePreviousNameAndIsReturned) {
  sim::Host().locationName = "MASON ST BRIDGE";
  LocationNameHook(kObject);
  sim::Host().locationName.reset();

  EXPECT_EQ(LocationNameHook(kObject), nullptr);
  EXPECT_STREQ(LocationName, "Mason St Bridge");
}

}  // namespace
}  // namespace tarvesk
