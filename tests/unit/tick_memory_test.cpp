#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tick_memory_check.h"

namespace tarvesk {
namespace {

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

}  // namespace
}  // namespace tarvesk
