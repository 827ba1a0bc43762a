// The game's routines as the plug-in sees them: each writes the scenario's value through the
// pointer it is given, or writes nothing when the scenario left the value unset, and checks
// that it was called the way the game's own callers call it (constant arguments, the race
// handle of this tick, the object in ECX). A wrong call convention in the plug-in shows up as
// a wrong argument here, reported as a failure, instead of as a silently wrong text.
#include "game_routines.h"

#include <string.h>

#include "game_image.h"
#include "game_state.h"
#include "host/host_addresses.h"
#include "sim_log.h"

#define SIM_CDECL __attribute__((cdecl))
#define SIM_THISCALL __attribute__((thiscall))

namespace simgame {

namespace address = tarvesk::host_address;

namespace {

GameState game;
HookedRoutineRecord records[kHookedRoutines];
uint32_t lastCallPrologueRuns = 0;

const char* locationAnswer = nullptr;

// Objects the game's globals point at. The car name texts lie where the plug-in looks for
// them: 104 bytes before the world car's address, 120 bytes after the race car's.
struct alignas(16) PlayerRaceStatusObject {
  uint8_t bytes[0x100];
};
PlayerRaceStatusObject playerRaceStatus;
alignas(16) char worldCarStorage[kTextCapacity + 104];
alignas(16) char raceCarStorage[120 + kTextCapacity];
alignas(16) uint8_t frontEndObject[0x40];

uint32_t AddressOf(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

uint32_t ValueOf(const PointerGlobal& global, const void* object) {
  return global.valid ? AddressOf(object) : global.raw;
}

uint32_t CurrentRaceHandle() {
  return game.raceHandle.set ? static_cast<uint32_t>(game.raceHandle.value) : 0;
}

bool CheckPointer(uint32_t routine, const void* pointer) {
  if (pointer != nullptr) return true;
  Fail("0x%06X was given a null pointer to write to", routine);
  return false;
}

void CheckConstant(uint32_t routine, const char* what, int32_t given, int32_t expected) {
  if (given != expected) {
    Fail("0x%06X was given %s %d, the game's callers pass %d", routine, what, given, expected);
  }
}

void CheckHandle(uint32_t routine, uint32_t given) {
  if (given != CurrentRaceHandle()) {
    Fail("0x%06X was given race handle 0x%08X, the race handle is 0x%08X", routine, given,
         CurrentRaceHandle());
  }
}

void WriteInt(uint32_t routine, int32_t* out, const OptionalInt& value) {
  if (CheckPointer(routine, out) && value.set) *out = value.value;
}

void WriteFloat(uint32_t routine, float* out, const OptionalFloat& value) {
  if (CheckPointer(routine, out) && value.set) *out = value.value;
}

// Like the game, a routine that fills a buffer stays inside the size it is given; copying
// like strncpy, it leaves no NUL when the text fills the buffer.
void WriteText(uint32_t routine, char* buffer, int32_t size, const OptionalText& value) {
  if (!CheckPointer(routine, buffer) || !value.set || size <= 0) return;
  const size_t room = static_cast<size_t>(size) - (game.textsFillBuffer != 0 ? 0 : 1);
  const size_t length = strnlen(value.text, room);
  memcpy(buffer, value.text, length);
  if (length < static_cast<size_t>(size)) buffer[length] = '\0';
}

// Routines with no object: cdecl, as MSVC built them.

SIM_CDECL void RaceHandleRoutine(uint32_t* handle, int32_t which) {
  CheckConstant(address::kRaceHandleRoutine, "the selector", which, -1);
  if (CheckPointer(address::kRaceHandleRoutine, handle) && game.raceHandle.set) {
    *handle = static_cast<uint32_t>(game.raceHandle.value);
  }
}
SIM_CDECL void EventNameRoutine(char* buffer, int32_t size, uint32_t handle) {
  CheckConstant(address::kEventNameRoutine, "the buffer size", size, 128);
  CheckHandle(address::kEventNameRoutine, handle);
  WriteText(address::kEventNameRoutine, buffer, size, game.eventName);
}
SIM_CDECL void RaceTypeRoutine(int32_t* type, uint32_t handle) {
  CheckHandle(address::kRaceTypeRoutine, handle);
  WriteInt(address::kRaceTypeRoutine, type, game.raceType);
}
SIM_CDECL void RaceGateRoutine(int32_t* gate, uint32_t handle) {
  CheckHandle(address::kRaceGateRoutine, handle);
  WriteInt(address::kRaceGateRoutine, gate, game.raceGate);
}

SIM_CDECL void LapCountRoutine(int32_t* count, uint32_t handle) {
  CheckHandle(address::kLapCountRoutine, handle);
  WriteInt(address::kLapCountRoutine, count, game.lapCount);
}
SIM_CDECL void CheckpointCounterRoutine(int32_t* value, int32_t zero) {
  CheckConstant(address::kCheckpointCounterRoutine, "the selector", zero, 0);
  WriteInt(address::kCheckpointCounterRoutine, value, game.checkpointCounter);
}
SIM_CDECL void DriftScoreRoutine(int32_t* score, int32_t zero) {
  CheckConstant(address::kDriftScoreRoutine, "the selector", zero, 0);
  WriteInt(address::kDriftScoreRoutine, score, game.driftScore);
}
SIM_CDECL void DuelPhaseRoutine(int32_t* phase, uint32_t handle) {
  CheckHandle(address::kDuelPhaseRoutine, handle);
  WriteInt(address::kDuelPhaseRoutine, phase, game.duelPhase);
}
SIM_CDECL void RaceFinishedRoutine(int32_t* finished, int32_t zero) {
  CheckConstant(address::kRaceFinishedRoutine, "the selector", zero, 0);
  WriteInt(address::kRaceFinishedRoutine, finished, game.raceFinished);
}

SIM_CDECL void RaceCarIsWorldCarRoutine(int32_t* result, uint32_t handle) {
  CheckHandle(address::kRaceCarIsWorldCarRoutine, handle);
  WriteInt(address::kRaceCarIsWorldCarRoutine, result, game.raceCarIsWorldCar);
}
SIM_CDECL void RaceCarIsModelRoutine(int32_t* result, uint32_t handle) {
  CheckHandle(address::kRaceCarIsModelRoutine, handle);
  WriteInt(address::kRaceCarIsModelRoutine, result, game.raceCarIsModel);
}
SIM_CDECL void RaceCarModelRoutine(int32_t* x, uint32_t handle) {
  CheckHandle(address::kRaceCarModelRoutine, handle);
  WriteInt(address::kRaceCarModelRoutine, x, game.raceCarModel);
}

SIM_CDECL void PursuitPresentRoutine(int32_t* present, int32_t which) {
  CheckConstant(address::kPursuitPresentRoutine, "the selector", which, -1);
  WriteInt(address::kPursuitPresentRoutine, present, game.pursuitPresent);
}
SIM_CDECL void BustedFlagRoutine(int32_t* busted) {
  WriteInt(address::kBustedFlagRoutine, busted, game.bustedFlag);
}
SIM_CDECL void EscapeTimerRoutine(float* seconds) {
  WriteFloat(address::kEscapeTimerRoutine, seconds, game.escapeTimer);
}
SIM_CDECL void EscapeTimerReferenceRoutine(float* seconds) {
  WriteFloat(address::kEscapeTimerReferenceRoutine, seconds, game.escapeTimerReference);
}
SIM_CDECL void HeatLevelRoutine(float* heat, int32_t zero) {
  CheckConstant(address::kHeatLevelRoutine, "the selector", zero, 0);
  WriteFloat(address::kHeatLevelRoutine, heat, game.heatLevel);
}

SIM_CDECL void DuelPointsRoutine(float* points, int32_t zero, int32_t phase) {
  CheckConstant(address::kDuelPointsRoutine, "the selector", zero, 0);
  const int32_t currentPhase = game.duelPhase.set ? game.duelPhase.value : 0;
  CheckConstant(address::kDuelPointsRoutine, "the phase", phase, currentPhase);
  WriteFloat(address::kDuelPointsRoutine, points, game.duelPoints);
}
SIM_CDECL void DuelDistanceRoutine(float* distance, int32_t three) {
  CheckConstant(address::kDuelDistanceRoutine, "the selector", three, 3);
  WriteFloat(address::kDuelDistanceRoutine, distance, game.duelDistance);
}
SIM_CDECL void UnitsRoutine(int32_t* units) {
  WriteInt(address::kUnitsRoutine, units, game.units);
}
SIM_CDECL void SpeedRoutine(float* speed, int32_t zero) {
  CheckConstant(address::kSpeedRoutine, "the selector", zero, 0);
  WriteFloat(address::kSpeedRoutine, speed, game.speed);
}
SIM_CDECL void CompletionRoutine(float* completion, int32_t zero) {
  CheckConstant(address::kCompletionRoutine, "the selector", zero, 0);
  WriteFloat(address::kCompletionRoutine, completion, game.completion);
}
SIM_CDECL void TimeLeftRoutine(float* seconds, int32_t zero) {
  CheckConstant(address::kTimeLeftRoutine, "the selector", zero, 0);
  WriteFloat(address::kTimeLeftRoutine, seconds, game.timeLeft);
}
SIM_CDECL void BountyRoutine(float* bounty) {
  WriteFloat(address::kBountyRoutine, bounty, game.bounty);
}
SIM_CDECL void CopsDisabledRoutine(int32_t* count) {
  WriteInt(address::kCopsDisabledRoutine, count, game.copsDisabled);
}
SIM_CDECL void CostToStateRoutine(float* cost) {
  WriteFloat(address::kCostToStateRoutine, cost, game.costToState);
}

SIM_CDECL void PlayerNameRoutine(char* buffer, int32_t size) {
  CheckConstant(address::kPlayerNameRoutine, "the buffer size", size, 32);
  WriteText(address::kPlayerNameRoutine, buffer, size, game.playerName);
}
// Only AL carries the answer; the bits above it are whatever the routine left in EAX, never
// all zero, so that reading the whole register gives a wrong answer.
SIM_CDECL uint32_t InWorldRoutine() {
  static uint32_t calls = 0;
  const uint32_t garbage = 0xC0FFEEu ^ (++calls & 0xFFu);
  return (garbage << 8) | game.inWorld;
}
SIM_CDECL void CashRoutine(int32_t* cash) { WriteInt(address::kCashRoutine, cash, game.cash); }
SIM_THISCALL int32_t WorldModeRoutine(void* object) {
  const uint32_t expected = ValueOf(game.frontEndObject, frontEndObject);
  if (AddressOf(object) != expected) {
    Fail("0x%06X was called on object 0x%08X, the front-end global holds 0x%08X",
         address::kWorldModeRoutine, AddressOf(object), expected);
  }
  return game.worldMode;
}
SIM_CDECL void CareerCompletionRoutine(float* completion) {
  WriteFloat(address::kCareerCompletionRoutine, completion, game.careerCompletion);
}
SIM_CDECL void ChallengeSeriesCompletionRoutine(float* completion) {
  WriteFloat(address::kChallengeSeriesCompletionRoutine, completion,
             game.challengeSeriesCompletion);
}
SIM_CDECL void GameCompletionRoutine(float* completion) {
  WriteFloat(address::kGameCompletionRoutine, completion, game.gameCompletion);
}

// The hooked routines. Each records what reached it; the return address tells whether the
// game's call went through the plug-in's handler (and its trampoline) or came straight here.

SIM_CDECL int32_t TickRoutine(float value) {
  HookedRoutineRecord& record = records[kTick];
  ++record.calls;
  memcpy(&record.argument, &value, sizeof value);
  record.object = 0;
  record.result = static_cast<uint32_t>(game.tickResult);
  record.returnAddress = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  return game.tickResult;
}

SIM_THISCALL const char* LocationNameRoutine(void* object) {
  HookedRoutineRecord& record = records[kLocationName];
  ++record.calls;
  record.object = AddressOf(object);
  record.argument = 0;
  record.result = AddressOf(locationAnswer);
  record.returnAddress = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  // The prologue's own call must have run once on the way here, wherever it was copied to.
  const uint32_t runs = CallPrologueHelperRuns();
  if (runs != lastCallPrologueRuns + 1) {
    Fail("0x%06X: the call in its prologue ran %u times on the way in, not once",
         address::kLocationNameRoutine, runs - lastCallPrologueRuns);
  }
  lastCallPrologueRuns = runs;
  return locationAnswer;
}

SIM_THISCALL int32_t HoldClearRoutine(void* object, int32_t argument) {
  HookedRoutineRecord& record = records[kHoldClear];
  ++record.calls;
  record.object = AddressOf(object);
  record.argument = static_cast<uint32_t>(argument);
  record.result = static_cast<uint32_t>(game.holdClearResult);
  record.returnAddress = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  return game.holdClearResult;
}

SIM_THISCALL int32_t HoldSetRoutine(void* object, int32_t argument) {
  HookedRoutineRecord& record = records[kHoldSet];
  ++record.calls;
  record.object = AddressOf(object);
  record.argument = static_cast<uint32_t>(argument);
  record.result = static_cast<uint32_t>(game.holdSetResult);
  record.returnAddress = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  return game.holdSetResult;
}

template <typename Routine>
const void* Code(Routine routine) {
  return reinterpret_cast<const void*>(routine);
}

struct Placement {
  uint32_t address;
  const void* code;
};

}  // namespace

GameState& Game() { return game; }

uint32_t HookedRoutineAddress(HookedRoutine routine) {
  static const uint32_t kAddresses[kHookedRoutines] = {
      address::kLocationNameRoutine, address::kTickRoutine, address::kHoldClearRoutine,
      address::kHoldSetRoutine};
  return kAddresses[routine];
}

HookedRoutineRecord& RecordOf(HookedRoutine routine) { return records[routine]; }

void ResetRecords() {
  memset(records, 0, sizeof records);
  lastCallPrologueRuns = CallPrologueHelperRuns();
}

void SetLocationAnswer(const char* name) { locationAnswer = name; }
const char* LocationAnswer() { return locationAnswer; }

void PlaceGameRoutines(int unhookable) {
  const Placement plain[] = {
      {address::kRaceHandleRoutine, Code(RaceHandleRoutine)},
      {address::kEventNameRoutine, Code(EventNameRoutine)},
      {address::kRaceTypeRoutine, Code(RaceTypeRoutine)},
      {address::kRaceGateRoutine, Code(RaceGateRoutine)},
      {address::kLapCountRoutine, Code(LapCountRoutine)},
      {address::kCheckpointCounterRoutine, Code(CheckpointCounterRoutine)},
      {address::kDriftScoreRoutine, Code(DriftScoreRoutine)},
      {address::kDuelPhaseRoutine, Code(DuelPhaseRoutine)},
      {address::kRaceFinishedRoutine, Code(RaceFinishedRoutine)},
      {address::kRaceCarIsWorldCarRoutine, Code(RaceCarIsWorldCarRoutine)},
      {address::kRaceCarIsModelRoutine, Code(RaceCarIsModelRoutine)},
      {address::kRaceCarModelRoutine, Code(RaceCarModelRoutine)},
      {address::kPursuitPresentRoutine, Code(PursuitPresentRoutine)},
      {address::kBustedFlagRoutine, Code(BustedFlagRoutine)},
      {address::kEscapeTimerRoutine, Code(EscapeTimerRoutine)},
      {address::kEscapeTimerReferenceRoutine, Code(EscapeTimerReferenceRoutine)},
      {address::kHeatLevelRoutine, Code(HeatLevelRoutine)},
      {address::kDuelPointsRoutine, Code(DuelPointsRoutine)},
      {address::kDuelDistanceRoutine, Code(DuelDistanceRoutine)},
      {address::kUnitsRoutine, Code(UnitsRoutine)},
      {address::kSpeedRoutine, Code(SpeedRoutine)},
      {address::kCompletionRoutine, Code(CompletionRoutine)},
      {address::kTimeLeftRoutine, Code(TimeLeftRoutine)},
      {address::kBountyRoutine, Code(BountyRoutine)},
      {address::kCopsDisabledRoutine, Code(CopsDisabledRoutine)},
      {address::kCostToStateRoutine, Code(CostToStateRoutine)},
      {address::kPlayerNameRoutine, Code(PlayerNameRoutine)},
      {address::kInWorldRoutine, Code(InWorldRoutine)},
      {address::kCashRoutine, Code(CashRoutine)},
      {address::kWorldModeRoutine, Code(WorldModeRoutine)},
      {address::kCareerCompletionRoutine, Code(CareerCompletionRoutine)},
      {address::kChallengeSeriesCompletionRoutine, Code(ChallengeSeriesCompletionRoutine)},
      {address::kGameCompletionRoutine, Code(GameCompletionRoutine)},
  };
  for (const Placement& routine : plain) PlaceJump(routine.address, routine.code);

  PlaceSehFramePrologue(address::kTickRoutine, Code(TickRoutine), unhookable == kTick);
  PlaceCallPrologue(address::kLocationNameRoutine, Code(LocationNameRoutine),
                    unhookable == kLocationName);
  PlaceFramePointerPrologue(address::kHoldClearRoutine, Code(HoldClearRoutine),
                            unhookable == kHoldClear);
  PlaceRegisterSavePrologue(address::kHoldSetRoutine, Code(HoldSetRoutine),
                            unhookable == kHoldSet);

  UpdateGlobals();
  ResetRecords();
}

void UpdateGlobals() {
  WriteWord(address::kPlayerRaceStatusGlobal, ValueOf(game.playerRaceStatus, &playerRaceStatus));
  memcpy(playerRaceStatus.bytes + address::kPlayerPlaceOffset, &game.playerPlace, 4);
  memcpy(playerRaceStatus.bytes + address::kPlayerLapsCompletedOffset, &game.playerLapsCompleted,
         4);

  memcpy(worldCarStorage, game.worldCarName.text, kTextCapacity);
  WriteWord(address::kWorldCarGlobal,
            game.worldCarName.set ? AddressOf(worldCarStorage) + address::kWorldCarNameBack : 0);
  memcpy(raceCarStorage + 120, game.raceCarName.text, kTextCapacity);
  WriteWord(address::kRaceCarGlobal,
            game.raceCarName.set ? AddressOf(raceCarStorage + 120) - address::kRaceCarNameAhead
                                 : 0);

  WriteWord(address::kFrontEndGlobal, ValueOf(game.frontEndObject, frontEndObject));
}

}  // namespace simgame
