#include "host/tick_reads.h"

#include <cmath>
#include <cstring>

#include "host/game_values.h"
#include "host/host.h"

namespace tarvesk {
namespace {

// The composer's own constants for the choices ReadTick has to make the same way.
constexpr int32_t kCurrentRace = -1;
constexpr int32_t kPlayerNameLimit = 32;
constexpr uint32_t kFixedCarRaceHandle = 0x99C27E3Bu;
constexpr float kCooldownThreshold = 0.001f;

void Keep(TickTape& tape, TickRead read, uint32_t bits) {
  tape.at[read] = static_cast<uint8_t>(tape.count);
  tape.reads[tape.count] = read;
  tape.values[tape.count++] = bits;
}
void Keep(TickTape& tape, TickRead read, int32_t value) {
  Keep(tape, read, static_cast<uint32_t>(value));
}
void Keep(TickTape& tape, TickRead read, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  Keep(tape, read, bits);
}

int32_t KeepInt(TickTape& tape, TickRead read, void (*routine)(int32_t*)) {
  int32_t value = 0;
  routine(&value);
  Keep(tape, read, value);
  return value;
}
int32_t KeepInt(TickTape& tape, TickRead read, void (*routine)(int32_t*, int32_t),
                int32_t argument) {
  int32_t value = 0;
  routine(&value, argument);
  Keep(tape, read, value);
  return value;
}
int32_t KeepInt(TickTape& tape, TickRead read, void (*routine)(int32_t*, uint32_t),
                uint32_t raceHandle) {
  int32_t value = 0;
  routine(&value, raceHandle);
  Keep(tape, read, value);
  return value;
}
float KeepFloat(TickTape& tape, TickRead read, void (*routine)(float*)) {
  float value = 0.0f;
  routine(&value);
  Keep(tape, read, value);
  return value;
}
float KeepFloat(TickTape& tape, TickRead read, void (*routine)(float*, int32_t),
                int32_t argument) {
  float value = 0.0f;
  routine(&value, argument);
  Keep(tape, read, value);
  return value;
}

void KeepCarName(TickTape& tape, const char* name) {
  tape.carName = name;
  tape.carNameRead = true;
}

// A chase that is on: the clocks, and the bounty's figures outside the cooldown.
void ReadPursuit(TickTape& tape) {
  const float escapeTimer = KeepFloat(tape, kReadEscapeTimer, host::GetEscapeTimer);
  const float reference = KeepFloat(tape, kReadEscapeTimerReference, host::GetEscapeTimerReference);
  if (std::fabs(reference - escapeTimer) > kCooldownThreshold) return;
  KeepFloat(tape, kReadBounty, host::GetBounty);
  KeepFloat(tape, kReadHeatLevel, host::GetHeatLevel, 0);
  KeepFloat(tape, kReadCostToState, host::GetCostToState);
  KeepInt(tape, kReadCopsDisabled, host::GetCopsDisabled);
}

bool ReadBusted(TickTape& tape) {
  return KeepInt(tape, kReadBustedFlag, host::GetBustedFlag) != 0;
}

void ReadRaceCar(TickTape& tape, uint32_t raceHandle) {
  if (KeepInt(tape, kReadRaceCarIsWorldCar, host::GetRaceCarIsWorldCar, raceHandle) != 0) {
    if (raceHandle != kFixedCarRaceHandle) KeepCarName(tape, host::WorldCarName());
    return;
  }
  if (KeepInt(tape, kReadRaceCarIsModel, host::GetRaceCarIsModel, raceHandle) != 0) {
    KeepInt(tape, kReadRaceCarModel, host::GetRaceCarModel, raceHandle);
    return;
  }
  KeepCarName(tape, host::RaceCarName());
}

void ReadRaceType(TickTape& tape, int32_t raceType, uint32_t raceHandle, uint32_t status) {
  switch (raceType) {
    case kCircuit:
    case kRaceWars:
      Keep(tape, kReadPlayerLapsCompleted, status != 0 ? host::PlayerLapsCompleted(status) : 0);
      KeepInt(tape, kReadLapCount, host::GetLapCount, raceHandle);
      return;
    case kSprint:
    case kCanyonSprint:
      KeepFloat(tape, kReadCompletion, host::GetCompletion, 0);
      return;
    case kDrift:
    case kCanyonDrift:
      KeepInt(tape, kReadDriftScore, host::GetDriftScore, 0);
      return;
    case kCheckpoint:
      KeepInt(tape, kReadCheckpointCounter, host::GetCheckpointCounter, 0);
      KeepInt(tape, kReadLapCount, host::GetLapCount, raceHandle);
      KeepFloat(tape, kReadTimeLeft, host::GetTimeLeft, 0);
      return;
    case kSpeedtrap:
      KeepFloat(tape, kReadSpeed, host::GetSpeed, 0);
      KeepInt(tape, kReadUnits, host::GetUnits);
      return;
    case kCanyonDuel: {
      const int32_t phase = KeepInt(tape, kReadDuelPhase, host::GetDuelPhase, raceHandle);
      float points = 0.0f;
      host::GetDuelPoints(&points, 0, phase);
      Keep(tape, kReadDuelPoints, points);
      KeepFloat(tape, kReadDuelDistance, host::GetDuelDistance, 3);
      KeepInt(tape, kReadUnits, host::GetUnits);
      return;
    }
    default:
      return;
  }
}

void ReadRace(TickTape& tape, int32_t raceType, uint32_t raceHandle) {
  int32_t gate = -1;
  host::GetRaceGate(&gate, raceHandle);
  Keep(tape, kReadRaceGate, gate);
  if (gate < 0) return;
  const uint32_t status = host::PlayerRaceStatus();
  Keep(tape, kReadPlayerRaceStatus, status);
  if (status != 0) Keep(tape, kReadPlayerPlace, host::PlayerPlace(status));

  if (raceType == kPursuitChallenge) {
    if (!ReadBusted(tape)) ReadPursuit(tape);
  } else {
    ReadRaceType(tape, raceType, raceHandle, status);
  }
  ReadRaceCar(tape, raceHandle);
  KeepInt(tape, kReadRaceFinished, host::GetRaceFinished, 0);
}

bool IsPlaceholderPlayer(const TextBuffer& name) { return std::strcmp(name, "Player") == 0; }

void ReadFrontEnd(TickTape& tape) {
  if (IsPlaceholderPlayer(tape.playerName)) return;
  KeepInt(tape, kReadCash, host::GetCash);
  const uint32_t frontEnd = host::FrontEndObject();
  Keep(tape, kReadFrontEndObject, frontEnd);
  if (frontEnd == 0) return;
  const int32_t worldMode = host::GetWorldMode(frontEnd);
  Keep(tape, kReadWorldMode, worldMode);
  // One variable receives every completion, as in the composer.
  float completion = 0.0f;
  switch (worldMode) {
    case kSafehouseMode1:
    case kSafehouseMode2:
    case kSafehouseMode3:
    case kSafehouseMode9:
      host::GetCareerCompletion(&completion);
      Keep(tape, kReadCareerCompletion, completion);
      return;
    case kMainMenuMode:
      host::GetChallengeSeriesCompletion(&completion);
      Keep(tape, kReadChallengeSeriesCompletion, completion);
      host::GetGameCompletion(&completion);
      Keep(tape, kReadGameCompletion, completion);
      return;
    default:
      return;
  }
}

void ReadWorld(TickTape& tape, int32_t raceType) {
  std::memset(tape.playerName, 0, sizeof tape.playerName);
  host::GetPlayerName(tape.playerName, kPlayerNameLimit);
  tape.playerNameRead = true;
  const bool inWorld = host::InWorld();
  Keep(tape, kReadInWorld, static_cast<int32_t>(inWorld));
  if (!inWorld) {
    ReadFrontEnd(tape);
    return;
  }
  KeepCarName(tape, host::WorldCarName());
  if (KeepInt(tape, kReadPursuitPresent, host::GetPursuitPresent, -1) == 0) return;
  if (raceType == kPursuitEnd) return;
  if (!ReadBusted(tape)) ReadPursuit(tape);
}

// Two texts in 128-byte buffers, compared a word at a time: equal up to and including a's
// terminator. The bytes after it are whatever the buffers held before and do not count.
bool SameText(const char* a, const char* b) {
  for (std::size_t at = 0; at < kTextSize; at += 4) {
    uint32_t left, right;
    std::memcpy(&left, a + at, 4);
    std::memcpy(&right, b + at, 4);
    // The top bit of each zero byte of left, and maybe of bytes above one; the lowest set
    // bit marks the terminator exactly.
    const uint32_t zeros = (left - 0x01010101u) & ~left & 0x80808080u;
    if (zeros == 0) {
      if (left != right) return false;
      continue;
    }
    const uint32_t terminator = zeros & (0u - zeros);
    const uint32_t upToTerminator = (terminator << 1) - 1u;  // all ones for the top byte
    return ((left ^ right) & upToTerminator) == 0;
  }
  return true;
}

bool SameName(const char* name, const TextBuffer& last) {
  static const TextBuffer kNoName = {};
  return SameText(name != nullptr ? name : kNoName, last);
}

const TickTape* served = nullptr;
int missedReads = 0;

// The tape's answer for one read, or null when this tick's tape does not hold it.
const uint32_t* Served(TickRead read) {
  if (served == nullptr) return nullptr;
  const int at = served->at[read];
  if (at < served->count && served->reads[at] == read) return &served->values[at];
  ++missedReads;
  return nullptr;
}

template <typename Value>
bool Answer(TickRead read, Value* out) {
  const uint32_t* bits = Served(read);
  if (bits == nullptr) return false;
  std::memcpy(out, bits, sizeof *out);
  return true;
}

template <typename Value>
Value Answered(TickRead read, Value (*live)()) {
  Value value;
  return Answer(read, &value) ? value : live();
}

}  // namespace

void ReadTick(TickTape& tape) {
  tape.count = 0;
  tape.playerNameRead = false;
  tape.carNameRead = false;
  tape.carName = nullptr;

  uint32_t raceHandle = 0;
  std::memset(tape.eventName, 0, sizeof tape.eventName);
  int32_t raceType = -1;
  host::GetRaceHandle(&raceHandle, kCurrentRace);
  Keep(tape, kReadRaceHandle, raceHandle);
  host::GetEventName(tape.eventName, static_cast<int32_t>(sizeof tape.eventName), raceHandle);
  host::GetRaceType(&raceType, raceHandle);
  Keep(tape, kReadRaceType, raceType);

  if (raceType > 0) {
    ReadRace(tape, raceType, raceHandle);
  } else {
    ReadWorld(tape, raceType);
  }
}

bool SameReadings(const TickTape& now, const TickTape& last, const TextBuffer& lastCarName) {
  if (now.count != last.count) return false;
  for (int at = 0; at < now.count; ++at) {
    if (now.values[at] != last.values[at]) return false;
  }
  if (!SameText(now.eventName, last.eventName)) return false;
  if (now.playerNameRead && !SameText(now.playerName, last.playerName)) return false;
  return now.carNameRead == last.carNameRead &&
         (!now.carNameRead || SameName(now.carName, lastCarName));
}

void ServeReadings(const TickTape* tape) { served = tape; }
int MissedReads() { return missedReads; }

namespace reads {

void GetRaceHandle(uint32_t* handle, int32_t which) {
  if (!Answer(kReadRaceHandle, handle)) host::GetRaceHandle(handle, which);
}
void GetEventName(char* buffer, int32_t size, uint32_t raceHandle) {
  if (served == nullptr || size != static_cast<int32_t>(kTextSize)) {
    host::GetEventName(buffer, size, raceHandle);
    return;
  }
  std::memcpy(buffer, served->eventName, kTextSize);
}
void GetRaceType(int32_t* raceType, uint32_t raceHandle) {
  if (!Answer(kReadRaceType, raceType)) host::GetRaceType(raceType, raceHandle);
}
void GetRaceGate(int32_t* gate, uint32_t raceHandle) {
  if (!Answer(kReadRaceGate, gate)) host::GetRaceGate(gate, raceHandle);
}
uint32_t PlayerRaceStatus() { return Answered(kReadPlayerRaceStatus, host::PlayerRaceStatus); }
int32_t PlayerPlace(uint32_t status) {
  int32_t place;
  return Answer(kReadPlayerPlace, &place) ? place : host::PlayerPlace(status);
}
int32_t PlayerLapsCompleted(uint32_t status) {
  int32_t laps;
  return Answer(kReadPlayerLapsCompleted, &laps) ? laps : host::PlayerLapsCompleted(status);
}
void GetLapCount(int32_t* count, uint32_t raceHandle) {
  if (!Answer(kReadLapCount, count)) host::GetLapCount(count, raceHandle);
}
void GetCheckpointCounter(int32_t* value, int32_t zero) {
  if (!Answer(kReadCheckpointCounter, value)) host::GetCheckpointCounter(value, zero);
}
void GetDriftScore(int32_t* score, int32_t zero) {
  if (!Answer(kReadDriftScore, score)) host::GetDriftScore(score, zero);
}
void GetDuelPhase(int32_t* phase, uint32_t raceHandle) {
  if (!Answer(kReadDuelPhase, phase)) host::GetDuelPhase(phase, raceHandle);
}
void GetRaceFinished(int32_t* finished, int32_t zero) {
  if (!Answer(kReadRaceFinished, finished)) host::GetRaceFinished(finished, zero);
}
const char* WorldCarName() {
  if (served != nullptr && served->carNameRead) return served->carName;
  if (served != nullptr) ++missedReads;
  return host::WorldCarName();
}
const char* RaceCarName() {
  if (served != nullptr && served->carNameRead) return served->carName;
  if (served != nullptr) ++missedReads;
  return host::RaceCarName();
}
void GetRaceCarIsWorldCar(int32_t* result, uint32_t raceHandle) {
  if (!Answer(kReadRaceCarIsWorldCar, result)) host::GetRaceCarIsWorldCar(result, raceHandle);
}
void GetRaceCarIsModel(int32_t* result, uint32_t raceHandle) {
  if (!Answer(kReadRaceCarIsModel, result)) host::GetRaceCarIsModel(result, raceHandle);
}
void GetRaceCarModel(int32_t* x, uint32_t raceHandle) {
  if (!Answer(kReadRaceCarModel, x)) host::GetRaceCarModel(x, raceHandle);
}
void GetPursuitPresent(int32_t* present, int32_t which) {
  if (!Answer(kReadPursuitPresent, present)) host::GetPursuitPresent(present, which);
}
void GetBustedFlag(int32_t* busted) {
  if (!Answer(kReadBustedFlag, busted)) host::GetBustedFlag(busted);
}
void GetEscapeTimer(float* seconds) {
  if (!Answer(kReadEscapeTimer, seconds)) host::GetEscapeTimer(seconds);
}
void GetEscapeTimerReference(float* seconds) {
  if (!Answer(kReadEscapeTimerReference, seconds)) host::GetEscapeTimerReference(seconds);
}
void GetHeatLevel(float* heat, int32_t zero) {
  if (!Answer(kReadHeatLevel, heat)) host::GetHeatLevel(heat, zero);
}
void GetDuelPoints(float* points, int32_t zero, int32_t phase) {
  if (!Answer(kReadDuelPoints, points)) host::GetDuelPoints(points, zero, phase);
}
void GetDuelDistance(float* distance, int32_t three) {
  if (!Answer(kReadDuelDistance, distance)) host::GetDuelDistance(distance, three);
}
void GetUnits(int32_t* units) {
  if (!Answer(kReadUnits, units)) host::GetUnits(units);
}
void GetSpeed(float* speed, int32_t zero) {
  if (!Answer(kReadSpeed, speed)) host::GetSpeed(speed, zero);
}
void GetCompletion(float* completion, int32_t zero) {
  if (!Answer(kReadCompletion, completion)) host::GetCompletion(completion, zero);
}
void GetTimeLeft(float* seconds, int32_t zero) {
  if (!Answer(kReadTimeLeft, seconds)) host::GetTimeLeft(seconds, zero);
}
void GetBounty(float* bounty) {
  if (!Answer(kReadBounty, bounty)) host::GetBounty(bounty);
}
void GetCopsDisabled(int32_t* count) {
  if (!Answer(kReadCopsDisabled, count)) host::GetCopsDisabled(count);
}
void GetCostToState(float* cost) {
  if (!Answer(kReadCostToState, cost)) host::GetCostToState(cost);
}
void GetPlayerName(char* buffer, int32_t size) {
  if (served == nullptr || !served->playerNameRead || size != kPlayerNameLimit) {
    if (served != nullptr) ++missedReads;
    host::GetPlayerName(buffer, size);
    return;
  }
  std::memcpy(buffer, served->playerName, static_cast<std::size_t>(size));
}
bool InWorld() {
  int32_t inWorld;
  return Answer(kReadInWorld, &inWorld) ? inWorld != 0 : host::InWorld();
}
void GetCash(int32_t* cash) {
  if (!Answer(kReadCash, cash)) host::GetCash(cash);
}
uint32_t FrontEndObject() { return Answered(kReadFrontEndObject, host::FrontEndObject); }
int32_t GetWorldMode(uint32_t frontEndObject) {
  int32_t mode;
  return Answer(kReadWorldMode, &mode) ? mode : host::GetWorldMode(frontEndObject);
}
void GetCareerCompletion(float* completion) {
  if (!Answer(kReadCareerCompletion, completion)) host::GetCareerCompletion(completion);
}
void GetChallengeSeriesCompletion(float* completion) {
  if (!Answer(kReadChallengeSeriesCompletion, completion)) {
    host::GetChallengeSeriesCompletion(completion);
  }
}
void GetGameCompletion(float* completion) {
  if (!Answer(kReadGameCompletion, completion)) host::GetGameCompletion(completion);
}

}  // namespace reads
}  // namespace tarvesk
