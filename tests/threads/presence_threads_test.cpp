// The worker thread's start-up against the game thread's publishes, under ThreadSanitizer: any
// unserialized access to the cache is reported as a race and fails the run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "fake_discord.h"
#include "presence/presence.h"

namespace tarvesk {
namespace {

TEST(PresenceThreads, BootAndPublishesNeverOverlap) {
  for (int round = 0; round < 50; ++round) {
    ResetPresenceCache();
    fake::ResetDiscord();
    // Vary how long the connection takes and when the game starts publishing.
    fake::SetInitializeDelayMicroseconds((round % 5) * 200);

    // A start gate: the game waits at it before the worker may open it, so the first publish
    // follows the opening at once, and it gives the processor up while it waits, so that on a
    // single core the worker gets to run and open it.
    std::atomic<bool> ready{false};
    std::atomic<bool> go{false};
    std::thread game([&] {
      ready = true;
      while (!go) std::this_thread::yield();
      char state[32];
      for (int tick = 0; tick < 200; ++tick) {
        std::snprintf(state, sizeof state, "tick %d", tick);
        SetPresence(state, "Currently Exploring", "world_freeroam", "Free Roam", nullptr, nullptr,
                    0);
      }
    });
    std::thread worker([&] {
      while (!ready) std::this_thread::yield();
      for (int spin = 0; spin < (round % 7) * 1000; ++spin) std::this_thread::yield();
      go = true;
      StartDiscordSession();
    });
    worker.join();
    game.join();

    const fake::DiscordLog log = fake::Log();
    ASSERT_FALSE(log.updateDuringInitialize) << "round " << round;
    ASSERT_EQ(log.initializes.size(), 1u);
    // Every tick's text differs, so every publish sends but those that met the start-up, which
    // drop out whole; the boot adds its start-time update. What the cache holds is what was
    // sent last.
    int withStartTime = 0;
    for (const fake::RecordedPresence& update : log.updates) {
      if (update.startTimestamp != 0) ++withStartTime;
    }
    EXPECT_GT(withStartTime, 0) << "round " << round;
    const fake::RecordedPresence& last = log.updates.back();
    EXPECT_EQ(last.state, std::string(CurrentPresenceCache().current[kStateSlot]))
        << "round " << round;
  }
}

// A publish after the start-up takes no lock: what orders it after the worker's writes is the
// epoch alone. The game waits for the boot through a relaxed flag, which orders nothing, so a
// publish that did not synchronise with the start-up (or a start-up that wrote the cache after
// publishing the epoch) is reported as a race. The first ticks go out before the start-up, the
// middle ones race it, the last ones follow it.
TEST(PresenceThreads, PublishesAfterTheBootAreOrderedByTheEpochAlone) {
  constexpr int kTicks = 120;
  constexpr int kBootAfter = 30;
  constexpr int kLockFreeFrom = 90;
  for (int round = 0; round < 20; ++round) {
    ResetPresenceCache();
    fake::ResetDiscord();
    fake::SetInitializeDelayMicroseconds((round % 4) * 300);

    std::atomic<bool> startBoot{false};
    std::atomic<bool> booted{false};
    std::thread worker([&] {
      while (!startBoot.load(std::memory_order_relaxed)) std::this_thread::yield();
      StartDiscordSession();
      booted.store(true, std::memory_order_relaxed);
    });
    char state[32];
    for (int tick = 0; tick < kTicks; ++tick) {
      if (tick == kBootAfter) startBoot.store(true, std::memory_order_relaxed);
      if (tick == kLockFreeFrom) {
        while (!booted.load(std::memory_order_relaxed)) std::this_thread::yield();
      }
      std::snprintf(state, sizeof state, "tick %d", tick);
      SetPresence(state, "Currently Exploring", "world_freeroam", "Free Roam", nullptr, nullptr, 0);
    }
    worker.join();

    const fake::DiscordLog log = fake::Log();
    ASSERT_FALSE(log.updateDuringInitialize) << "round " << round;
    // Before binding, the record's slots are unset; from the boot on, every tick's update is the
    // tick's own state, in the order of the ticks, the last one included.
    for (int tick = 0; tick < kBootAfter; ++tick) {
      ASSERT_EQ(log.updates[tick].state, std::nullopt) << "round " << round;
    }
    std::vector<int> boundTicks;
    for (const fake::RecordedPresence& update : log.updates) {
      int tick = -1;
      if (update.state && std::sscanf(update.state->c_str(), "tick %d", &tick) == 1) {
        boundTicks.push_back(tick);
      }
    }
    // The boot's two updates (its texts, then its start time) both show the state it found.
    ASSERT_FALSE(boundTicks.empty()) << "round " << round;
    int repeats = 0;
    for (std::size_t at = 1; at < boundTicks.size(); ++at) {
      const int step = boundTicks[at] - boundTicks[at - 1];
      // A tick that met the start-up sent nothing; from the lock-free ticks on, none is lost.
      const bool couldMeetStartUp = boundTicks[at] <= kLockFreeFrom;
      ASSERT_TRUE(step == 0 || step == 1 || (step > 1 && couldMeetStartUp))
          << "round " << round << ", tick " << boundTicks[at];
      if (step == 0) ++repeats;
    }
    EXPECT_EQ(repeats, 1) << "round " << round;
    EXPECT_LE(boundTicks.front(), kLockFreeFrom) << "round " << round;
    EXPECT_EQ(boundTicks.back(), kTicks - 1) << "round " << round;
  }
}

}  // namespace
}  // namespace tarvesk
