// What the simulated game holds at a moment of the session: the value each routine hands
// over (or that it writes nothing), what its globals point at, and what the four hooked
// routines return. The scenario changes it between the game's calls.
#pragma once

#include <stdint.h>

namespace simgame {

inline constexpr int kTextCapacity = 1024;

struct OptionalInt {
  bool set;
  int32_t value;
};
struct OptionalFloat {
  bool set;
  float value;
};
// A text the game holds: for a routine that fills a buffer, unset means it writes nothing;
// for a car name, unset means the pointer global holds 0.
struct OptionalText {
  bool set;
  char text[kTextCapacity];
};

// A global that holds an object's address: the simulated game's own object when valid,
// otherwise the raw value given (0, or an address the plug-in must not read through).
struct PointerGlobal {
  bool valid;
  uint32_t raw;
};

struct GameState {
  // The hooked routines' own results.
  int32_t tickResult;
  int32_t holdSetResult;
  int32_t holdClearResult;

  // Race context.
  OptionalInt raceHandle;
  OptionalText eventName;
  OptionalInt raceType, raceGate;
  PointerGlobal playerRaceStatus;
  int32_t playerPlace, playerLapsCompleted;

  // Race readings.
  OptionalInt lapCount, checkpointCounter, driftScore, duelPhase, raceFinished;

  // Vehicle identity.
  OptionalText worldCarName, raceCarName;
  OptionalInt raceCarIsWorldCar, raceCarIsModel, raceCarModel;

  // Pursuit.
  OptionalInt pursuitPresent, bustedFlag;
  OptionalFloat escapeTimer, escapeTimerReference, heatLevel;

  // Readouts.
  OptionalFloat duelPoints, duelDistance, speed, completion, timeLeft, bounty, costToState;
  OptionalInt units, copsDisabled;

  // World and front end.
  OptionalText playerName;
  uint8_t inWorld;  // the answer in AL; the routine puts garbage above it
  OptionalInt cash;
  PointerGlobal frontEndObject;
  int32_t worldMode;
  OptionalFloat careerCompletion, challengeSeriesCompletion, gameCompletion;

  // Nonzero: the routines that fill a buffer copy like strncpy, so a text of the buffer's size
  // or longer fills it whole and leaves no NUL.
  int32_t textsFillBuffer;
};

// The game at the start of a session: every routine writes nothing, every pointer global
// holds 0, every result is 0.
GameState& Game();

}  // namespace simgame
