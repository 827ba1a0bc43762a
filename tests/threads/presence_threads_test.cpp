// The worker thread's start-up against the game thread's publishes, under ThreadSanitizer: any
// unserialized access to the cache is reported as a race and fails the run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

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

    std::atomic<bool> go{false};
    std::thread game([&] {
      while (!go) {
      }
      char state[32];
      for (int tick = 0; tick < 200; ++tick) {
        std::snprintf(state, sizeof state, "tick %d", tick);
        SetPresence(state, "Currently Exploring", "world_freeroam", "Free Roam", nullptr, nullptr,
                    0);
      }
    });
    std::thread worker([&] {
      for (int spin = 0; spin < (round % 7) * 1000; ++spin) std::this_thread::yield();
      go = true;
      StartDiscordSession();
    });
    worker.join();
    game.join();

    const fake::DiscordLog log = fake::Log();
    ASSERT_FALSE(log.updateDuringInitialize) << "round " << round;
    ASSERT_EQ(log.initializes.size(), 1u);
    // Every tick's text differs, so every publish sends; the boot adds its start-time update.
    int withStartTime = 0;
    for (const fake::RecordedPresence& update : log.updates) {
      if (update.startTimestamp != 0) ++withStartTime;
    }
    EXPECT_GT(withStartTime, 0) << "round " << round;
    EXPECT_GE(log.updates.size(), 201u) << "round " << round;
    const fake::RecordedPresence& last = log.updates.back();
    if (last.details && *last.details == "Currently Exploring") {
      EXPECT_EQ(last.state, "tick 199");
    }
  }
}

}  // namespace
}  // namespace tarvesk
