#include "tick_inputs.h"

#include <cmath>
#include <cstring>

#include "host/game_values.h"
#include "tables/car_tables.h"
#include "tables/track_image_tables.h"

namespace tarvesk::bench {
namespace {

// The largest whole float below 2^31: the largest reading the plug-in still prints itself
// (anything beyond the 32-bit range goes to the C library's printf, and no game reading is
// near it).
constexpr float kLargestWholeFloat = 2147483520.0f;
// A fraction whose percentage, taken in single precision, is that value.
constexpr float kLargestFraction = 21474835.0f;
constexpr int32_t kLargestInt = 2147483647;

// Lengths are counted in bytes, and the first of several equally long keys is kept. The table
// needs at least one row, since row 0 is the starting point.
template <std::size_t N>
const char* LongestKey(const TextTable<N>& table) {
  const char* longest = table.rows[0].key;
  for (const TextRow& row : table.rows) {
    if (std::strlen(row.key) > std::strlen(longest)) longest = row.key;
  }
  return longest;
}

// A name of the table's middle length: what a player typically meets.
template <std::size_t N>
const char* MiddleKey(const TextTable<N>& table) {
  // Ranks the keys without sorting: shorter[i] counts the keys strictly shorter than key i, and
  // equal lengths share a rank. Lengths 4, 9 and 6 give 0, 2 and 1; N / 2 is 1, so the key of
  // length 6 is chosen.
  std::size_t shorter[N] = {};
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = 0; j < N; ++j) {
      if (std::strlen(table.rows[j].key) < std::strlen(table.rows[i].key)) ++shorter[i];
    }
  }
  std::size_t best = 0;
  for (std::size_t i = 0; i < N; ++i) {
    // The counts are unsigned, so the smaller is subtracted from the larger; 0 - 1 would wrap to a
    // huge distance.
    const auto distance = [&](std::size_t at) {
      return shorter[at] > N / 2 ? shorter[at] - N / 2 : N / 2 - shorter[at];
    };
    if (distance(i) < distance(best)) best = i;
  }
  return table.rows[best].key;
}

// 127 bytes that each take two in UTF-8 (0xE9), or 'A' and 0xE9 by turns: the name of every
// kind (event, car, location) in the Latin-1 sets.
const char* Latin1Name(InputSet set) {
  static char doubled[128];
  static char mixed[128];
  for (std::size_t at = 0; at < 127; ++at) {
    doubled[at] = '\xE9';
    mixed[at] = at % 2 == 0 ? 'A' : '\xE9';
  }
  return set == InputSet::kLatin1 ? doubled : mixed;
}

bool IsLatin1(InputSet set) { return set == InputSet::kLatin1 || set == InputSet::kLatin1Mixed; }

template <std::size_t N>
const char* KeyOf(const TextTable<N>& table, InputSet set) {
  switch (set) {
    case InputSet::kLatin1:
    case InputSet::kLatin1Mixed:
      return Latin1Name(set);
    case InputSet::kBenchmark:
      return table.rows[0].key;
    case InputSet::kRealistic:
      return MiddleKey(table);
    case InputSet::kLongest:
      return LongestKey(table);
  }
  return table.rows[0].key;
}

void SetLocation(TickInputs& in, InputSet set) {
  if (IsLatin1(set)) {
    std::strcpy(in.location, Latin1Name(set));
    return;
  }
  if (set == InputSet::kLongest) {
    // The longest name the plug-in keeps: 127 bytes, a word per space.
    const char pattern[] = "PALMONT UNIVERSITY ";
    for (std::size_t at = 0; at < sizeof in.location - 1; ++at) {
      in.location[at] = pattern[at % (sizeof pattern - 1)];
    }
    in.location[sizeof in.location - 1] = '\0';
    return;
  }
  std::strcpy(in.location, set == InputSet::kBenchmark ? "Steyne Aqueduct" : "PALMONT UNIVERSITY");
}

void FrontEnd(TickInputs& in, InputSet set, int32_t worldMode) {
  in.frontEndObject = true;
  in.worldMode = worldMode;
  switch (set) {
    case InputSet::kBenchmark:
      in.playerName = "Rival";
      in.cash = 125000;
      in.careerCompletion = 0.456f;
      in.challengeSeriesCompletion = 37.9f;
      in.gameCompletion = 0.5f;
      return;
    case InputSet::kRealistic:
    case InputSet::kLatin1:
    case InputSet::kLatin1Mixed:
      in.playerName = "NeonDrifter";
      in.cash = 48250;
      in.careerCompletion = 0.18f;
      in.challengeSeriesCompletion = 12.0f;
      in.gameCompletion = 0.21f;
      return;
    case InputSet::kLongest:
      // The game's player-name routine is bounded to 32 bytes with its NUL.
      in.playerName = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
      in.cash = kLargestInt;
      in.careerCompletion = kLargestFraction;
      in.challengeSeriesCompletion = kLargestWholeFloat;
      in.gameCompletion = kLargestFraction;
      return;
  }
}

void Driving(TickInputs& in, InputSet set) {
  in.inWorld = 1;
  in.worldCarName = set == InputSet::kBenchmark   ? CarBrandKeys.rows[0].key
                    : set == InputSet::kRealistic ? "Lamborghini Murci\xE9lago"
                    : IsLatin1(set)               ? Latin1Name(set)
                                                  : LongestKey(CarBrandKeys);
  SetLocation(in, set);
}

void Chase(TickInputs& in, InputSet set, bool cooldown) {
  Driving(in, set);
  in.pursuitPresent = 1;
  in.raceType = -1;
  switch (set) {
    case InputSet::kBenchmark:
      in.escapeTimer = 75.5f;
      in.escapeTimerReference = 90.0f;
      in.bounty = 12500.0f;
      in.heatLevel = 2.0f;
      in.costToState = 20350.0f;
      in.copsDisabled = 3;
      break;
    case InputSet::kRealistic:
    case InputSet::kLatin1:
    case InputSet::kLatin1Mixed:
      in.escapeTimer = 14.75f;
      in.escapeTimerReference = 90.0f;
      in.bounty = 1250400.0f;
      in.heatLevel = 4.0f;
      in.costToState = 482350.0f;
      in.copsDisabled = 17;
      break;
    case InputSet::kLongest:
      in.escapeTimer = kLargestWholeFloat;
      in.escapeTimerReference = 0.0f;
      in.bounty = kLargestWholeFloat;
      in.heatLevel = kLargestWholeFloat;
      in.costToState = kLargestWholeFloat;
      in.copsDisabled = kLargestInt;
      break;
  }
  if (!cooldown) in.escapeTimerReference = in.escapeTimer;
}

template <std::size_t N>
void Race(TickInputs& in, InputSet set, int32_t raceType, const TrackImageTable<N>& tracks) {
  in.raceHandle = 0x1234;
  in.raceType = raceType;
  in.raceGate = 0;
  in.eventName = KeyOf(tracks.table, set);
  in.playerRaceStatus = true;
  in.raceCarIsWorldCar = 1;
  in.units = 1;
  switch (set) {
    case InputSet::kBenchmark:
      in.worldCarName = CarBrandKeys.rows[1].key;
      in.playerPlace = 2;
      in.playerLapsCompleted = 1;
      in.lapCount = 3;
      in.completion = 42.0f;
      in.driftScore = 123456;
      in.timeLeft = 61.5f;
      in.checkpointCounter = 3;
      in.speed = 88.5f;
      in.duelPhase = 1;
      in.duelPoints = 1500.0f;
      in.duelDistance = 42.0f;
      in.escapeTimer = 75.5f;
      in.escapeTimerReference = 90.0f;
      return;
    case InputSet::kRealistic:
    case InputSet::kLatin1:
    case InputSet::kLatin1Mixed:
      in.worldCarName = IsLatin1(set) ? Latin1Name(set) : "Lamborghini Murci\xE9lago LP640";
      in.playerPlace = 3;
      in.playerLapsCompleted = 1;
      in.lapCount = 3;
      in.completion = 35.0f;
      in.driftScore = 48210;
      in.timeLeft = 83.2f;
      in.checkpointCounter = 4;
      in.speed = 187.3f;
      in.duelPhase = 0;
      in.duelPoints = 2340.0f;
      in.duelDistance = 112.6f;
      in.escapeTimer = 14.75f;
      in.escapeTimerReference = 90.0f;
      return;
    case InputSet::kLongest:
      in.worldCarName = LongestKey(CarBrandKeys);
      in.playerPlace = INT32_MIN;
      in.playerLapsCompleted = kLargestInt - 1;
      in.lapCount = kLargestInt - 1;
      in.completion = kLargestWholeFloat;
      in.driftScore = kLargestInt;
      in.timeLeft = kLargestWholeFloat;
      in.checkpointCounter = INT32_MIN;
      in.speed = kLargestWholeFloat;
      in.duelPhase = 0;  // "Following Phase", the longer one
      in.duelPoints = kLargestWholeFloat;
      in.duelDistance = kLargestWholeFloat;
      in.escapeTimer = kLargestWholeFloat;
      in.escapeTimerReference = 0.0f;
      return;
  }
}

// Moves to a neighbouring value of the same printed length, and back on the next tick.
int32_t Alternate(int32_t value, int tick) { return value ^ (tick & 1); }
// A whole step down, or the next float down where the floats are further apart than 1: the
// rounded and floored readings change as well as the clocks.
float Alternate(float value, int tick) {
  // Even ticks return the base value itself, so a float with a fraction comes back exactly.
  if ((tick & 1) == 0) return value;
  // Flooring first makes the step at least 1 for ordinary values: 75.5 becomes 75 and then 74. For
  // 2147483520, where subtracting 1 would round back to the same float, the next float down is
  // 2147483392.
  const float whole = std::floor(value);
  // Above 2^24 the floats are at least 2 apart; compared this way, so that x87's extended
  // precision cannot make a step that rounds back to the same float.
  return whole > 16777216.0f ? std::nextafter(whole, 0.0f) : whole - 1.0f;
}

// Where a change of a name costs the most once it is cut for Discord: the last character that
// still fits the 127 bytes sent, found as the conversion counts them (two bytes for each byte
// of 0x80 and above); 0, the first character, for a name that is sent whole.
std::size_t LastSentCharacter(const char* name) {
  std::size_t sent = 0;
  std::size_t last = 0;
  for (std::size_t at = 0; name[at] != '\0'; ++at) {
    const std::size_t width = static_cast<unsigned char>(name[at]) >= 0x80 ? 2 : 1;
    if (sent + width > 127) return last;
    sent += width;
    last = at;
  }
  return 0;
}

// The name on even ticks; on odd ones a copy (in `copy`) with LastSentCharacter moved to its
// neighbour, which keeps its width.
const char* ChangedName(char (&copy)[128], const char* name, int tick) {
  if ((tick & 1) == 0) return name;
  std::strncpy(copy, name, sizeof copy - 1);
  copy[sizeof copy - 1] = '\0';
  copy[LastSentCharacter(copy)] ^= 1;
  return copy;
}

char changedCar[128];
char changedEvent[128];

const TickPath kPaths[] = {
    {"front end, safehouse", [](TickInputs& in, InputSet set) { FrontEnd(in, set, 3); },
     [](TickInputs& in, const TickInputs& base, int tick) {
       in.cash = Alternate(base.cash, tick);
     }},
    {"front end, car lot", [](TickInputs& in, InputSet set) { FrontEnd(in, set, 4); },
     [](TickInputs& in, const TickInputs& base, int tick) {
       in.cash = Alternate(base.cash, tick);
     }},
    {"front end, main menu", [](TickInputs& in, InputSet set) { FrontEnd(in, set, 8); },
     [](TickInputs& in, const TickInputs& base, int tick) {
       in.challengeSeriesCompletion = Alternate(base.challengeSeriesCompletion, tick);
     }},
    {"front end, neutral", [](TickInputs& in, InputSet set) { FrontEnd(in, set, 0); },
     [](TickInputs& in, const TickInputs&, int tick) { in.worldMode = tick % 2 == 0 ? 0 : 10; }},
    {"free roam", Driving,
     [](TickInputs& in, const TickInputs& base, int tick) {
       // A name sent whole changes its first letter; a cut one its last character sent.
       const std::size_t at = LastSentCharacter(base.location);
       if (at == 0) {
         in.location[0] = tick % 2 == 0 ? 'S' : 'T';
       } else if ((tick & 1) != 0) {
         in.location[at] = static_cast<char>(base.location[at] ^ 1);
       }
     }},
    {"free roam, car name", Driving,
     [](TickInputs& in, const TickInputs& base, int tick) {
       in.worldCarName = ChangedName(changedCar, base.worldCarName, tick);
     }},
    {"world chase, cooldown", [](TickInputs& in, InputSet set) { Chase(in, set, true); },
     [](TickInputs& in, const TickInputs& base, int tick) {
       in.escapeTimer = Alternate(base.escapeTimer, tick);
     }},
    {"world chase, heat", [](TickInputs& in, InputSet set) { Chase(in, set, false); },
     [](TickInputs& in, const TickInputs& base, int tick) {
       in.bounty = Alternate(base.bounty, tick);
     }},
    {"race, circuit (1)", [](TickInputs& in, InputSet set) { Race(in, set, 1, CircuitTrackKeys); },
     [](TickInputs& in, const TickInputs& base, int tick) {
       in.playerPlace = Alternate(base.playerPlace, tick);
     }},
    {"race, sprint (2)", [](TickInputs& in, InputSet set) { Race(in, set, 2, SprintTrackKeys); },
     [](TickInputs& in, const TickInputs& base, int tick) {
       in.completion = Alternate(base.completion, tick);
     }},
    {"race, drift (5)", [](TickInputs& in, InputSet set) { Race(in, set, 5, DriftTrackKeys); },
     [](TickInputs& in, const TickInputs& base, int tick) {
       in.driftScore = Alternate(base.driftScore, tick);
     }},
    {"race, checkpoint (7)",
     [](TickInputs& in, InputSet set) { Race(in, set, 7, CheckpointTrackKeys); },
     [](TickInputs& in, const TickInputs& base, int tick) {
       in.timeLeft = Alternate(base.timeLeft, tick);
     }},
    {"race, speedtrap (8)",
     [](TickInputs& in, InputSet set) { Race(in, set, 8, SpeedtrapTrackKeys); },
     [](TickInputs& in, const TickInputs& base, int tick) {
       in.speed = Alternate(base.speed, tick);
     }},
    {"race, canyon duel (9)",
     [](TickInputs& in, InputSet set) { Race(in, set, 9, CanyonTrackKeys); },
     [](TickInputs& in, const TickInputs& base, int tick) {
       in.duelDistance = Alternate(base.duelDistance, tick);
     }},
    {"race, event name", [](TickInputs& in, InputSet set) { Race(in, set, 2, SprintTrackKeys); },
     [](TickInputs& in, const TickInputs& base, int tick) {
       in.eventName = ChangedName(changedEvent, base.eventName, tick);
     }},
    {"scene, free roam into a race",
     [](TickInputs& in, InputSet set) {
       Race(in, set, 2, SprintTrackKeys);
       SetLocation(in, set);
       in.inWorld = 1;
     },
     [](TickInputs& in, const TickInputs& base, int tick) {
       in.raceType = tick % 2 == 0 ? base.raceType : -1;
     }},
    {"scene, one race type into another",
     [](TickInputs& in, InputSet set) { Race(in, set, 2, SprintTrackKeys); },
     [](TickInputs& in, const TickInputs& base, int tick) {
       in.raceType = tick % 2 == 0 ? base.raceType : kCircuit;
     }},
    {"race, pursuit tag (10)",
     [](TickInputs& in, InputSet set) { Race(in, set, 10, TagTrackKeys); },
     [](TickInputs& in, const TickInputs& base, int tick) {
       in.playerPlace = Alternate(base.playerPlace, tick);
     }},
    {"race, pursuit challenge (13)",
     [](TickInputs& in, InputSet set) { Race(in, set, 13, CircuitTrackKeys); },
     [](TickInputs& in, const TickInputs& base, int tick) {
       in.escapeTimer = Alternate(base.escapeTimer, tick);
     }},
};

}  // namespace

const char* InputSetName(InputSet set) {
  switch (set) {
    case InputSet::kBenchmark:
      return "benchmark";
    case InputSet::kRealistic:
      return "realistic";
    case InputSet::kLongest:
      return "longest";
    case InputSet::kLatin1:
      return "latin1";
    case InputSet::kLatin1Mixed:
      return "latin1-mixed";
  }
  return "?";
}

const TickPath* TickPaths() { return kPaths; }
// The array decays to a pointer in TickPaths and loses its length, so callers need this count to
// bound their loop.
int TickPathCount() { return static_cast<int>(sizeof kPaths / sizeof kPaths[0]); }

// The returned struct borrows its names from string literals and table keys, while the location is
// an array inside it. Copying the struct therefore gives an independent location, as a base and a
// working copy require.
TickInputs InputsFor(const TickPath& path, InputSet set) {
  TickInputs inputs = {};
  // These defaults stand for no race. Zero would not do for the gate, since gate 0 lets the race
  // path continue.
  inputs.raceType = -1;
  inputs.raceGate = -1;
  // Empty strings replace the null pointers left by zeroing, so a path that sets no name still
  // offers readable text.
  inputs.playerName = "";
  inputs.eventName = "";
  inputs.worldCarName = "";
  path.setUp(inputs, set);
  return inputs;
}

}  // namespace tarvesk::bench
