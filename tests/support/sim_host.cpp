#include "sim_host.h"

#include <cstring>

#include "host/host.h"

namespace tarvesk::sim {
namespace {

HostState state;

void Record(const char* routine, int argCount = 0, int64_t a = 0, int64_t b = 0, int64_t c = 0) {
  if (!state.recordCalls) return;
  state.calls.push_back(HostCall{routine, {a, b, c}, argCount});
}

template <typename Value>
void Answer(Value* out, const std::optional<Value>& value) {
  if (value) *out = *value;
}

// Bounded like the game's own routine: never more than size bytes, always terminated.
void WriteText(char* buffer, int32_t size, const std::optional<std::string>& text) {
  if (!text || size <= 0) return;
  const std::size_t length = std::min<std::size_t>(text->size(), static_cast<std::size_t>(size) - 1);
  std::memcpy(buffer, text->data(), length);
  buffer[length] = '\0';
}

}  // namespace

HostState& Host() { return state; }

void ResetHost() {
  state = HostState{};
  state.calls.reserve(4096);
}

std::vector<std::string> CalledRoutines() {
  std::vector<std::string> names;
  for (const HostCall& call : state.calls) names.emplace_back(call.routine);
  return names;
}

std::vector<HostCall> CallsTo(const char* routine) {
  std::vector<HostCall> found;
  for (const HostCall& call : state.calls) {
    if (std::strcmp(call.routine, routine) == 0) found.push_back(call);
  }
  return found;
}

}  // namespace tarvesk::sim

namespace tarvesk::host {

using sim::Answer;
using sim::Record;
using sim::state;

int32_t CallTickRoutine(float value) {
  Record("CallTickRoutine");
  state.lastTickValue = value;
  return state.tickResult;
}
const char* CallLocationNameRoutine(void* object) {
  Record("CallLocationNameRoutine");
  state.lastObject = object;
  return state.locationName ? state.locationName->c_str() : nullptr;
}
int32_t CallHoldClearRoutine(void* object, int32_t argument) {
  Record("CallHoldClearRoutine", 1, argument);
  state.lastObject = object;
  state.lastArgument = argument;
  return state.holdClearResult;
}
int32_t CallHoldSetRoutine(void* object, int32_t argument) {
  Record("CallHoldSetRoutine", 1, argument);
  state.lastObject = object;
  state.lastArgument = argument;
  return state.holdSetResult;
}

void GetRaceHandle(uint32_t* handle, int32_t which) {
  Record("GetRaceHandle", 1, which);
  Answer(handle, state.raceHandle);
}
void GetEventName(char* buffer, int32_t size, uint32_t raceHandle) {
  Record("GetEventName", 2, size, raceHandle);
  sim::WriteText(buffer, size, state.eventName);
}
void GetRaceType(int32_t* raceType, uint32_t raceHandle) {
  Record("GetRaceType", 1, raceHandle);
  Answer(raceType, state.raceType);
}
void GetRaceGate(int32_t* gate, uint32_t raceHandle) {
  Record("GetRaceGate", 1, raceHandle);
  Answer(gate, state.raceGate);
}
uint32_t PlayerRaceStatus() {
  Record("PlayerRaceStatus");
  return state.playerRaceStatus;
}
int32_t PlayerPlace(uint32_t status) {
  Record("PlayerPlace", 1, status);
  return state.playerPlace;
}
int32_t PlayerLapsCompleted(uint32_t status) {
  Record("PlayerLapsCompleted", 1, status);
  return state.playerLapsCompleted;
}

void GetLapCount(int32_t* count, uint32_t raceHandle) {
  Record("GetLapCount", 1, raceHandle);
  Answer(count, state.lapCount);
}
void GetCheckpointCounter(int32_t* value, int32_t zero) {
  Record("GetCheckpointCounter", 1, zero);
  Answer(value, state.checkpointCounter);
}
void GetDriftScore(int32_t* score, int32_t zero) {
  Record("GetDriftScore", 1, zero);
  Answer(score, state.driftScore);
}
void GetDuelPhase(int32_t* phase, uint32_t raceHandle) {
  Record("GetDuelPhase", 1, raceHandle);
  Answer(phase, state.duelPhase);
}
void GetRaceFinished(int32_t* finished, int32_t zero) {
  Record("GetRaceFinished", 1, zero);
  Answer(finished, state.raceFinished);
}

const char* WorldCarName() {
  Record("WorldCarName");
  return state.worldCarName ? state.worldCarName->c_str() : nullptr;
}
const char* RaceCarName() {
  Record("RaceCarName");
  return state.raceCarName ? state.raceCarName->c_str() : nullptr;
}
void GetRaceCarIsWorldCar(int32_t* result, uint32_t raceHandle) {
  Record("GetRaceCarIsWorldCar", 1, raceHandle);
  Answer(result, state.raceCarIsWorldCar);
}
void GetRaceCarIsModel(int32_t* result, uint32_t raceHandle) {
  Record("GetRaceCarIsModel", 1, raceHandle);
  Answer(result, state.raceCarIsModel);
}
void GetRaceCarModel(int32_t* x, uint32_t raceHandle) {
  Record("GetRaceCarModel", 1, raceHandle);
  Answer(x, state.raceCarModel);
}

void GetPursuitPresent(int32_t* present, int32_t which) {
  Record("GetPursuitPresent", 1, which);
  Answer(present, state.pursuitPresent);
}
void GetBustedFlag(int32_t* busted) {
  Record("GetBustedFlag");
  Answer(busted, state.bustedFlag);
}
void GetEscapeTimer(float* seconds) {
  Record("GetEscapeTimer");
  Answer(seconds, state.escapeTimer);
}
void GetEscapeTimerReference(float* seconds) {
  Record("GetEscapeTimerReference");
  Answer(seconds, state.escapeTimerReference);
}
void GetHeatLevel(float* heat, int32_t zero) {
  Record("GetHeatLevel", 1, zero);
  Answer(heat, state.heatLevel);
}

void GetDuelPoints(float* points, int32_t zero, int32_t phase) {
  Record("GetDuelPoints", 2, zero, phase);
  Answer(points, state.duelPoints);
}
void GetDuelDistance(float* distance, int32_t three) {
  Record("GetDuelDistance", 1, three);
  Answer(distance, state.duelDistance);
}
void GetUnits(int32_t* units) {
  Record("GetUnits");
  Answer(units, state.units);
}
void GetSpeed(float* speed, int32_t zero) {
  Record("GetSpeed", 1, zero);
  Answer(speed, state.speed);
}
void GetCompletion(float* completion, int32_t zero) {
  Record("GetCompletion", 1, zero);
  Answer(completion, state.completion);
}
void GetTimeLeft(float* seconds, int32_t zero) {
  Record("GetTimeLeft", 1, zero);
  Answer(seconds, state.timeLeft);
}
void GetBounty(float* bounty) {
  Record("GetBounty");
  Answer(bounty, state.bounty);
}
void GetCopsDisabled(int32_t* count) {
  Record("GetCopsDisabled");
  Answer(count, state.copsDisabled);
}
void GetCostToState(float* cost) {
  Record("GetCostToState");
  Answer(cost, state.costToState);
}

void GetPlayerName(char* buffer, int32_t size) {
  Record("GetPlayerName", 1, size);
  // The game's routine is given 32 as its bound.
  sim::WriteText(buffer, size, state.playerName);
}
bool InWorld() {
  Record("InWorld");
  return (state.inWorldAnswer & 0xFFu) != 0;
}
void GetCash(int32_t* cash) {
  Record("GetCash");
  Answer(cash, state.cash);
}
uint32_t FrontEndObject() {
  Record("FrontEndObject");
  return state.frontEndObject;
}
int32_t GetWorldMode(uint32_t frontEndObject) {
  Record("GetWorldMode", 1, frontEndObject);
  return state.worldMode;
}
void GetCareerCompletion(float* completion) {
  Record("GetCareerCompletion");
  Answer(completion, state.careerCompletion);
}
void GetChallengeSeriesCompletion(float* completion) {
  Record("GetChallengeSeriesCompletion");
  Answer(completion, state.challengeSeriesCompletion);
}
void GetGameCompletion(float* completion) {
  Record("GetGameCompletion");
  Answer(completion, state.gameCompletion);
}

}  // namespace tarvesk::host
