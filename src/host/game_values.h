// The numbers the game answers with where the presence tells its activities apart, by number
// and name. Each list is an X-macro: X(number, enumerator, name), so that the enum, the
// display table and the simulated game's documentation are written from the one list.
#pragma once

#include <cstdint>

// The race type routine's answer. The name is the one the presence shows for the type.
#define TARVESK_RACE_TYPES(X)                   \
  X(0, kPursuitEnd, "Pursuit End")              \
  X(1, kCircuit, "Circuit")                     \
  X(2, kSprint, "Sprint")                       \
  X(3, kCanyonSprint, "Canyon Sprint")          \
  X(4, kUnknownType, "Unknown Type")            \
  X(5, kDrift, "Drift")                         \
  X(6, kCanyonDrift, "Canyon Drift")            \
  X(7, kCheckpoint, "Checkpoint")               \
  X(8, kSpeedtrap, "Speedtrap")                 \
  X(9, kCanyonDuel, "Canyon Duel")              \
  X(10, kPursuitTag, "Pursuit Tag")             \
  X(11, kPursuitKnockout, "Pursuit Knockout")   \
  X(12, kRandomEncounter, "Random Encounter")   \
  X(13, kPursuitChallenge, "Pursuit Challenge") \
  X(14, kRaceWars, "Race Wars")

// The front end's mode, answered by the world-mode routine. The game has more screens than
// the presence tells apart; the name is the activity the presence shows for the number.
#define TARVESK_FRONT_END_MODES(X)   \
  X(1, kSafehouseMode1, "safehouse") \
  X(2, kSafehouseMode2, "safehouse") \
  X(3, kSafehouseMode3, "safehouse") \
  X(4, kCarLotMode4, "car lot")      \
  X(5, kCarLotMode5, "car lot")      \
  X(6, kCarLotMode6, "car lot")      \
  X(7, kCarLotMode7, "car lot")      \
  X(8, kMainMenuMode, "main menu")   \
  X(9, kSafehouseMode9, "safehouse") \
  X(10, kStarterCarMode, "choosing a starter car")

namespace tarvesk {

#define TARVESK_ENUMERATOR(number, enumerator, name) enumerator = number,

// Any other number is a race type the game may add: the presence shows its place and name only.
enum RaceType : int32_t { TARVESK_RACE_TYPES(TARVESK_ENUMERATOR) };

// Any other number (0, negative, 11 and above) shows the neutral game presence.
enum FrontEndMode : int32_t { TARVESK_FRONT_END_MODES(TARVESK_ENUMERATOR) };

#undef TARVESK_ENUMERATOR

}  // namespace tarvesk
