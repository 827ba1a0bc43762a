// What a tick asks the game, asked all at once at the start of the tick: ReadTick makes the
// composer's calls into the game, in the composer's order, with its presets and arguments,
// and keeps every answer in a TickTape. Two ticks whose tapes are the same compose the same
// texts, so a steady tick can stop there (activity/activity_tick.cpp).
//
// The composer asks through reads::, whose functions have host::'s signatures: while a tape
// is being served they answer from it, and otherwise (a composer function called on its own)
// they call the game as host:: does.
#pragma once

#include <cstdint>

#include "text/text_buffer.h"

namespace tarvesk {

enum TickRead : uint8_t {
  kReadRaceHandle,
  kReadRaceType,
  kReadRaceGate,
  kReadPlayerRaceStatus,
  kReadPlayerPlace,
  kReadPlayerLapsCompleted,
  kReadLapCount,
  kReadCheckpointCounter,
  kReadDriftScore,
  kReadDuelPhase,
  kReadRaceFinished,
  kReadRaceCarIsWorldCar,
  kReadRaceCarIsModel,
  kReadRaceCarModel,
  kReadPursuitPresent,
  kReadBustedFlag,
  kReadEscapeTimer,
  kReadEscapeTimerReference,
  kReadHeatLevel,
  kReadDuelPoints,
  kReadDuelDistance,
  kReadUnits,
  kReadSpeed,
  kReadCompletion,
  kReadTimeLeft,
  kReadBounty,
  kReadCopsDisabled,
  kReadCostToState,
  kReadInWorld,
  kReadCash,
  kReadFrontEndObject,
  kReadWorldMode,
  kReadCareerCompletion,
  kReadChallengeSeriesCompletion,
  kReadGameCompletion,
  kTickReads,
};

// Room for every answer of the longest path (a chase in a race: 20), with some to spare.
inline constexpr int kTapeLength = 32;

struct TickTape {
  // The numbers in the order they were read, as their bits.
  uint32_t values[kTapeLength];
  TickRead reads[kTapeLength];
  int count;
  // Where each read of this tick stands in values.
  uint8_t at[kTickReads];
  // The texts, in the buffers the composer would have given the game (zeroed, then filled).
  TextBuffer eventName;
  TextBuffer playerName;
  bool playerNameRead;
  // A car name as the host gave it (its copy in a 128-byte buffer, valid for this tick), or
  // null.
  const char* carName;
  bool carNameRead;
};

void ReadTick(TickTape& tape);

// Same answers, and so the same texts. lastCarName is the car name of the tape `last` was
// read into (its host copy is gone by now).
bool SameReadings(const TickTape& now, const TickTape& last, const TextBuffer& lastCarName);

// Answers reads:: from tape until called with null.
void ServeReadings(const TickTape* tape);
// Reads the composer asked for that the tape did not hold (0 unless ReadTick and the composer
// disagree); each was answered by the game itself. For tests.
int MissedReads();

namespace reads {

void GetRaceHandle(uint32_t* handle, int32_t which);
void GetEventName(char* buffer, int32_t size, uint32_t raceHandle);
void GetRaceType(int32_t* raceType, uint32_t raceHandle);
void GetRaceGate(int32_t* gate, uint32_t raceHandle);
uint32_t PlayerRaceStatus();
int32_t PlayerPlace(uint32_t status);
int32_t PlayerLapsCompleted(uint32_t status);
void GetLapCount(int32_t* count, uint32_t raceHandle);
void GetCheckpointCounter(int32_t* value, int32_t zero);
void GetDriftScore(int32_t* score, int32_t zero);
void GetDuelPhase(int32_t* phase, uint32_t raceHandle);
void GetRaceFinished(int32_t* finished, int32_t zero);
const char* WorldCarName();
const char* RaceCarName();
void GetRaceCarIsWorldCar(int32_t* result, uint32_t raceHandle);
void GetRaceCarIsModel(int32_t* result, uint32_t raceHandle);
void GetRaceCarModel(int32_t* x, uint32_t raceHandle);
void GetPursuitPresent(int32_t* present, int32_t which);
void GetBustedFlag(int32_t* busted);
void GetEscapeTimer(float* seconds);
void GetEscapeTimerReference(float* seconds);
void GetHeatLevel(float* heat, int32_t zero);
void GetDuelPoints(float* points, int32_t zero, int32_t phase);
void GetDuelDistance(float* distance, int32_t three);
void GetUnits(int32_t* units);
void GetSpeed(float* speed, int32_t zero);
void GetCompletion(float* completion, int32_t zero);
void GetTimeLeft(float* seconds, int32_t zero);
void GetBounty(float* bounty);
void GetCopsDisabled(int32_t* count);
void GetCostToState(float* cost);
void GetPlayerName(char* buffer, int32_t size);
bool InWorld();
void GetCash(int32_t* cash);
uint32_t FrontEndObject();
int32_t GetWorldMode(uint32_t frontEndObject);
void GetCareerCompletion(float* completion);
void GetChallengeSeriesCompletion(float* completion);
void GetGameCompletion(float* completion);

}  // namespace reads
}  // namespace tarvesk
