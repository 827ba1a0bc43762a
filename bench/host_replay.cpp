#include "host_replay.h"

#include <benchmark/benchmark.h>

#include <cstring>

#include "host/host.h"

namespace tarvesk::bench {
namespace {

struct Replay {
  const char* routine;
  HostReplay replay;
};

// Each routine is called with the recorded arguments; what it writes goes to a local that
// the compiler must keep.
const Replay kReplays[] = {
    {"CallTickRoutine",
     [](const sim::HostCall&) { benchmark::DoNotOptimize(host::CallTickRoutine(0.016f)); }},
    {"CallLocationNameRoutine",
     [](const sim::HostCall&) {
       benchmark::DoNotOptimize(host::CallLocationNameRoutine(nullptr));
     }},
    {"CallHoldClearRoutine",
     [](const sim::HostCall& call) {
       benchmark::DoNotOptimize(
           host::CallHoldClearRoutine(nullptr, static_cast<int32_t>(call.args[0])));
     }},
    {"CallHoldSetRoutine",
     [](const sim::HostCall& call) {
       benchmark::DoNotOptimize(
           host::CallHoldSetRoutine(nullptr, static_cast<int32_t>(call.args[0])));
     }},
    {"GetRaceHandle",
     [](const sim::HostCall& call) {
       uint32_t handle = 0;
       host::GetRaceHandle(&handle, static_cast<int32_t>(call.args[0]));
       benchmark::DoNotOptimize(handle);
     }},
    {"GetEventName",
     [](const sim::HostCall& call) {
       char buffer[128] = {};
       host::GetEventName(buffer, static_cast<int32_t>(call.args[0]),
                          static_cast<uint32_t>(call.args[1]));
       benchmark::DoNotOptimize(buffer);
     }},
    {"GetRaceType",
     [](const sim::HostCall& call) {
       int32_t raceType = 0;
       host::GetRaceType(&raceType, static_cast<uint32_t>(call.args[0]));
       benchmark::DoNotOptimize(raceType);
     }},
    {"GetRaceGate",
     [](const sim::HostCall& call) {
       int32_t gate = 0;
       host::GetRaceGate(&gate, static_cast<uint32_t>(call.args[0]));
       benchmark::DoNotOptimize(gate);
     }},
    {"PlayerRaceStatus",
     [](const sim::HostCall&) { benchmark::DoNotOptimize(host::PlayerRaceStatus()); }},
    {"PlayerPlace",
     [](const sim::HostCall& call) {
       benchmark::DoNotOptimize(host::PlayerPlace(static_cast<uint32_t>(call.args[0])));
     }},
    {"PlayerLapsCompleted",
     [](const sim::HostCall& call) {
       benchmark::DoNotOptimize(host::PlayerLapsCompleted(static_cast<uint32_t>(call.args[0])));
     }},
    {"GetLapCount",
     [](const sim::HostCall& call) {
       int32_t count = 0;
       host::GetLapCount(&count, static_cast<uint32_t>(call.args[0]));
       benchmark::DoNotOptimize(count);
     }},
    {"GetCheckpointCounter",
     [](const sim::HostCall& call) {
       int32_t value = 0;
       host::GetCheckpointCounter(&value, static_cast<int32_t>(call.args[0]));
       benchmark::DoNotOptimize(value);
     }},
    {"GetDriftScore",
     [](const sim::HostCall& call) {
       int32_t score = 0;
       host::GetDriftScore(&score, static_cast<int32_t>(call.args[0]));
       benchmark::DoNotOptimize(score);
     }},
    {"GetDuelPhase",
     [](const sim::HostCall& call) {
       int32_t phase = 0;
       host::GetDuelPhase(&phase, static_cast<uint32_t>(call.args[0]));
       benchmark::DoNotOptimize(phase);
     }},
    {"GetRaceFinished",
     [](const sim::HostCall& call) {
       int32_t finished = 0;
       host::GetRaceFinished(&finished, static_cast<int32_t>(call.args[0]));
       benchmark::DoNotOptimize(finished);
     }},
    {"WorldCarName", [](const sim::HostCall&) { benchmark::DoNotOptimize(host::WorldCarName()); }},
    {"RaceCarName", [](const sim::HostCall&) { benchmark::DoNotOptimize(host::RaceCarName()); }},
    {"GetRaceCarIsWorldCar",
     [](const sim::HostCall& call) {
       int32_t result = 0;
       host::GetRaceCarIsWorldCar(&result, static_cast<uint32_t>(call.args[0]));
       benchmark::DoNotOptimize(result);
     }},
    {"GetRaceCarIsModel",
     [](const sim::HostCall& call) {
       int32_t result = 0;
       host::GetRaceCarIsModel(&result, static_cast<uint32_t>(call.args[0]));
       benchmark::DoNotOptimize(result);
     }},
    {"GetRaceCarModel",
     [](const sim::HostCall& call) {
       int32_t x = 0;
       host::GetRaceCarModel(&x, static_cast<uint32_t>(call.args[0]));
       benchmark::DoNotOptimize(x);
     }},
    {"GetPursuitPresent",
     [](const sim::HostCall& call) {
       int32_t present = 0;
       host::GetPursuitPresent(&present, static_cast<int32_t>(call.args[0]));
       benchmark::DoNotOptimize(present);
     }},
    {"GetBustedFlag",
     [](const sim::HostCall&) {
       int32_t busted = 0;
       host::GetBustedFlag(&busted);
       benchmark::DoNotOptimize(busted);
     }},
    {"GetEscapeTimer",
     [](const sim::HostCall&) {
       float seconds = 0;
       host::GetEscapeTimer(&seconds);
       benchmark::DoNotOptimize(seconds);
     }},
    {"GetEscapeTimerReference",
     [](const sim::HostCall&) {
       float seconds = 0;
       host::GetEscapeTimerReference(&seconds);
       benchmark::DoNotOptimize(seconds);
     }},
    {"GetHeatLevel",
     [](const sim::HostCall& call) {
       float heat = 0;
       host::GetHeatLevel(&heat, static_cast<int32_t>(call.args[0]));
       benchmark::DoNotOptimize(heat);
     }},
    {"GetDuelPoints",
     [](const sim::HostCall& call) {
       float points = 0;
       host::GetDuelPoints(&points, static_cast<int32_t>(call.args[0]),
                           static_cast<int32_t>(call.args[1]));
       benchmark::DoNotOptimize(points);
     }},
    {"GetDuelDistance",
     [](const sim::HostCall& call) {
       float distance = 0;
       host::GetDuelDistance(&distance, static_cast<int32_t>(call.args[0]));
       benchmark::DoNotOptimize(distance);
     }},
    {"GetUnits",
     [](const sim::HostCall&) {
       int32_t units = 0;
       host::GetUnits(&units);
       benchmark::DoNotOptimize(units);
     }},
    {"GetSpeed",
     [](const sim::HostCall& call) {
       float speed = 0;
       host::GetSpeed(&speed, static_cast<int32_t>(call.args[0]));
       benchmark::DoNotOptimize(speed);
     }},
    {"GetCompletion",
     [](const sim::HostCall& call) {
       float completion = 0;
       host::GetCompletion(&completion, static_cast<int32_t>(call.args[0]));
       benchmark::DoNotOptimize(completion);
     }},
    {"GetTimeLeft",
     [](const sim::HostCall& call) {
       float seconds = 0;
       host::GetTimeLeft(&seconds, static_cast<int32_t>(call.args[0]));
       benchmark::DoNotOptimize(seconds);
     }},
    {"GetBounty",
     [](const sim::HostCall&) {
       float bounty = 0;
       host::GetBounty(&bounty);
       benchmark::DoNotOptimize(bounty);
     }},
    {"GetCopsDisabled",
     [](const sim::HostCall&) {
       int32_t count = 0;
       host::GetCopsDisabled(&count);
       benchmark::DoNotOptimize(count);
     }},
    {"GetCostToState",
     [](const sim::HostCall&) {
       float cost = 0;
       host::GetCostToState(&cost);
       benchmark::DoNotOptimize(cost);
     }},
    {"GetPlayerName",
     [](const sim::HostCall& call) {
       char buffer[128] = {};
       host::GetPlayerName(buffer, static_cast<int32_t>(call.args[0]));
       benchmark::DoNotOptimize(buffer);
     }},
    {"InWorld", [](const sim::HostCall&) { benchmark::DoNotOptimize(host::InWorld()); }},
    {"GetCash",
     [](const sim::HostCall&) {
       int32_t cash = 0;
       host::GetCash(&cash);
       benchmark::DoNotOptimize(cash);
     }},
    {"FrontEndObject",
     [](const sim::HostCall&) { benchmark::DoNotOptimize(host::FrontEndObject()); }},
    {"GetWorldMode",
     [](const sim::HostCall& call) {
       benchmark::DoNotOptimize(host::GetWorldMode(static_cast<uint32_t>(call.args[0])));
     }},
    {"GetCareerCompletion",
     [](const sim::HostCall&) {
       float completion = 0;
       host::GetCareerCompletion(&completion);
       benchmark::DoNotOptimize(completion);
     }},
    {"GetChallengeSeriesCompletion",
     [](const sim::HostCall&) {
       float completion = 0;
       host::GetChallengeSeriesCompletion(&completion);
       benchmark::DoNotOptimize(completion);
     }},
    {"GetGameCompletion",
     [](const sim::HostCall&) {
       float completion = 0;
       host::GetGameCompletion(&completion);
       benchmark::DoNotOptimize(completion);
     }},
};

}  // namespace

std::vector<HostReplay> ReplaysOf(const std::vector<sim::HostCall>& calls) {
  std::vector<HostReplay> replays;
  for (const sim::HostCall& call : calls) {
    HostReplay found = nullptr;
    for (const Replay& replay : kReplays) {
      if (std::strcmp(replay.routine, call.routine) == 0) found = replay.replay;
    }
    replays.push_back(found);
  }
  return replays;
}

}  // namespace tarvesk::bench
