// The game as the composer sees it: one function per host routine or global, taking exactly
// what the game's routine takes, in the game's order. The composer never casts an address:
// host.windows.cpp performs the real calls, and the tests link a simulated host instead.
// What the game hands over is untrusted: checked_reads.cpp (shared by the plug-in and the
// tests) reads globals and objects only where memory is readable, and terminates every text.
#pragma once

#include <cstdint>

#include "host/host_conventions.h"

namespace tarvesk::host {

// The hooked routines' own code, reached through HostHookTable (after installation, the
// trampolines). Handlers call these first and return their result unchanged.
int32_t CallTickRoutine(float value);
const char* CallLocationNameRoutine(void* object);
int32_t CallHoldClearRoutine(void* object, int32_t argument);
int32_t CallHoldSetRoutine(void* object, int32_t argument);

// Race context.
void GetRaceHandle(uint32_t* handle, int32_t which);
// Terminated by us at buffer[size - 1]: the game's copy may fill all size bytes.
void GetEventName(char* buffer, int32_t size, uint32_t raceHandle);
void GetRaceType(int32_t* raceType, uint32_t raceHandle);
void GetRaceGate(int32_t* gate, uint32_t raceHandle);
// The address held in the PlayerRaceStatus global when it is a usable object (the
// one rule of checked_reads.cpp), else 0: 0, a top-bit value and an address whose
// fields are not readable all mean no object.
uint32_t PlayerRaceStatus();
// Fields of the object at a nonzero address PlayerRaceStatus() gave.
int32_t PlayerPlace(uint32_t status);
int32_t PlayerLapsCompleted(uint32_t status);

// Race readings.
void GetLapCount(int32_t* count, uint32_t raceHandle);
void GetCheckpointCounter(int32_t* value, int32_t zero);
void GetDriftScore(int32_t* score, int32_t zero);
void GetDuelPhase(int32_t* phase, uint32_t raceHandle);
void GetRaceFinished(int32_t* finished, int32_t zero);

// Vehicle identity. The two name functions give a terminated copy of the name (at most 127
// bytes, valid until the next call of the same function), or null when the pointer global
// does not lead to a readable name: a car without a valid name address has no name.
const char* WorldCarName();
const char* RaceCarName();
void GetRaceCarIsWorldCar(int32_t* result, uint32_t raceHandle);
void GetRaceCarIsModel(int32_t* result, uint32_t raceHandle);
void GetRaceCarModel(int32_t* x, uint32_t raceHandle);

// Pursuit.
void GetPursuitPresent(int32_t* present, int32_t which);
void GetBustedFlag(int32_t* busted);
void GetEscapeTimer(float* seconds);
void GetEscapeTimerReference(float* seconds);
void GetHeatLevel(float* heat, int32_t zero);

// Readouts.
void GetDuelPoints(float* points, int32_t zero, int32_t phase);
void GetDuelDistance(float* distance, int32_t three);
void GetUnits(int32_t* units);
void GetSpeed(float* speed, int32_t zero);
void GetCompletion(float* completion, int32_t zero);
void GetTimeLeft(float* seconds, int32_t zero);
void GetBounty(float* bounty);
void GetCopsDisabled(int32_t* count);
void GetCostToState(float* cost);

// World and front end.
// Terminated by us at buffer[size - 1], like GetEventName.
void GetPlayerName(char* buffer, int32_t size);
// Only the low byte of the game's answer means anything; the rest is discarded here.
bool InWorld();
void GetCash(int32_t* cash);
// The address held in the front-end global, or 0.
uint32_t FrontEndObject();
int32_t GetWorldMode(uint32_t frontEndObject);
void GetCareerCompletion(float* completion);
void GetChallengeSeriesCompletion(float* completion);
void GetGameCompletion(float* completion);

}  // namespace tarvesk::host
