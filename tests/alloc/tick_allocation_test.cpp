// The handlers run on the game's thread every frame and must never touch the heap there. Each
// path of the tick runs thousands of times with its texts changing, so that publishing is
// exercised too; only the calls into Tarvesk are counted, after one tick that may warm up.
// The simulated game records no calls and the stand-in Discord only counts updates, since
// both would allocate on their own.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "activity/activity.h"
#include "activity/location_hooks.h"
#include "booted_session.h"
#include "counting_allocator.h"
#include "fake_discord.h"
#include "presence/presence.h"
#include "sim_host.h"
#include "tables/car_tables.h"
#include "tables/track_image_tables.h"

namespace tarvesk {
namespace {

constexpr int kTicks = 3000;

struct Path {
  const char* name;
  std::function<void(sim::HostState&)> setUp;
  // Whether the path publishes when its values change (a closed gate publishes nothing).
  bool publishes = true;
  // The bounty shows only while the escape clock stands at its reference.
  bool timersMatch = false;
  // The car changes on every tick too, so that a chase that is over still publishes.
  const char* cars[2] = {CarBrandKeys.rows[0].key, CarBrandKeys.rows[1].key};
};

// The values every path may read, different on every tick so that the texts change.
void Vary(sim::HostState& host, int tick) {
  const float t = static_cast<float>(tick);
  host.escapeTimer = 90.0f - t * 0.0167f;
  host.timeLeft = 120.0f - t * 0.0167f;
  host.completion = t * 0.03f;
  host.speed = 40.0f + static_cast<float>(tick % 200);
  host.duelDistance = static_cast<float>(tick % 300) - 150.0f;
  host.duelPoints = t * 3.5f;
  host.bounty = 1000.0f + t * 10.0f;
  host.costToState = 2000.0f + t * 25.0f;
  host.heatLevel = static_cast<float>(tick % 5) + 0.5f;
  host.copsDisabled = tick / 50;
  host.driftScore = tick * 37;
  host.cash = 1000 + tick * 13;
  host.playerPlace = 1 + tick % 8;
  host.playerLapsCompleted = tick % 4;
  host.checkpointCounter = tick % 9;
  host.careerCompletion = t / kTicks;
  host.challengeSeriesCompletion = t / 30.0f;
  host.gameCompletion = t / kTicks;
  host.duelPhase = (tick / 100) % 2;
  host.units = (tick / 500) % 2;
}

void Driving(sim::HostState& host) {
  host.inWorld = 1;
  host.worldCarName = CarBrandKeys.rows[0].key;
}

void FrontEnd(sim::HostState& host, int32_t worldMode) {
  host.inWorld = 0;
  host.playerName = "Rival";
  host.frontEndObject = 0x00C0FFEE;
  host.worldMode = worldMode;
}

void Race(sim::HostState& host, int32_t raceType) {
  host.raceHandle = 0x1234;
  host.raceType = raceType;
  host.raceGate = 0;
  host.playerRaceStatus = 0x00A00000;
  host.lapCount = 3;
  host.eventName = CircuitTrackKeys.table.rows[0].key;
  host.raceCarIsWorldCar = 1;
  host.worldCarName = CarBrandKeys.rows[1].key;
}

std::vector<Path> AllPaths() {
  std::vector<Path> paths;
  for (int32_t mode : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0x7FFFFFFF}) {
    // Only the safehouse, the car lot and the main menu show figures that change.
    paths.push_back({.name = "front end",
                     .setUp = [mode](sim::HostState& h) { FrontEnd(h, mode); },
                     .publishes = mode >= 1 && mode <= 9});
  }
  paths.push_back({.name = "front end, player not signed in",
                   .setUp =
                       [](sim::HostState& h) {
                         FrontEnd(h, 3);
                         h.playerName = "Player";
                       },
                   .publishes = false});
  paths.push_back({"free roam", [](sim::HostState& h) { Driving(h); }});
  paths.push_back({.name = "free roam, unbranded car",
                   .setUp = [](sim::HostState& h) { Driving(h); },
                   .cars = {"Some Car Of A Make Nobody Knows", "Another Unknown Car"}});
  paths.push_back({"world chase, cooldown", [](sim::HostState& h) {
                     Driving(h);
                     h.pursuitPresent = 1;
                     h.escapeTimerReference = 90.0f;
                   }});
  paths.push_back({.name = "world chase, bounty",
                   .setUp =
                       [](sim::HostState& h) {
                         Driving(h);
                         h.pursuitPresent = 1;
                       },
                   .timersMatch = true});
  paths.push_back({"world chase, busted", [](sim::HostState& h) {
                     Driving(h);
                     h.pursuitPresent = 1;
                     h.bustedFlag = 1;
                   }});
  paths.push_back({"world chase, escaped", [](sim::HostState& h) {
                     Driving(h);
                     h.pursuitPresent = 1;
                     h.raceType = 0;
                   }});
  for (int32_t type = 1; type <= 15; ++type) {
    paths.push_back({"race", [type](sim::HostState& h) { Race(h, type); }});
  }
  paths.push_back({.name = "race type 13, bounty",
                   .setUp = [](sim::HostState& h) { Race(h, 13); },
                   .timersMatch = true});
  paths.push_back({"race type 13, busted", [](sim::HostState& h) {
                     Race(h, 13);
                     h.bustedFlag = 1;
                   }});
  paths.push_back({"race, car by model key", [](sim::HostState& h) {
                     Race(h, 2);
                     h.raceCarIsWorldCar = 0;
                     h.raceCarIsModel = 1;
                     h.raceCarModel = static_cast<int32_t>(0x1234 - CarModelNames.rows[0].key);
                   }});
  paths.push_back({"race, finished", [](sim::HostState& h) {
                     Race(h, 1);
                     h.raceFinished = 1;
                   }});
  paths.push_back({.name = "race, gate closed",
                   .setUp =
                       [](sim::HostState& h) {
                         Race(h, 1);
                         h.raceGate = -1;
                       },
                   .publishes = false});
  return paths;
}

class TickAllocation : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::StartBootedSession();
    sim::Host().recordCalls = false;
    fake::SetRecordUpdates(false);
  }
};

TEST_F(TickAllocation, NoPathAllocatesAfterItsFirstTick) {
  for (const Path& path : AllPaths()) {
    SetUp();
    sim::HostState& host = sim::Host();
    path.setUp(host);
    const auto vary = [&](int tick) {
      Vary(host, tick);
      host.worldCarName = path.cars[tick % 2];
      if (path.timersMatch) host.escapeTimerReference = host.escapeTimer;
    };
    vary(0);
    ActivityTick(0.016f);
    const size_t updatesBefore = fake::UpdateCount();

    size_t allocations = 0;
    for (int tick = 1; tick < kTicks; ++tick) {
      vary(tick);
      alloc::StartCounting();
      ActivityTick(0.016f);
      allocations += alloc::StopCounting();
    }
    EXPECT_EQ(allocations, 0u) << path.name << ", race type " << host.raceType.value_or(-1)
                               << ", world mode " << host.worldMode;
    if (path.publishes) {
      EXPECT_GT(fake::UpdateCount(), updatesBefore)
          << path.name << ": its texts changed but nothing was published, so the sending "
          << "half went unmeasured";
    }
  }
}

// Free roam under a hold, and the place name changing through the hook between ticks.
TEST_F(TickAllocation, HooksAndHoldDoNotAllocate) {
  sim::HostState& host = sim::Host();
  Driving(host);
  const std::string names[] = {"STEYNE AQUEDUCT", "DEVIL'S CREEK PASS",
                               std::string(300, 'X')};  // longer than any slot
  void* const object = &host;
  host.locationName = names[0];
  LocationNameHook(object);
  ActivityTick(0.016f);

  size_t allocations = 0;
  for (int tick = 1; tick < kTicks; ++tick) {
    Vary(host, tick);
    host.locationName = names[tick % 3];
    host.worldCarName = CarBrandKeys.rows[tick % 2].key;
    alloc::StartCounting();
    LocationNameHook(object);
    if (tick % 500 == 0) HoldSetHook(object, tick);
    if (tick % 500 == 250) HoldClearHook(object, tick);
    ActivityTick(0.016f);
    allocations += alloc::StopCounting();
  }
  EXPECT_EQ(allocations, 0u);
}

// The counter must see an allocation when one happens, or the zeros above mean nothing.
TEST(CountingAllocator, SeesNewAndMalloc) {
  alloc::StartCounting();
  std::string* text = new std::string(200, 'x');
  EXPECT_GE(alloc::StopCounting(), 2u);  // the object and its characters
  delete text;

  if (alloc::CountsMalloc()) {
    alloc::StartCounting();
    void* volatile memory = std::malloc(64);
    EXPECT_EQ(alloc::StopCounting(), 1u);
    std::free(memory);
  }
}

}  // namespace
}  // namespace tarvesk
