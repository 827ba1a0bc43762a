// The host seam's own checks (checked_reads.cpp) under a tick: what the game's pointer
// globals and text routines hand over is untrusted. The simulated memory image ends the run
// on any read outside readable memory, so every case below also checks that nothing reads
// where it must not.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "activity/activity.h"
#include "booted_session.h"
#include "fake_discord.h"
#include "host/host.h"
#include "presence/presence.h"
#include "sim_host.h"

namespace tarvesk {
namespace {

constexpr uint32_t kHandle = 0x0BADF00Du;

const char* Slot(PresenceSlot slot) { return CurrentPresenceCache().current[slot]; }

class CheckedReadsTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::StartBootedSession(); }

  // A circuit with the player 2nd on lap 2 of 3, when the status object can be read.
  static void LapRace(int32_t raceType, uint32_t status) {
    sim::HostState& host = sim::Host();
    host.raceHandle = kHandle;
    host.raceType = raceType;
    host.raceGate = 0;
    host.eventName = "NOWHERE ROAD";
    host.lapCount = 3;
    host.playerRaceStatus = status;
    host.playerPlace = 2;
    host.playerLapsCompleted = 1;
  }
};

// Place and laps read through one rule: what fails it shows exactly what a global of 0 shows.
TEST_F(CheckedReadsTest, StatusObjectThatFailsTheRuleReadsAsNoObjectForPlaceAndLaps) {
  // 0x00AF0000 starts a block of the simulated memory that is not readable.
  const struct {
    const char* name;
    uint32_t status;
    bool object;
    bool asked;  // whether the system had to be asked about the memory
  } cases[] = {
      {"readable object", 0x00A10000u, true, true},
      {"fields end exactly where readable memory does", 0x00AF0000u - 0x68, true, true},
      {"zero", 0, false, false},
      {"top bit set, as a status of 0x80001000", 0x80001000u, false, false},
      {"all bits set", 0xFFFFFFFFu, false, false},
      {"one: positive, but nothing is mapped there", 0x00000001u, false, true},
      {"unmapped page or guard page", 0x00AF0000u, false, true},
      {"place readable, laps not", 0x00AF0000u - 0x60, false, true},
  };
  for (const int32_t raceType : {1, 14}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", race type " + std::to_string(raceType));
      sim::StartBootedSession();
      LapRace(raceType, c.status);
      ActivityTick(1.0f);
      const std::string lapType = raceType == 1 ? "Circuit" : "Race Wars";
      EXPECT_STREQ(Slot(kStateSlot), c.object ? "2nd Place" : "");
      EXPECT_EQ(Slot(kDetailsSlot), lapType + (c.object ? " (2nd Lap)" : " (1st Lap)"));
      EXPECT_EQ(sim::CallsTo("PlayerPlace").size(), c.object ? 1u : 0u);
      EXPECT_EQ(sim::CallsTo("PlayerLapsCompleted").size(), c.object ? 1u : 0u);
      EXPECT_EQ(sim::Host().memoryQueries, c.asked ? 1u : 0u);
    }
  }
}

// The system is asked once per distinct value: a steady race pays nothing, and a value that
// moves to unmapped memory is rejected on the very next tick.
TEST_F(CheckedReadsTest, ReadabilityIsAskedOncePerPointerValueAndAskedAgainWhenItChanges) {
  LapRace(1, 0x00B10000u);
  ActivityTick(1.0f);
  EXPECT_STREQ(Slot(kStateSlot), "2nd Place");
  EXPECT_EQ(sim::Host().memoryQueries, 1u);
  for (int tick = 0; tick < 10; ++tick) ActivityTick(1.0f);
  EXPECT_EQ(sim::Host().memoryQueries, 1u);
  EXPECT_EQ(sim::CallsTo("PlayerPlace").size(), 11u);

  // The object goes away and the global now points at unmapped memory.
  sim::Host().playerRaceStatus = 0x00BF0000u;
  ActivityTick(1.0f);
  EXPECT_STREQ(Slot(kStateSlot), "");
  EXPECT_STREQ(Slot(kDetailsSlot), "Circuit (1st Lap)");
  EXPECT_EQ(sim::Host().memoryQueries, 2u);
  EXPECT_EQ(sim::CallsTo("PlayerPlace").size(), 11u);
  ActivityTick(1.0f);
  EXPECT_EQ(sim::Host().memoryQueries, 2u);

  // A top-bit value is refused without asking.
  sim::Host().playerRaceStatus = 0x80001000u;
  ActivityTick(1.0f);
  EXPECT_EQ(sim::Host().memoryQueries, 2u);

  // A new object, readable again.
  sim::Host().playerRaceStatus = 0x00B30000u;
  sim::Host().playerPlace = 1;
  ActivityTick(1.0f);
  EXPECT_STREQ(Slot(kStateSlot), "1st Place");
  EXPECT_EQ(sim::Host().memoryQueries, 3u);
}

// The car names are copied out of the game's object: only readable bytes, terminated by us.
TEST_F(CheckedReadsTest, CarNamesAreReadOnlyWhereReadableAndAlwaysTerminated) {
  const std::string name = "Porsche 911 Turbo";
  const std::string longName = "Porsche " + std::string(200, 'x');
  // The world car's name lies 104 bytes before its object; 0x032F0000 starts a block of the
  // simulated memory that is not readable.
  const uint32_t nameEndsAtTheBlock = 0x032F0000u - static_cast<uint32_t>(name.size()) + 104;
  const struct {
    const char* name;
    std::string carName;
    uint32_t object;
    bool terminated;
    const char* shown;  // the world's small image text, or null for no car
  } cases[] = {
      {"readable name", name, 0x03000068u, true, "Porsche 911 Turbo"},
      {"its NUL the last readable byte", name, nameEndsAtTheBlock - 1, true, "Porsche 911 Turbo"},
      {"name longer than a text: cut, and so no table knows it", longName, 0x03100068u, true,
       nullptr},
      {"unterminated, running into unreadable memory", name, nameEndsAtTheBlock, false, nullptr},
      {"unterminated among readable bytes: cut at 127", name, 0x03400068u, false, nullptr},
      {"name on an unmapped page", name, 0x033F0068u, true, nullptr},
      {"object address with the top bit set", name, 0x80000068u, true, nullptr},
      {"object address 104: the name would start at 0", name, 104u, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::StartBootedSession();
    sim::Host().playerName = "Kay";
    sim::Host().inWorld = 1;
    sim::Host().worldCarName = c.carName;
    sim::Host().worldCarObject = c.object;
    sim::Host().worldCarNameTerminated = c.terminated;
    ActivityTick(1.0f);
    if (c.shown != nullptr) {
      EXPECT_STREQ(Slot(kSmallImageKeySlot), "car_porsche");
      EXPECT_STREQ(Slot(kSmallImageTextSlot), c.shown);
    } else {
      // No brand: the small image stays as it was (empty after the boot presence).
      EXPECT_STREQ(Slot(kSmallImageKeySlot), "");
    }
  }
}

// A copy is the name up to its NUL, cut at 127 bytes, and 0 after it to the end of the buffer
// whatever the game keeps after the name (a steady tick compares copies whole). One after
// another, so that each copy also overwrites a longer or a shorter one.
TEST_F(CheckedReadsTest, CarNameCopiesEndAtTheNulAndAreZeroAfterIt) {
  const std::string junkAfterName("Mazda RX-7\0GARBAGE AFTER THE NAME", 34);
  const struct {
    std::string name;  // as the game holds it, from the name's address on
    std::string copy;
  } cases[] = {
      {std::string(200, 'a'), std::string(127, 'a')},
      {"M", "M"},
      {std::string(127, 'b'), std::string(127, 'b')},
      {std::string(16, 'c'), std::string(16, 'c')},
      {std::string(15, 'd'), std::string(15, 'd')},
      {junkAfterName, "Mazda RX-7"},
      {std::string(128, 'e'), std::string(127, 'e')},
      {std::string(17, 'f'), std::string(17, 'f')},
      {"", ""},
      {std::string(31, 'g') + junkAfterName, std::string(31, 'g') + "Mazda RX-7"},
      {std::string(126, 'h'), std::string(126, 'h')},
  };
  for (const bool world : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE((world ? "world car, " : "race car, ") + c.copy);
      (world ? sim::Host().worldCarName : sim::Host().raceCarName) = c.name;
      const char* copy = world ? host::WorldCarName() : host::RaceCarName();
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(std::string(copy), c.copy);
      const std::vector<char> rest(copy + c.copy.size(), copy + kTextSize);
      EXPECT_EQ(rest, std::vector<char>(kTextSize - c.copy.size(), '\0'));
    }
  }
}

// A caller holding a copy gets that copy back when the game's name is its text (to the NUL,
// cut at 127 bytes) and lies in readable memory, and otherwise what a plain read gives.
TEST_F(CheckedReadsTest, CarNameHeldAlreadyIsHandedBackWhenTheGameHoldsTheSameText) {
  // 0x032F0000 starts a block of the simulated memory that is not readable.
  const uint32_t nameEndsAtTheBlock = 0x032F0000u - 11 + 104;
  const struct {
    const char* name;
    std::string held;  // the caller's copy
    std::string game;  // the game's bytes from the name's address on
    uint32_t object;
    std::string got;  // "(held)", "(none)" or the text of a fresh copy
  } cases[] = {
      {"same name", "Mazda RX-7", "Mazda RX-7", sim::kWorldCarObject, "(held)"},
      {"same name, other bytes after its NUL", "Mazda RX-7",
       std::string("Mazda RX-7\0GARBAGE AFTER THE NAME", 34), sim::kWorldCarObject, "(held)"},
      {"longer name", "Mazda RX-7", "Mazda RX-78", sim::kWorldCarObject, "Mazda RX-78"},
      // Of one length, apart in the first block, the end in the second.
      {"another name of the same length", "Alfa Romeo Brera", "Aston Martin DB9",
       sim::kWorldCarObject, "Aston Martin DB9"},
      {"127 bytes apart in the first byte only", std::string(127, 'a'), "b" + std::string(126, 'a'),
       sim::kWorldCarObject, "b" + std::string(126, 'a')},
      {"shorter name", "Mazda RX-7", "Mazda RX", sim::kWorldCarObject, "Mazda RX"},
      {"empty copy held", "", "Mazda RX-7", sim::kWorldCarObject, "Mazda RX-7"},
      {"empty name in the game", "Mazda RX-7", "", sim::kWorldCarObject, ""},
      {"the same 127 bytes, the game's name cut there", std::string(127, 'a'),
       std::string(200, 'a'), sim::kWorldCarObject, "(held)"},
      {"the last byte differs", std::string(127, 'a'), std::string(126, 'a') + "b",
       sim::kWorldCarObject, std::string(126, 'a') + "b"},
      {"same text, readable memory ending right after it", "Mazda RX-7", "Mazda RX-7",
       nameEndsAtTheBlock, "Mazda RX-7"},
      {"unreadable name", "Mazda RX-7", "Mazda RX-7", 0x033F0068u, "(none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    alignas(16) TextBuffer held = {};
    std::memcpy(held, c.held.data(), c.held.size());
    sim::Host().worldCarName = c.game;
    sim::Host().worldCarObject = c.object;
    const char* got = host::WorldCarNameUnlessHeld({held, static_cast<uint32_t>(c.held.size())});
    const std::string gotText = got == held      ? "(held)"
                                : got == nullptr ? "(none)"
                                                 : std::string(got);
    EXPECT_EQ(gotText, c.got);
  }
}

// Where readable memory ends within a name's 128 bytes, the name is what lies before it: up
// to a NUL that is readable, or 127 bytes without one (cut as a longer name is); fewer than
// 127 bytes without a NUL is no name. Both cars, read plainly and held (whatever is held).
TEST_F(CheckedReadsTest, CarNameEndingAtTheEdgeOfReadableMemory) {
  // 0x032F0000 starts a block of the simulated memory that is not readable.
  constexpr uint32_t kUnreadable = 0x032F0000u;
  const std::string mazda = "Mazda RX-7";
  const struct {
    const char* name;
    std::string game;  // the game's name; an unterminated one runs on in 'x' bytes
    bool terminated;
    uint32_t readable;  // bytes from the name's start to unreadable memory
    std::string shown;  // the text read, or "(none)"
  } cases[] = {
      {"long name, 127 readable bytes", std::string(200, 'n'), true, 127, std::string(127, 'n')},
      {"long name, 126 readable bytes", std::string(200, 'n'), true, 126, "(none)"},
      {"unterminated, 127 readable bytes", mazda, false, 127, mazda + std::string(117, 'x')},
      {"unterminated, 126 readable bytes", mazda, false, 126, "(none)"},
      {"unterminated, 11 readable bytes", mazda, false, 11, "(none)"},
      {"its NUL the 127th and last readable byte", std::string(126, 'n'), true, 127,
       std::string(126, 'n')},
      {"its NUL just past readable memory", std::string(126, 'n'), true, 126, "(none)"},
      {"terminated, 11 readable bytes", mazda, true, 11, "Mazda RX-7"},
  };
  for (const bool world : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(world ? "world car, " : "race car, ") + c.name);
      sim::ResetHost();
      sim::HostState& host = sim::Host();
      const uint32_t nameAddress = kUnreadable - c.readable;
      // The world car's name lies 104 bytes before its object, the race car's 120 after it.
      (world ? host.worldCarObject : host.raceCarObject) =
          world ? nameAddress + 104 : nameAddress - 120;
      (world ? host.worldCarName : host.raceCarName) = c.game;
      (world ? host.worldCarNameTerminated : host.raceCarNameTerminated) = c.terminated;
      const std::string& want = c.shown;
      const char* plain = world ? host::WorldCarName() : host::RaceCarName();
      EXPECT_EQ(plain != nullptr ? std::string(plain) : "(none)", want);
      for (const std::string& heldText : {want, std::string("Mazda RX-7")}) {
        alignas(16) TextBuffer held = {};
        std::memcpy(held, heldText.data(), heldText.size());
        const char* got =
            world ? host::WorldCarNameUnlessHeld({held, static_cast<uint32_t>(heldText.size())})
                  : host::RaceCarNameUnlessHeld({held, static_cast<uint32_t>(heldText.size())});
        EXPECT_EQ(got != nullptr ? std::string(got) : "(none)", want) << "holding " << heldText;
      }
    }
  }
}

TEST_F(CheckedReadsTest, RaceCarNameFollowsTheSameRule) {
  LapRace(1, 0x00A10000u);
  sim::Host().raceCarName = "Mazda RX-7";
  sim::Host().raceCarObject = 0x04000000u;
  ActivityTick(1.0f);
  EXPECT_STREQ(Slot(kSmallImageTextSlot), "Mazda RX-7");

  sim::StartBootedSession();
  LapRace(1, 0x00A10000u);
  sim::Host().raceCarName = "Mazda RX-7";
  // Unterminated, readable memory ending right after the name (120 bytes past the object).
  sim::Host().raceCarObject = 0x041F0000u - 10 - 120;
  sim::Host().raceCarNameTerminated = false;
  ActivityTick(1.0f);
  EXPECT_STREQ(Slot(kSmallImageKeySlot), "");
  EXPECT_STREQ(Slot(kStateSlot), "2nd Place");
}

// The front-end object is the `this` of a game routine: a value that fails the rule is no front
// end, exactly like 0 (nothing published, the routine never called on it).
TEST_F(CheckedReadsTest, FrontEndObjectThatFailsTheRuleIsNoFrontEnd) {
  const struct {
    const char* name;
    uint32_t object;
    bool valid;
  } cases[] = {
      {"readable object", 0x05000000u, true},
      {"its first word the last readable one", 0x051F0000u - 4, true},
      {"zero", 0, false},
      {"top bit set", 0x80001000u, false},
      {"one: positive, but nothing is mapped there", 1u, false},
      {"unmapped page or guard page", 0x052F0000u, false},
      {"first word running into unreadable memory", 0x053F0000u - 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::StartBootedSession();
    sim::Host().playerName = "Kay";
    sim::Host().inWorld = 0;
    sim::Host().cash = 1250;
    sim::Host().worldMode = 3;
    sim::Host().frontEndObject = c.object;
    ActivityTick(1.0f);
    const std::vector<sim::HostCall> modeCalls = sim::CallsTo("GetWorldMode");
    ASSERT_EQ(modeCalls.size(), c.valid ? 1u : 0u);
    if (c.valid) {
      EXPECT_EQ(modeCalls[0].args[0], c.object);
    }
    EXPECT_EQ(!sim::DiscordUpdates().empty(), c.valid);
  }

  // Asked once per value: a steady front end pays nothing, a value that moves to unmapped
  // memory is refused on the next tick, and the first object is asked about again on return.
  sim::StartBootedSession();
  sim::Host().playerName = "Kay";
  sim::Host().worldMode = 3;
  sim::Host().frontEndObject = 0x05400000u;
  ActivityTick(1.0f);
  const uint32_t asked = sim::Host().memoryQueries;
  for (int tick = 0; tick < 5; ++tick) ActivityTick(1.0f);
  EXPECT_EQ(sim::Host().memoryQueries, asked);
  EXPECT_EQ(sim::CallsTo("GetWorldMode").size(), 6u);
  sim::Host().frontEndObject = 0x054F0000u;
  ActivityTick(1.0f);
  EXPECT_EQ(sim::Host().memoryQueries, asked + 1);
  EXPECT_EQ(sim::CallsTo("GetWorldMode").size(), 6u);
  sim::Host().frontEndObject = 0x05400000u;
  ActivityTick(1.0f);
  EXPECT_EQ(sim::Host().memoryQueries, asked + 2);
  EXPECT_EQ(sim::CallsTo("GetWorldMode").size(), 7u);
}

// A game routine that copies like strncpy fills the buffer without a NUL; the seam ends it.
TEST_F(CheckedReadsTest, TextsThatFillTheirWholeBufferAreTerminatedByUs) {
  const std::string eventName(128, 'A');
  LapRace(1, 0x00A10000u);
  sim::Host().eventName = eventName;
  sim::Host().textsFillBuffer = true;
  ActivityTick(1.0f);
  // Title-cased within the 127 bytes that remain: "A" then 126 lower-case letters.
  EXPECT_EQ(std::string(Slot(kLargeImageTextSlot)), "A" + std::string(126, 'a'));

  // At the seam itself, whatever the buffer held before: the last byte given is the end.
  char buffer[128];
  std::memset(buffer, 'Z', sizeof buffer);
  host::GetEventName(buffer, 128, kHandle);
  EXPECT_EQ(std::string(buffer), std::string(127, 'A'));
  sim::Host().playerName = std::string(40, 'P');
  std::memset(buffer, 'Z', sizeof buffer);
  host::GetPlayerName(buffer, 32);
  EXPECT_EQ(std::string(buffer), std::string(31, 'P'));
}

}  // namespace
}  // namespace tarvesk
