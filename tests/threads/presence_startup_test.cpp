// A Discord start-up that takes its time (a modified library may take seconds, or never
// return) against the game's thread: the game never waits for it, and what it composed
// meanwhile is not taken as sent.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "activity/activity.h"
#include "activity/location_hooks.h"
#include "fake_discord.h"
#include "presence/presence.h"
#include "sim_host.h"

namespace tarvesk {
namespace {

using Clock = std::chrono::steady_clock;

// Long enough that a publish that waited for it could not pass for one that did not.
constexpr int kStartUpMicroseconds = 400000;
constexpr auto kNoWait = std::chrono::milliseconds(100);

// Starts the worker's start-up and returns once it is inside Discord_Initialize.
std::thread StartSlowStartUp() {
  ResetPresenceCache();
  fake::ResetDiscord();
  fake::SetInitializeDelayMicroseconds(kStartUpMicroseconds);
  std::thread worker([] { StartDiscordSession(); });
  while (!fake::Initializing()) std::this_thread::yield();
  return worker;
}

template <typename Work>
Clock::duration TimeOf(Work work) {
  const Clock::time_point begin = Clock::now();
  work();
  return Clock::now() - begin;
}

TEST(PresenceStartUp, APublishDuringItReturnsAtOnceAndItsTextsGoOutLater) {
  std::thread worker = StartSlowStartUp();
  const auto publish = [] {
    SetPresence("Cash: 1,250", "Career Completion: 57%", "world_safehouse", "Safehouse", "", "", 0);
  };
  EXPECT_LT(TimeOf(publish), kNoWait);
  EXPECT_EQ(PresenceEpoch(), 0u);
  EXPECT_TRUE(fake::Log().updates.empty());
  worker.join();

  // The boot presence, then the texts dropped during the start-up, once; then nothing.
  ASSERT_EQ(fake::Log().updates.size(), 2u);
  publish();
  publish();
  const fake::DiscordLog log = fake::Log();
  ASSERT_EQ(log.updates.size(), 3u);
  EXPECT_EQ(log.updates[1].details, "Booting up...");
  EXPECT_EQ(log.updates[2].state, "Cash: 1,250");
  EXPECT_EQ(log.updates[2].largeImageText, "Safehouse");
  EXPECT_FALSE(log.updateDuringInitialize);
}

// Through the tick: a tick during the start-up sends nothing and keeps the game waiting for
// nothing; the first tick after it reads the same answers and still sends them.
TEST(PresenceStartUp, TheFirstTickAfterItSendsWhatTheTicksDuringItComposed) {
  sim::ResetHost();
  std::memset(LocationName, 0, sizeof LocationName);
  HoldFlag = 0;
  sim::HostState& host = sim::Host();
  host.recordCalls = false;
  host.playerName = "Kay";
  host.frontEndObject = 0x0BB0C000u;
  host.worldMode = 3;
  host.cash = 1250;
  std::thread worker = StartSlowStartUp();
  for (int tick = 0; tick < 3; ++tick) {
    EXPECT_LT(TimeOf([] { ActivityTick(0.016f); }), kNoWait) << "tick " << tick;
  }
  EXPECT_TRUE(fake::Log().updates.empty());
  worker.join();

  ActivityTick(0.016f);
  ActivityTick(0.016f);
  const fake::DiscordLog log = fake::Log();
  ASSERT_EQ(log.updates.size(), 3u);
  EXPECT_EQ(log.updates[2].state, "Cash: 1,250");
  EXPECT_EQ(log.updates[2].largeImageKey, "world_safehouse");
}

}  // namespace
}  // namespace tarvesk
