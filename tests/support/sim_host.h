// A simulated game behind host.h for the native tests, fuzzers and benchmarks. Every value a
// routine writes is optional: an empty one makes the routine write nothing, so the caller's
// preset shows through, as with a game routine that has nothing to report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvesk::sim {

// One call into the game, with up to three arguments as the composer passed them (pointers are
// not recorded; the value written through them is the routine's answer).
struct HostCall {
  const char* routine;
  int64_t args[3];
  int argCount;
};

struct HostState {
  // Hooked routines: what the game's own code returns.
  int32_t tickResult = 0;
  std::optional<std::string> locationName;  // empty: the routine returns null
  int32_t holdSetResult = 0;
  int32_t holdClearResult = 0;

  // Race context.
  std::optional<uint32_t> raceHandle;
  std::optional<std::string> eventName;
  std::optional<int32_t> raceType;
  std::optional<int32_t> raceGate;
  uint32_t playerRaceStatus = 0;  // the global's value; nonzero means the object exists
  int32_t playerPlace = 0;
  int32_t playerLapsCompleted = 0;

  // Race readings.
  std::optional<int32_t> lapCount, checkpointCounter, driftScore, duelPhase, raceFinished;

  // Vehicle identity: an empty name means the pointer global holds 0.
  std::optional<std::string> worldCarName, raceCarName;
  std::optional<int32_t> raceCarIsWorldCar, raceCarIsModel, raceCarModel;

  // Pursuit.
  std::optional<int32_t> pursuitPresent, bustedFlag;
  std::optional<float> escapeTimer, escapeTimerReference, heatLevel;

  // Readouts.
  std::optional<float> duelPoints, duelDistance, speed, completion, timeLeft, bounty, costToState;
  std::optional<int32_t> units, copsDisabled;

  // World and front end.
  std::optional<std::string> playerName;
  uint32_t inWorldAnswer = 0;  // the full 32-bit answer; only its low byte is meaningful
  std::optional<int32_t> cash;
  uint32_t frontEndObject = 0;
  int32_t worldMode = 0;
  std::optional<float> careerCompletion, challengeSeriesCompletion, gameCompletion;

  // What the composer called, in order; off for allocation counts and benchmarks.
  bool recordCalls = true;
  std::vector<HostCall> calls;
  // The object and argument the hooked routines last received.
  void* lastObject = nullptr;
  int32_t lastArgument = 0;
  float lastTickValue = 0.0f;
};

HostState& Host();
// Back to a game that writes nothing and returns 0 everywhere.
void ResetHost();

// The routine names of Host().calls, in order, for comparing call sequences.
std::vector<std::string> CalledRoutines();
// The calls of one routine, in order.
std::vector<HostCall> CallsTo(const char* routine);

}  // namespace tarvesk::sim
