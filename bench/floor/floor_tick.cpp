// The floor of a tick: the calls into the game and the reads of its globals that the
// composer makes, in its order, with the same presets and arguments, and only the decisions
// that choose them; no text is composed and nothing is published. Built as the tick handler
// of tarvesk_floor.asi (FLOOR_TICK_NAME=ActivityTick) to count what any composer must spend
// per tick, and natively as FloorTick, where a test holds its calls to the composer's.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "host/host.h"
#include "host/host_conventions.h"

#ifndef FLOOR_TICK_NAME
#define FLOOR_TICK_NAME FloorTick
#endif

namespace tarvesk {
namespace {

// Kept where the compiler cannot drop them: each answer must be read, as the composer reads it.
volatile int32_t sink;
// Also receives the bool from MetricUnits: converting it to int32_t is a promotion, which overload
// resolution prefers over the conversion to float.
void Keep(int32_t value) { sink = value; }
// Stores whether the value is nonzero instead of converting it, because converting a NaN or a
// float outside the int32_t range is undefined. 12500.0f stores 1, 0.0f stores 0.
void Keep(float value) { sink = static_cast<int32_t>(value != 0.0f); }
// Tests the pointer alone and does not read the text, so null is accepted and stores 0.
void Keep(const char* value) { sink = value != nullptr; }

// The two timers are read first because they decide the rest. With 75.5 and 90.0 they differ by
// 14.5 and the function ends after two calls; with equal timers it makes all six.
void PursuitReadings() {
  float escapeTimer = 0.0f;
  host::GetEscapeTimer(&escapeTimer);
  float escapeTimerReference = 0.0f;
  host::GetEscapeTimerReference(&escapeTimerReference);
  if (std::fabs(escapeTimerReference - escapeTimer) > 0.001f) return;
  float bounty = 0.0f;
  host::GetBounty(&bounty);
  Keep(bounty);
  float heat = 0.0f;
  host::GetHeatLevel(&heat, 0);
  Keep(heat);
  float cost = 0.0f;
  host::GetCostToState(&cost);
  Keep(cost);
  int32_t cops = 0;
  host::GetCopsDisabled(&cops);
  Keep(cops);
}

// Both callers ask this before PursuitReadings, and a nonzero flag skips that whole group of
// calls.
bool Busted() {
  int32_t busted = 0;
  host::GetBustedFlag(&busted);
  return busted != 0;
}

// Tries the sources in a fixed order and stops at the first that applies: world car, model number,
// then race car name. The model flag is requested only when the world car flag is zero.
void RaceCar(uint32_t raceHandle) {
  int32_t isWorldCar = 0;
  host::GetRaceCarIsWorldCar(&isWorldCar, raceHandle);
  if (isWorldCar != 0) {
    // For this one handle the flag call is still made, but the name is not loaded.
    if (raceHandle != 0x99C27E3Bu) Keep(host::WorldCarName());
    return;
  }
  int32_t isModel = 0;
  host::GetRaceCarIsModel(&isModel, raceHandle);
  if (isModel != 0) {
    int32_t x = 0;
    host::GetRaceCarModel(&x, raceHandle);
    Keep(x);
    return;
  }
  Keep(host::RaceCarName());
}

void RaceFinished() {
  int32_t finished = 0;
  host::GetRaceFinished(&finished, 0);
  Keep(finished);
}

bool MetricUnits() {
  int32_t units = 0;
  host::GetUnits(&units);
  return units == 1;
}

void RaceReadings(int32_t raceType, uint32_t raceHandle, uint32_t status) {
  switch (raceType) {
    case 1:
    case 14: {
      // The status is tested as a signed number, so 0 and values from 0x80000000 up skip the load
      // through it and store 0 instead.
      Keep(static_cast<int32_t>(status) > 0 ? host::PlayerLapsCompleted(status) : 0);
      int32_t laps = 0;
      host::GetLapCount(&laps, raceHandle);
      Keep(laps);
      return;
    }
    case 2:
    case 3: {
      float completion = 0.0f;
      host::GetCompletion(&completion, 0);
      Keep(completion);
      return;
    }
    case 5:
    case 6: {
      int32_t score = 0;
      host::GetDriftScore(&score, 0);
      Keep(score);
      return;
    }
    case 7: {
      int32_t reached = 0;
      host::GetCheckpointCounter(&reached, 0);
      Keep(reached);
      int32_t count = 0;
      host::GetLapCount(&count, raceHandle);
      Keep(count);
      float seconds = 0.0f;
      host::GetTimeLeft(&seconds, 0);
      Keep(seconds);
      return;
    }
    case 8: {
      float speed = 0.0f;
      host::GetSpeed(&speed, 0);
      Keep(speed);
      Keep(MetricUnits());
      return;
    }
    // The phase must be fetched before the points, since it is an argument of that call.
    case 9: {
      int32_t phase = 0;
      host::GetDuelPhase(&phase, raceHandle);
      float points = 0.0f;
      host::GetDuelPoints(&points, 0, phase);
      Keep(points);
      float distance = 0.0f;
      host::GetDuelDistance(&distance, 3);
      Keep(distance);
      Keep(MetricUnits());
      return;
    }
    default:
      return;
  }
}

void RacePath(int32_t raceType, uint32_t raceHandle) {
  // Starting below zero means a call that writes nothing ends the path here, before the status or
  // the car is read. Gate 0 continues.
  int32_t gate = -1;
  host::GetRaceGate(&gate, raceHandle);
  if (gate < 0) return;
  const uint32_t status = host::PlayerRaceStatus();
  if (static_cast<int32_t>(status) > 0) Keep(host::PlayerPlace(status));

  // Type 13 takes the pursuit readings in place of RaceReadings; the place has already been read
  // by then.
  if (raceType == 13) {
    if (!Busted()) PursuitReadings();
    RaceCar(raceHandle);
    RaceFinished();
    return;
  }
  RaceReadings(raceType, raceHandle, status);
  RaceCar(raceHandle);
  RaceFinished();
}

// Compares seven bytes, the NUL included, so "Player1" fails at index 6. A shorter name fails at
// its own NUL, so nothing beyond it is read.
bool IsPlaceholderName(const char* name) {
  const char placeholder[] = "Player";
  for (std::size_t at = 0; at < sizeof placeholder; ++at) {
    if (name[at] != placeholder[at]) return false;
  }
  return true;
}

void WorldPath(int32_t raceType) {
  char playerName[128] = {};
  host::GetPlayerName(playerName, 32);

  if (!host::InWorld()) {
    if (IsPlaceholderName(playerName)) return;
    int32_t cash = 0;
    host::GetCash(&cash);
    Keep(cash);
    const uint32_t frontEnd = host::FrontEndObject();
    if (frontEnd == 0) return;
    const int32_t worldMode = host::GetWorldMode(frontEnd);
    float completion = 0.0f;
    switch (worldMode) {
      case 1:
      case 2:
      case 3:
      case 9:
        host::GetCareerCompletion(&completion);
        Keep(completion);
        return;
      case 8:
        host::GetChallengeSeriesCompletion(&completion);
        Keep(completion);
        host::GetGameCompletion(&completion);
        Keep(completion);
        return;
      default:
        return;
    }
  }

  Keep(host::WorldCarName());
  int32_t pursuitPresent = 0;
  host::GetPursuitPresent(&pursuitPresent, -1);
  // The pursuit flag is requested before this test, so race type 0 still costs that call. Type -1
  // goes on.
  if (pursuitPresent == 0 || raceType == 0) return;
  if (!Busted()) PursuitReadings();
}

}  // namespace

// The handle has to be fetched before the event name and race type, which both take it. A race
// type left at -1 leads to WorldPath.
TARVESK_CDECL int32_t FLOOR_TICK_NAME(float value) {
  const int32_t result = host::CallTickRoutine(value);

  uint32_t raceHandle = 0;
  char eventName[128];
  std::memset(eventName, 0, sizeof eventName);
  int32_t raceType = -1;
  host::GetRaceHandle(&raceHandle, -1);
  host::GetEventName(eventName, static_cast<int32_t>(sizeof eventName), raceHandle);
  host::GetRaceType(&raceType, raceHandle);

  if (raceType > 0) {
    RacePath(raceType, raceHandle);
  } else {
    WorldPath(raceType);
  }
  return result;
}

}  // namespace tarvesk
