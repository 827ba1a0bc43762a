// The benchmark's floor (bench/floor) counts what a tick must spend on the game's routines.
// It is only a floor if it makes exactly the composer's calls: the same routines, in the same
// order, with the same arguments, on every path and input set the benchmark plays, and in the
// corners where the composer stops early or asks something else.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "activity/activity.h"
#include "activity/location_hooks.h"
#include "booted_session.h"
#include "sim_host.h"
#include "text/text_buffer.h"
#include "tick_inputs.h"

namespace tarvesk {

// Plays the benchmark's paths, input sets and corners through ActivityTick and then through
// FloorTick, and expects both to record the same host calls. For each tick Apply writes the inputs
// into the simulated host, a corner adjusts them, and CallsOf runs one tick function and turns the
// call log into text. The shared signature lets CallsOf take either function. Both run against the
// same global host, so the log has to be emptied before each run.
TARVESK_CDECL int32_t FloorTick(float value);

namespace {

void Apply(const bench::TickInputs& in, sim::HostState& host) {
  // The location goes into the plug-in's own buffer, which the location hook normally fills;
  // everything below goes into the simulated host.
  CopyText(LocationName, in.location);
  host.raceHandle = in.raceHandle;
  host.eventName = in.eventName;
  host.raceType = in.raceType;
  host.raceGate = in.raceGate;
  // Validity becomes a handle: some nonzero value when there is a status object, zero when there
  // is none.
  host.playerRaceStatus = in.playerRaceStatusValid ? 0x00A00000u : 0;
  host.playerPlace = in.playerPlace;
  host.playerLapsCompleted = in.playerLapsCompleted;
  host.lapCount = in.lapCount;
  host.checkpointCounter = in.checkpointCounter;
  host.driftScore = in.driftScore;
  host.duelPhase = in.duelPhase;
  host.raceFinished = in.raceFinished;
  host.worldCarName = in.worldCarName;
  host.raceCarIsWorldCar = in.raceCarIsWorldCar;
  host.pursuitPresent = in.pursuitPresent;
  host.bustedFlag = in.bustedFlag;
  host.escapeTimer = in.escapeTimer;
  host.escapeTimerReference = in.escapeTimerReference;
  host.heatLevel = in.heatLevel;
  host.duelPoints = in.duelPoints;
  host.duelDistance = in.duelDistance;
  host.speed = in.speed;
  host.completion = in.completion;
  host.timeLeft = in.timeLeft;
  host.bounty = in.bounty;
  host.costToState = in.costToState;
  host.units = in.units;
  host.copsDisabled = in.copsDisabled;
  host.playerName = in.playerName;
  host.inWorld = in.inWorld;
  host.cash = in.cash;
  host.frontEndObject = in.frontEndValid ? 0x00C0FFEEu : 0;
  host.worldMode = in.worldMode;
  host.careerCompletion = in.careerCompletion;
  host.challengeSeriesCompletion = in.challengeSeriesCompletion;
  host.gameCompletion = in.gameCompletion;
}

// Writes one line per call, so a call with arguments 1 and 2 reads as its routine name followed by
// (1, 2). Order, routine and arguments all count in the comparison, and an empty log gives an
// empty string.
std::string Describe(const std::vector<sim::HostCall>& calls) {
  std::string text;
  for (const sim::HostCall& call : calls) {
    text += call.routine;
    text += '(';
    // Stops at argCount, so argument slots the call did not use cannot cause a difference.
    for (int at = 0; at < call.argCount; ++at) {
      if (at > 0) text += ", ";
      text += std::to_string(call.args[at]);
    }
    text += ")\n";
  }
  return text;
}

std::string CallsOf(TARVESK_CDECL int32_t (*tick)(float)) {
  // Drops what session start or the previous tick function recorded; the tick's own return value
  // is ignored.
  sim::Host().calls.clear();
  tick(0.016f);
  return Describe(sim::Host().calls);
}

// Corners on top of a path: what the composer reads when the game says less or otherwise.
const std::vector<std::pair<const char*, std::function<void(sim::HostState&)>>> kCorners = {
    {"as it is", [](sim::HostState&) {}},
    {"gate closed", [](sim::HostState& h) { h.raceGate = -1; }},
    {"status with its top bit set", [](sim::HostState& h) { h.playerRaceStatus = 0x80001000u; }},
    {"no status object", [](sim::HostState& h) { h.playerRaceStatus = 0; }},
    {"busted", [](sim::HostState& h) { h.bustedFlag = 1; }},
    {"pursuit ended", [](sim::HostState& h) { h.raceType = 0; }},
    {"placeholder player", [](sim::HostState& h) { h.playerName = "Player"; }},
    {"no front end", [](sim::HostState& h) { h.frontEndObject = 0; }},
    {"race car is a model",
     [](sim::HostState& h) {
       // Apply has just set this from the inputs, so the corner must clear it again to get past
       // the world car.
       h.raceCarIsWorldCar = 0;
       h.raceCarIsModel = 1;
       h.raceCarModel = 0x1234 + 7;
     }},
    {"race car of its own",
     [](sim::HostState& h) {
       h.raceCarIsWorldCar = 0;
       h.raceCarName = "BMW M3 GTR";
     }},
    {"fixed car event", [](sim::HostState& h) { h.raceHandle = 0x99C27E3Bu; }},
    {"every race type", [](sim::HostState&) {}},
};

TEST(FloorTickTest, MakesTheComposersCallsOnEveryPathInputSetAndCorner) {
  for (int number = 0; number < bench::TickPathCount(); ++number) {
    const bench::TickPath& path = bench::TickPaths()[number];
    for (int set = 0; set < bench::kInputSets; ++set) {
      const bench::TickInputs base = bench::InputsFor(path, static_cast<bench::InputSet>(set));
      for (const auto& [corner, adjust] : kCorners) {
        // The sweep is chosen by the corner's label, whose own function changes nothing: renaming
        // the label on one side only would quietly reduce it to one run.
        const int raceTypes = std::strcmp(corner, "every race type") == 0 ? 16 : 1;
        for (int raceType = 0; raceType < raceTypes; ++raceType) {
          // A fresh session for each combination, but not for each tick: ticks 1 and 2 run on
          // whatever the earlier ones left behind.
          sim::StartBootedSession();
          for (int tick = 0; tick < 3; ++tick) {
            // Starts from the base again, so a path's changes do not pile up from tick to tick.
            bench::TickInputs inputs = base;
            path.change(inputs, base, tick);
            Apply(inputs, sim::Host());
            // Must follow Apply, which would overwrite most of what the corners set.
            adjust(sim::Host());
            // Tries types 0 to 15, but only on paths whose base inputs have a race type above
            // zero.
            if (raceTypes > 1 && base.raceType > 0) sim::Host().raceType = raceType;
            const std::string composer = CallsOf(&ActivityTick);
            const std::string floor = CallsOf(&FloorTick);
            ASSERT_EQ(composer, floor)
                << path.name << ", " << bench::InputSetName(static_cast<bench::InputSet>(set))
                << ", " << corner << ", race type " << sim::Host().raceType.value_or(-1)
                << ", tick " << tick;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace tarvesk
