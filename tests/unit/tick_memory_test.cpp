#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tick_memory_check.h"

namespace tarvesk {
namespace {

// The sessions' answers are listed by hand: a value the list gains must be one they can change,
// or the steady tick is never held to a change of it.
TEST(TickMemoryTest, SessionsCanChangeEveryGameValue) {
  EXPECT_EQ(sim::AnswersTheSessionsNeverSet(), "");
}

// Random sessions: the fuzz target (tests/fuzz) explores further; this keeps the property
// in every test run.
TEST(TickMemoryTest, RememberingTickCallsAndSendsAsThePlainTickInRandomSessions) {
  std::mt19937 random(20261218);
  for (int session = 0; session < 400; ++session) {
    std::vector<uint8_t> bytes(40 + random() % 400);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    ASSERT_EQ(sim::CheckTickMemory(bytes.data(), bytes.size()), "") << "session " << session;
  }
}

// Sessions written out by hand, each reaching a memory the steady tick or the composer keeps
// with a change it must not miss: names of one length that differ only late, names cut at 127
// bytes, names and objects at the end of readable memory.
TEST(TickMemoryTest, RememberingTickSeesLateAndHostileChangesAsThePlainTickDoes) {
  // The session's op codes (tick_memory_check.cpp): set an answer (then the answer's number
  // and its pick), tick once, start the Discord session; kHostileOps then the hostile
  // answer's number and its pick.
  constexpr uint8_t kSet = 0, kTick = 2, kBoot = 6, kHostile = sim::kHostileOps;
  // Answers: the race type, the gate, the status object; a race type of 1 is picked by 3, a
  // gate of 0 by 2. The player name and where the player is: "KEMPTON DOCKS" in the world.
  const std::vector<uint8_t> race = {kSet, 2, 3, kSet, 3, 2, kSet, 4, 1};
  const std::vector<uint8_t> world = {kSet, 21, 2, 1};
  // Hostile answers: the world car's name, the race car's, the event's, the player's; the
  // names' NULs; the world car object.
  constexpr uint8_t kWorldCar = 0, kRaceCar = 1, kEvent = 2, kPlayer = 3, kEnds = 4, kObject = 5;
  const struct {
    const char* name;
    std::vector<uint8_t> path;
    std::vector<uint8_t> steps;
  } sessions[] = {
      {"event names that differ only past byte 32",
       race,
       {kHostile, kEvent, 2, kTick, kHostile, kEvent, 3, kTick, kHostile, kEvent, 2, kTick}},
      {"event names that differ only at byte 126, then only past 127",
       race,
       {kHostile, kEvent, 4, kTick, kHostile, kEvent, 5, kTick, kHostile, kEvent, 6, kTick,
        kHostile, kEvent, 7, kTick}},
      {"car names that differ only past byte 16",
       world,
       {kHostile, kWorldCar, 0, kTick, kHostile, kWorldCar, 1, kTick, kHostile, kWorldCar, 0,
        kTick}},
      {"car names that differ only at byte 126, then only past 127",
       world,
       {kHostile, kWorldCar, 4, kTick, kHostile, kWorldCar, 5, kTick, kHostile, kWorldCar, 6, kTick,
        kHostile, kWorldCar, 7, kTick, kHostile, kWorldCar, 8, kTick}},
      {"a race car name that differs only past byte 16",
       race,
       {kSet, 11, 3, 2, kHostile, kRaceCar, 0, kTick, kHostile, kRaceCar, 1, kTick}},
      {"player names that differ only past byte 32, and the placeholder",
       world,
       {kHostile, kPlayer, 11, kTick, kHostile, kPlayer, 12, kTick, kHostile, kPlayer, 9, kTick,
        kHostile, kPlayer, 11, kTick}},
      // The front end with a car lot open (mode 5, picked by 6); the player there, in the
      // world, there under the placeholder name "Player" (picked by 3), and there again.
      {"the front end again after the placeholder name",
       {kSet, 22, 1, 6},
       {kSet, 21, 2, 0, kTick, kSet, 21, 2, 1, kTick,
        kSet, 21, 3, 0, kTick, kSet, 21, 2, 0, kTick}},
      {"an unterminated car name moved towards unreadable memory",
       world,
       {kHostile, kWorldCar, 0,     kHostile, kEnds,   1, kTick, kHostile,
        kObject,  1,         kTick, kHostile, kObject, 2, kTick, kHostile,
        kObject,  3,         kTick, kHostile, kObject, 2, kTick}},
  };
  for (const auto& session : sessions) {
    SCOPED_TRACE(session.name);
    std::vector<uint8_t> bytes = {kBoot};
    bytes.insert(bytes.end(), session.path.begin(), session.path.end());
    bytes.insert(bytes.end(), session.steps.begin(), session.steps.end());
    EXPECT_EQ(sim::CheckTickMemory(bytes.data(), bytes.size()), "");
  }
}

}  // namespace
}  // namespace tarvesk
