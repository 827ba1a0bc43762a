// What the game hands over on each path of a tick, in three sets of inputs: the benchmark's
// own (the first names of the tables, small numbers), realistic names and readings, and the
// longest names the tables hold with the largest readings the plug-in prints itself. Plain
// data, so that the Wine programs (against the simulated game at the game's addresses) and
// the native tests (against the simulated host) play the very same ticks.
#pragma once

#include <cstdint>

namespace tarvesk::bench {

enum class InputSet : int { kBenchmark, kRealistic, kLongest };
inline constexpr int kInputSets = 3;
const char* InputSetName(InputSet set);

// Every routine writes its value: nothing is left to the plug-in's presets.
struct TickInputs {
  // Given to the hooks before the tick: the location routine's answer ("" for no call).
  char location[128];

  // Race context.
  uint32_t raceHandle;
  const char* eventName;
  int32_t raceType, raceGate;
  bool playerRaceStatusValid;
  int32_t playerPlace, playerLapsCompleted;

  // Race readings.
  int32_t lapCount, checkpointCounter, driftScore, duelPhase, raceFinished;

  // Vehicle identity.
  const char* worldCarName;
  int32_t raceCarIsWorldCar;

  // Pursuit.
  int32_t pursuitPresent, bustedFlag;
  float escapeTimer, escapeTimerReference, heatLevel;

  // Readouts.
  float duelPoints, duelDistance, speed, completion, timeLeft, bounty, costToState;
  int32_t units, copsDisabled;

  // World and front end.
  const char* playerName;
  uint8_t inWorld;
  int32_t cash;
  bool frontEndValid;
  int32_t worldMode;
  float careerCompletion, challengeSeriesCompletion, gameCompletion;
};

struct TickPath {
  const char* name;
  void (*setUp)(TickInputs& inputs, InputSet set);
  // Moves one value this path shows away from its value in base and back on the next tick,
  // so that every tick publishes; the text keeps its length.
  void (*change)(TickInputs& inputs, const TickInputs& base, int tick);
};

const TickPath* TickPaths();
int TickPathCount();

TickInputs InputsFor(const TickPath& path, InputSet set);

}  // namespace tarvesk::bench
