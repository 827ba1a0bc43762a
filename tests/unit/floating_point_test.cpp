// The texts do not depend on the floating-point state the game runs the tick in, nothing
// faults under it (an unmasked exception would end this test with SIGFPE), every game routine
// runs in the game's state, and the tick hands the game its MXCSR back exactly, and its x87
// control word, on each thread its own. The DLL's x87 side is tested under Wine (tests/e2e:
// check_no_x87 and the sessions).
#include "host/floating_point.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "activity/activity.h"
#include "activity/location_hooks.h"
#include "booted_session.h"
#include "fake_discord.h"
#include "sim_host.h"

namespace tarvesk {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kDenormal = 1e-40f;

using Scene = std::function<void(sim::HostState&)>;

void Race(sim::HostState& host, int32_t raceType) {
  host.raceHandle = 0x12345678u;
  host.raceType = raceType;
  host.raceGate = 0;
  host.eventName = "NOWHERE ROAD";
  host.playerRaceStatus = 0x00A10000u;
  host.playerPlace = 1;
}

void FrontEnd(sim::HostState& host, int32_t worldMode) {
  host.playerName = "Kay";
  host.frontEndObject = 0x0BB0C000u;
  host.worldMode = worldMode;
}

void Chase(sim::HostState& host, float timer, float reference) {
  host.playerName = "Kay";
  host.inWorld = 1;
  host.pursuitPresent = 1;
  host.escapeTimer = timer;
  host.escapeTimerReference = reference;
}

// Every reading that goes through float arithmetic, with the values that differ between
// rounding modes (0.57 * 100), flush-to-zero (denormals), or that raise an invalid-operation
// exception in a conversion or comparison (NaN, infinities, beyond the 32-bit range).
const Scene kScenes[] = {
    [](sim::HostState& h) {
      FrontEnd(h, 8);
      h.challengeSeriesCompletion = 37.5f;
      h.gameCompletion = 0.57f;
    },
    [](sim::HostState& h) {
      FrontEnd(h, 8);
      h.challengeSeriesCompletion = FLT_MAX;
      h.gameCompletion = kNaN;
    },
    [](sim::HostState& h) {
      FrontEnd(h, 3);
      h.careerCompletion = kDenormal;
    },
    [](sim::HostState& h) {
      FrontEnd(h, 3);
      h.careerCompletion = -kInf;
    },
    [](sim::HostState& h) {
      Race(h, 2);
      h.completion = 57.5f;
    },
    [](sim::HostState& h) {
      Race(h, 2);
      h.completion = -kNaN;
    },
    [](sim::HostState& h) {
      Race(h, 2);
      h.completion = -kDenormal;
    },
    [](sim::HostState& h) {
      Race(h, 7);
      h.timeLeft = 83.456f;
      h.checkpointCounter = 3;
      h.lapCount = 5;
    },
    [](sim::HostState& h) {
      Race(h, 7);
      h.timeLeft = 3e9f;
    },
    [](sim::HostState& h) {
      Race(h, 7);
      h.timeLeft = kNaN;
    },
    [](sim::HostState& h) {
      Race(h, 8);
      h.speed = 123.5f;
      h.units = 1;
    },
    [](sim::HostState& h) {
      Race(h, 8);
      h.speed = -kInf;
    },
    [](sim::HostState& h) {
      Race(h, 9);
      h.duelPoints = 2.5e9f;
      h.duelDistance = -0.4f;
    },
    [](sim::HostState& h) {
      Race(h, 9);
      h.duelPhase = 1;
      h.duelPoints = 1234.5f;
      h.duelDistance = kNaN;
    },
    [](sim::HostState& h) { Chase(h, 10.5f, 12.0f); },
    [](sim::HostState& h) { Chase(h, kNaN, 12.0f); },
    [](sim::HostState& h) {
      Chase(h, 5.0f, 5.0f);
      h.bounty = 3e9f;
      h.heatLevel = 2.7f;
      h.costToState = 12345.6f;
      h.copsDisabled = 3;
    },
    [](sim::HostState& h) {
      Chase(h, 5.0f, 5.0f);
      h.bounty = kNaN;
      h.heatLevel = -kInf;
      h.costToState = kDenormal;
    },
};

constexpr uint32_t kStickyFlags = 0x3F;

struct Outcome {
  std::vector<std::string> texts;
  std::vector<std::string> stateChanges;        // MXCSRs that came back other than they went in
  std::vector<std::string> routinesOutOfState;  // game routines that ran in another MXCSR
};

Outcome RunScenes(uint32_t mxcsr) {
  Outcome outcome;
  for (const Scene& scene : kScenes) {
    sim::StartBootedSession();
    scene(sim::Host());
    const uint32_t before = _mm_getcsr();
    _mm_setcsr(mxcsr);
    // The hooks too call the game's own routine, whenever the game calls them.
    LocationNameHook(nullptr);
    HoldSetHook(nullptr, 0);
    HoldClearHook(nullptr, 0);
    ActivityTick(1.0f);
    const uint32_t after = _mm_getcsr();
    _mm_setcsr(before);
    if (after != mxcsr) outcome.stateChanges.push_back(std::to_string(after));
    for (const sim::HostCall& call : sim::Host().calls) {
      if ((call.mxcsr & ~kStickyFlags) != (mxcsr & ~kStickyFlags)) {
        char seen[16];
        std::snprintf(seen, sizeof seen, " 0x%04X", call.mxcsr);
        outcome.routinesOutOfState.push_back(call.routine + std::string(seen));
      }
    }
    for (const fake::RecordedPresence& update : fake::Log().updates) {
      for (const auto* text :
           {&update.state, &update.details, &update.largeImageKey, &update.largeImageText,
            &update.smallImageKey, &update.smallImageText}) {
        outcome.texts.push_back(text->value_or("<null>"));
      }
    }
  }
  return outcome;
}

// The plug-in computes in its own state, but the game's routines, the reader's and the hooks',
// run in the one the game set: no game call is made while the plug-in's state is held.
TEST(FloatingPointTest, TextsAreThoseOfTheDefaultStateUnderAnyMxcsrAndItComesBackExactly) {
  const Outcome reference = RunScenes(0x1F80);
  ASSERT_GT(reference.texts.size(), 6 * std::size(kScenes) - 1);
  EXPECT_TRUE(reference.stateChanges.empty());
  EXPECT_TRUE(reference.routinesOutOfState.empty());
  const struct {
    const char* name;
    uint32_t mxcsr;
  } states[] = {
      {"the game's own: flush-to-zero, denormals are zero", 0x9FC0},
      {"invalid operation unmasked", 0x1F00},
      {"every exception unmasked", 0x0000},
      {"round down, a sticky flag already set", 0x3F81},
      {"round up", 0x5F80},
      {"round toward zero, flush-to-zero", 0xFF80},
  };
  for (const auto& state : states) {
    SCOPED_TRACE(state.name);
    const Outcome outcome = RunScenes(state.mxcsr);
    EXPECT_EQ(outcome.texts, reference.texts);
    EXPECT_TRUE(outcome.stateChanges.empty());
    EXPECT_EQ(outcome.routinesOutOfState, std::vector<std::string>{});
  }
}

// Sets the x87 control word and MXCSR as discord-rpc.dll or the game may leave them.
void LoadFloatingPoint(uint16_t x87Control, uint32_t mxcsr) {
  asm volatile("fldcw %0\n\tldmxcsr %1" : : "m"(x87Control), "m"(mxcsr) : "memory");
}

struct FloatingPointSeen {
  uint16_t x87Control = 0;
  uint32_t mxcsr = 0;
  bool operator==(const FloatingPointSeen&) const = default;
};

FloatingPointSeen SeeFloatingPoint() {
  uint16_t control = 0;
  asm volatile("fnstcw %0" : "=m"(control) : : "memory");
  return {control, _mm_getcsr() & ~kStickyFlags};
}

std::ostream& operator<<(std::ostream& out, const FloatingPointSeen& seen) {
  return out << "x87 " << std::hex << seen.x87Control << " MXCSR " << seen.mxcsr << std::dec;
}

// What the library leaves behind in each update.
FloatingPointSeen libraryLeaves;

// A library that changes the unit while the plug-in publishes: the plug-in goes on in its own
// state after each update, and the game gets its own back from the tick, x87 control word
// included, whatever state the library left.
TEST(FloatingPointTest, TheGameGetsItsStateBackWhateverTheLibraryLeft) {
  const FloatingPointSeen saved = SeeFloatingPoint();
  const struct {
    const char* name;
    FloatingPointSeen game;
    FloatingPointSeen library;
  } cases[] = {
      {"24-bit precision as Direct3D leaves it; the C runtime's default",
       {0x007F, 0x9FC0},
       {0x037F, 0x1F80}},
      {"the C runtime's default; 24-bit precision, round toward zero",
       {0x037F, 0x1F80},
       {0x0C7F, 0x7F80}},
      {"invalid operation unmasked; rounding up, flush-to-zero",
       {0x027E, 0x1F00},
       {0x0B7F, 0xDF80}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    sim::StartBootedSession();
    sim::HostState& host = sim::Host();
    FrontEnd(host, 3);
    libraryLeaves = each.library;
    fake::SetUpdateObserver([](const DiscordRichPresence&) {
      LoadFloatingPoint(libraryLeaves.x87Control, libraryLeaves.mxcsr);
    });
    std::vector<FloatingPointSeen> returned;
    for (int32_t cash = 1; cash <= 3; ++cash) {
      host.cash = cash;
      LoadFloatingPoint(each.game.x87Control, each.game.mxcsr);
      ActivityTick(0.016f);
      returned.push_back(SeeFloatingPoint());
    }
    LoadFloatingPoint(saved.x87Control, saved.mxcsr);
    fake::SetUpdateObserver(nullptr);
    EXPECT_EQ(sim::DiscordUpdates().size(), 3u);
    EXPECT_EQ(returned, std::vector<FloatingPointSeen>(3, each.game));
  }
}

// Between two publishes the plug-in goes on computing: in its own state, not in what the
// library left (every exception unmasked would fault on the next inexact operation).
TEST(FloatingPointTest, AfterALibraryCallThePluginComputesInItsOwnState) {
  const FloatingPointSeen saved = SeeFloatingPoint();
  FloatingPointSeen afterLibrary;
  LoadFloatingPoint(0x007F, 0x9FC0);
  {
    const host::PluginFloatingPoint plugin;
    {
      const host::LibraryFloatingPoint library;
      LoadFloatingPoint(0x037F, 0x0000);
    }
    afterLibrary = SeeFloatingPoint();
  }
  LoadFloatingPoint(saved.x87Control, saved.mxcsr);
  EXPECT_EQ(afterLibrary, (FloatingPointSeen{0x007F, host::kPluginMxcsr}));
}

// The game may call a handler on another thread, in a state of its own, while the main thread
// is inside one: each thread computes in the plug-in's state and gets its own back, whichever
// guard ends first.
TEST(FloatingPointTest, EachThreadGetsItsOwnStateBack) {
  const FloatingPointSeen saved = SeeFloatingPoint();
  constexpr FloatingPointSeen kMainGame = {0x007F, 0x9FC0};
  constexpr FloatingPointSeen kOtherGame = {0x027F, 0x1F00};
  std::atomic<int> phase{0};
  auto waitFor = [&phase](int wanted) {
    while (phase.load() != wanted) std::this_thread::yield();
  };
  FloatingPointSeen otherInside, otherReturned;
  std::thread other([&] {
    LoadFloatingPoint(kOtherGame.x87Control, kOtherGame.mxcsr);
    waitFor(1);
    {
      const host::PluginFloatingPoint plugin;
      otherInside = SeeFloatingPoint();
    }
    otherReturned = SeeFloatingPoint();
    phase = 2;
  });
  FloatingPointSeen mainInside, mainReturned;
  LoadFloatingPoint(kMainGame.x87Control, kMainGame.mxcsr);
  {
    const host::PluginFloatingPoint plugin;
    phase = 1;
    waitFor(2);
    mainInside = SeeFloatingPoint();
  }
  mainReturned = SeeFloatingPoint();
  LoadFloatingPoint(saved.x87Control, saved.mxcsr);
  other.join();
  EXPECT_EQ(otherInside, (FloatingPointSeen{kOtherGame.x87Control, host::kPluginMxcsr}));
  EXPECT_EQ(otherReturned, kOtherGame);
  EXPECT_EQ(mainInside, (FloatingPointSeen{kMainGame.x87Control, host::kPluginMxcsr}));
  EXPECT_EQ(mainReturned, kMainGame);
}

}  // namespace
}  // namespace tarvesk
