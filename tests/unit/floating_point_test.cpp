// The texts do not depend on the floating-point state the game runs the tick in, nothing
// faults under it (an unmasked exception would end this test with SIGFPE), and the tick
// hands the game its MXCSR back exactly. The x87 side is the DLL's (tests/e2e: check_no_x87
// and the floating_point_states session under Wine).
#include "host/floating_point.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cfloat>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "activity/activity.h"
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

struct Outcome {
  std::vector<std::string> texts;
  std::vector<std::string> stateChanges;  // MXCSRs that came back other than they went in
};

Outcome RunScenes(uint32_t mxcsr) {
  Outcome outcome;
  for (const Scene& scene : kScenes) {
    sim::StartBootedSession();
    scene(sim::Host());
    const uint32_t before = _mm_getcsr();
    _mm_setcsr(mxcsr);
    ActivityTick(1.0f);
    const uint32_t after = _mm_getcsr();
    _mm_setcsr(before);
    if (after != mxcsr) outcome.stateChanges.push_back(std::to_string(after));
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

TEST(FloatingPointTest, TextsAreThoseOfTheDefaultStateUnderAnyMxcsrAndItComesBackExactly) {
  const Outcome reference = RunScenes(0x1F80);
  ASSERT_GT(reference.texts.size(), 6 * std::size(kScenes) - 1);
  EXPECT_TRUE(reference.stateChanges.empty());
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
  }
}

// While the tick composes it calls a game routine, and the game may call one of our hooks from
// inside it; that hook calls the game's own routine in turn. Each routine must run, and go on
// running, in the game's state; the composer gets the plug-in's back.
TEST(FloatingPointTest, AHookInsideAGameRoutineLeavesTheRoutineInTheGameState) {
  constexpr uint32_t kFlags = 0x3F;  // sticky exception flags, volatile across calls
  const uint32_t saved = _mm_getcsr();
  constexpr uint32_t kGame = 0x9FC0;
  _mm_setcsr(kGame);
  uint32_t inRoutine = 0, afterNestedHook = 0, composing = 0;
  {
    const host::PluginFloatingPoint plugin;
    {
      const host::GameFloatingPoint routine;
      inRoutine = _mm_getcsr();
      { const host::GameFloatingPoint hooksOwnRoutine; }
      afterNestedHook = _mm_getcsr();
    }
    composing = _mm_getcsr();
  }
  const uint32_t returned = _mm_getcsr();
  _mm_setcsr(saved);
  EXPECT_EQ(inRoutine & ~kFlags, kGame);
  EXPECT_EQ(afterNestedHook & ~kFlags, kGame);
  EXPECT_EQ(composing & ~kFlags, host::kPluginMxcsr);
  EXPECT_EQ(returned & ~kFlags, kGame);
}

}  // namespace
}  // namespace tarvesk
