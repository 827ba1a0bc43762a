// What one tick read from the game: every answer as the game gave it, the texts in buffers of
// our own, and which way each choice of the reader went. The reader (tick_reader.h) fills it;
// the composer (compose.h) turns it into texts without asking the game anything.
//
// Plain bytes: the reader zeroes the whole struct before it reads, so a value the tick did not
// read is 0 and two ticks that read the same compare equal byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/text_buffer.h"

namespace tarvesk {

// Where the tick went, by the race type, the race gate, the world answer and the front end.
enum class TickScene : uint8_t {
  kRaceHeldBack,   // a race whose gate is negative: nothing is shown, what was sent stays
  kRace,           // a race past its gate
  kDriving,        // the world, driving: free roam or a chase
  kPlayerUnnamed,  // the front end while the game still calls the player by its placeholder
  kNoFrontEnd,     // the front end without a front-end object
  kFrontEnd,       // the front end, by its mode
};

// A chase, in the world or in the Pursuit Challenge.
enum class ChaseState : uint8_t {
  kNone,     // no chase (the world asked, the game said none) or no chase asked for
  kEscaped,  // the world's race type 0 with a chase present
  kBusted,
  kCooldown,  // the escape clock runs: the two timers apart by more than the threshold
  kBounty,
};

// Where a race's car name came from.
enum class CarRoute : uint8_t {
  kWorldCar,  // the car driven in the world (carName)
  kFixedCar,  // the one event that always shows the same car: no name read
  kModel,     // by its model (raceCarModel and raceHandle give the key)
  kRaceCar,   // the race car's own name (carName)
};

struct alignas(16) Readings {
  // Texts first, so that they start on 16-byte boundaries.
  TextBuffer eventName;  // raw, as the game wrote it
  char playerName[32];   // the game is given 32 bytes for it

  TickScene scene;
  ChaseState chase;
  CarRoute carRoute;
  bool inWorld;

  uint32_t raceHandle;
  int32_t raceType;
  int32_t raceGate;
  uint32_t playerRaceStatus;  // a readable object's address, or 0
  int32_t playerPlace;
  int32_t playerLapsCompleted;

  int32_t lapCount;
  int32_t checkpointCounter;
  int32_t driftScore;
  int32_t duelPhase;
  int32_t raceFinished;

  int32_t raceCarIsWorldCar;
  int32_t raceCarIsModel;
  int32_t raceCarModel;

  int32_t pursuitPresent;
  int32_t bustedFlag;
  float escapeTimer;
  float escapeTimerReference;
  float heatLevel;

  float duelPoints;
  float duelDistance;
  float speed;
  float completion;
  float timeLeft;
  float bounty;
  float costToState;
  int32_t units;
  int32_t copsDisabled;

  int32_t cash;
  uint32_t frontEndObject;
  int32_t worldMode;
  float careerCompletion;
  float challengeSeriesCompletion;
  float gameCompletion;

  // The car's name as the game holds it: our terminated copy, zero from its NUL to the end of
  // its 128 bytes and valid until the next tick reads it, or null when there is none to read.
  // When the game holds the name the caller keeps, the reader hands back the kept copy itself,
  // so that the same name is the same pointer (the steady check compares no more).
  const char* carName;
};

static_assert(sizeof(Readings) % 16 == 0, "zeroed and compared 16 bytes at a time");
static_assert(offsetof(Readings, eventName) == 0, "the numbers follow the event name");

}  // namespace tarvesk
