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

// The routine's answer is untrusted: a pointer that is no readable text keeps the last name,
// as a null one does, and is still returned to the game unchanged. The simulated memory ends
// the run on any read outside readable memory.
TEST_F(LocationHooksTest, PointerThatIsNoReadableTextKeepsThePreviousName) {
  const struct {
    const char* name;
    uint32_t pointer;
  } cases[] = {
      {"top bit set", 0x80001000u},
      {"all bits set", 0xFFFFFFFFu},
      {"one: positive, but nothing is mapped there", 1u},
      {"unmapped page or guard page", 0x00AF0000u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Host().locationNamePointer.reset();
    sim::Host().locationName = "MASON ST BRIDGE";
    LocationNameHook(kObject);
    const uint32_t updates = LocationUpdates;
    sim::Host().locationNamePointer = c.pointer;
    EXPECT_EQ(LocationNameHook(kObject),
              reinterpret_cast<const char*>(static_cast<uintptr_t>(c.pointer)));
    EXPECT_STREQ(LocationName, "Mason St Bridge");
    EXPECT_EQ(LocationUpdates, updates);
  }
}

// A name is read only as far as readable memory goes: one without a NUL that ends where its
// region does is taken up to there, and one longer than a text is cut at 127 bytes.
TEST_F(LocationHooksTest, NameIsReadOnlyUpToTheEndOfItsReadableMemory) {
  const std::string name = "KEMPTON DOCKS";
  // 0x032F0000 starts a block of the simulated memory that is not readable.
  const uint32_t endsAtTheBlock = 0x032F0000u - static_cast<uint32_t>(name.size());
  const struct {
    const char* name;
    std::string text;
    uint32_t address;
    bool terminated;
    std::string stored;
  } cases[] = {
      {"unterminated, its last byte the last readable one", name, endsAtTheBlock, false,
       "Kempton Docks"},
      {"its NUL the last readable byte", name, endsAtTheBlock - 1, true, "Kempton Docks"},
      {"unterminated, a byte before the end", "X", 0x032F0000u - 1, false, "X"},
      {"unterminated among readable bytes: cut at 127", name, 0x03400000u, false,
       "Kempton Docks" + std::string(114, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::strcpy(LocationName, "Previous Place");
    sim::Host().locationName = c.text;
    sim::Host().locationNameAddress = c.address;
    sim::Host().locationNameTerminated = c.terminated;
    EXPECT_EQ(LocationNameHook(kObject), sim::Host().locationName->c_str());
    EXPECT_EQ(std::string(LocationName), c.stored);
  }
}

// Readability is asked once per pointer value; the hook is not on the tick's path, but the
// game calls it again and again with the same name.
TEST_F(LocationHooksTest, ReadabilityIsAskedOncePerPointerValue) {
  sim::Host().locationName = "STEYNE AQUEDUCT";
  sim::Host().locationNameAddress = 0x03500000u;
  LocationNameHook(kObject);
  const uint32_t asked = sim::Host().memoryQueries;
  for (int call = 0; call < 5; ++call) LocationNameHook(kObject);
  EXPECT_EQ(sim::Host().memoryQueries, asked);
  sim::Host().locationNameAddress = 0x03600000u;
  sim::Host().locationName = "MASON ST BRIDGE";
  LocationNameHook(kObject);
  EXPECT_EQ(sim::Host().memoryQueries, asked + 1);
  EXPECT_STREQ(LocationName, "Mason St Bridge");
}

}  // namespace
}  // namespace tarvesk
