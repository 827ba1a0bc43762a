// The worker thread's Discord start-up against the game thread's ticks, under ThreadSanitizer:
// the boot may land before the first tick, between any two, or after many. Whatever the
// timing, no access may race, no update may reach Discord while it initialises, and both the
// boot presence and every tick's texts must arrive as composed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "activity/activity.h"
#include "activity/location_hooks.h"
#include "fake_discord.h"
#include "presence/presence.h"
#include "sim_host.h"
#include "tables/car_tables.h"

namespace tarvesk {
namespace {

constexpr int kTicks = 200;
// The last ticks run after the boot has finished, so that the end state is the ticks'.
constexpr int kTicksAfterBoot = 20;

// Quarter seconds stay exact in a float, so the clock text is known without the formatter:
// tick i shows 1 + i/4 seconds, never repeating within a round.
float EscapeClock(int tick) { return 1.0f + 0.25f * static_cast<float>(tick); }

std::string EscapeText(int tick) {
  char text[64];
  std::snprintf(text, sizeof text, "Time to escape: %d.%02d", 1 + tick / 4, (tick % 4) * 25);
  return text;
}

// The tick whose clock a state text shows, or -1.
int TickOf(const std::string& state) {
  for (int tick = 0; tick < kTicks; ++tick) {
    if (state == EscapeText(tick)) return tick;
  }
  return -1;
}

// A car of plain ASCII, whose world display text is its own name.
const TextRow& PlainCar() {
  for (const TextRow& row : CarBrandKeys.rows) {
    bool plain = true;
    for (const char* c = row.key; *c != 0; ++c)
      plain = plain && static_cast<unsigned char>(*c) < 0x80;
    if (plain) return row;
  }
  return CarBrandKeys.rows[0];
}

bool IsBoot(const fake::RecordedPresence& update) {
  return update.details == "Booting up..." && update.largeImageKey == "game_logo" &&
         update.largeImageText == "Need for Speed: Carbon";
}

TEST(TickThreads, BootRacesTicksWithoutOverlapAndBothArrive) {
  const TextRow& car = PlainCar();
  const std::string carKey = std::string("car_") + car.value;

  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ResetPresenceCache();
    fake::ResetDiscord();
    sim::ResetHost();
    std::memset(LocationName, 0, sizeof LocationName);
    HoldFlag = 0;
    // A world chase in its cooldown: every tick's clock differs, so every tick publishes.
    sim::HostState& host = sim::Host();
    host.recordCalls = false;
    host.inWorld = 1;
    host.pursuitPresent = 1;
    host.raceType = -1;
    host.escapeTimerReference = 90.0f;
    host.worldCarName = car.key;
    fake::SetInitializeDelayMicroseconds((round % 4) * 300);

    std::atomic<bool> booted{false};
    std::thread worker([&] {
      // From before the first tick to after most of them.
      for (int spin = 0; spin < (round % 8) * 2000; ++spin) std::this_thread::yield();
      StartDiscordSession();
      booted = true;
    });
    for (int tick = 0; tick < kTicks; ++tick) {
      if (tick == kTicks - kTicksAfterBoot) {
        while (!booted) std::this_thread::yield();
      }
      host.escapeTimer = EscapeClock(tick);
      ActivityTick(0.016f);
    }
    worker.join();

    const fake::DiscordLog log = fake::Log();
    ASSERT_FALSE(log.updateDuringInitialize);
    ASSERT_EQ(log.initializes.size(), 1u);

    // The boot presence, then the same record with the start time: the only change of it.
    int startChanges = 0;
    int64_t startTime = 0;
    size_t bootAt = log.updates.size();
    for (size_t at = 0; at < log.updates.size(); ++at) {
      const fake::RecordedPresence& update = log.updates[at];
      if (update.startTimestamp != startTime) {
        ++startChanges;
        startTime = update.startTimestamp;
        bootAt = at;
      }
    }
    ASSERT_EQ(startChanges, 1);
    ASSERT_NE(startTime, 0);
    EXPECT_TRUE(IsBoot(log.updates[bootAt]));
    ASSERT_GT(bootAt, 0u);
    EXPECT_TRUE(IsBoot(log.updates[bootAt - 1]));
    EXPECT_EQ(log.updates[bootAt - 1].startTimestamp, 0);

    // Once the record is bound, the ticks' clocks go out in the order of the ticks.
    int lastTick = -1;
    for (const fake::RecordedPresence& update : log.updates) {
      if (!update.details || *update.details != "Cooldown") continue;
      const int tick = TickOf(update.state.value_or(""));
      ASSERT_GE(tick, 0) << "state " << update.state.value_or("(null)");
      EXPECT_GE(tick, lastTick);
      lastTick = tick;
    }

    const fake::RecordedPresence& last = log.updates.back();
    EXPECT_EQ(last.state, EscapeText(kTicks - 1));
    EXPECT_EQ(last.details, "Cooldown");
    EXPECT_EQ(last.largeImageKey, "world_pursuit");
    EXPECT_EQ(last.largeImageText, "Pursuit");
    EXPECT_EQ(last.smallImageKey, carKey);
    EXPECT_EQ(last.smallImageText, car.key);
    EXPECT_EQ(last.startTimestamp, startTime);
  }
}

}  // namespace
}  // namespace tarvesk
