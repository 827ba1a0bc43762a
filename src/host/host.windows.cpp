// The real calls into nfsc.exe. This file alone turns addresses into callable code; every
// routine not called on an object is __cdecl, the four object routines are __thiscall. The
// globals and the routines whose answers need cleaning up are read by checked_reads.cpp.
#include "host/game_access.h"
#include "host/host.h"

#include "host/hook_table.h"
#include "host/host_addresses.h"

namespace tarvesk {

void* HostHookTable[kHostHookEntries] = {
    reinterpret_cast<void*>(host_address::kLocationNameRoutine),
    reinterpret_cast<void*>(host_address::kTickRoutine),
    reinterpret_cast<void*>(host_address::kHoldClearRoutine),
    reinterpret_cast<void*>(host_address::kHoldSetRoutine),
};

}  // namespace tarvesk

namespace tarvesk::host {
namespace {

template <typename Function>
Function At(uint32_t address) {
  return reinterpret_cast<Function>(static_cast<uintptr_t>(address));
}

template <typename Function>
Function Entry(HostHookEntry entry) {
  return reinterpret_cast<Function>(HostHookTable[entry]);
}

using IntOut = void(TARVESK_CDECL*)(int32_t*);
using IntOutArg = void(TARVESK_CDECL*)(int32_t*, int32_t);
using IntOutHandle = void(TARVESK_CDECL*)(int32_t*, uint32_t);
using FloatOut = void(TARVESK_CDECL*)(float*);
using FloatOutArg = void(TARVESK_CDECL*)(float*, int32_t);

}  // namespace

int32_t CallTickRoutine(float value) {
  return Entry<int32_t(TARVESK_CDECL*)(float)>(kTickEntry)(value);
}
const char* CallLocationNameRoutine(void* object) {
  return Entry<const char*(TARVESK_THISCALL*)(void*)>(kLocationNameEntry)(object);
}
int32_t CallHoldClearRoutine(void* object, int32_t argument) {
  return Entry<int32_t(TARVESK_THISCALL*)(void*, int32_t)>(kHoldClearEntry)(object, argument);
}
int32_t CallHoldSetRoutine(void* object, int32_t argument) {
  return Entry<int32_t(TARVESK_THISCALL*)(void*, int32_t)>(kHoldSetEntry)(object, argument);
}

void GetRaceHandle(uint32_t* handle, int32_t which) {
  At<void(TARVESK_CDECL*)(uint32_t*, int32_t)>(host_address::kRaceHandleRoutine)(handle, which);
}
void CallEventNameRoutine(char* buffer, int32_t size, uint32_t raceHandle) {
  At<void(TARVESK_CDECL*)(char*, int32_t, uint32_t)>(host_address::kEventNameRoutine)(
      buffer, size, raceHandle);
}
void GetRaceType(int32_t* raceType, uint32_t raceHandle) {
  At<IntOutHandle>(host_address::kRaceTypeRoutine)(raceType, raceHandle);
}
void GetRaceGate(int32_t* gate, uint32_t raceHandle) {
  At<IntOutHandle>(host_address::kRaceGateRoutine)(gate, raceHandle);
}

void GetLapCount(int32_t* count, uint32_t raceHandle) {
  At<IntOutHandle>(host_address::kLapCountRoutine)(count, raceHandle);
}
void GetCheckpointCounter(int32_t* value, int32_t zero) {
  At<IntOutArg>(host_address::kCheckpointCounterRoutine)(value, zero);
}
void GetDriftScore(int32_t* score, int32_t zero) {
  At<IntOutArg>(host_address::kDriftScoreRoutine)(score, zero);
}
void GetDuelPhase(int32_t* phase, uint32_t raceHandle) {
  At<IntOutHandle>(host_address::kDuelPhaseRoutine)(phase, raceHandle);
}
void GetRaceFinished(int32_t* finished, int32_t zero) {
  At<IntOutArg>(host_address::kRaceFinishedRoutine)(finished, zero);
}

void GetRaceCarIsWorldCar(int32_t* result, uint32_t raceHandle) {
  At<IntOutHandle>(host_address::kRaceCarIsWorldCarRoutine)(result, raceHandle);
}
void GetRaceCarIsModel(int32_t* result, uint32_t raceHandle) {
  At<IntOutHandle>(host_address::kRaceCarIsModelRoutine)(result, raceHandle);
}
void GetRaceCarModel(int32_t* x, uint32_t raceHandle) {
  At<IntOutHandle>(host_address::kRaceCarModelRoutine)(x, raceHandle);
}

void GetPursuitPresent(int32_t* present, int32_t which) {
  At<IntOutArg>(host_address::kPursuitPresentRoutine)(present, which);
}
void GetBustedFlag(int32_t* busted) { At<IntOut>(host_address::kBustedFlagRoutine)(busted); }
void GetEscapeTimer(float* seconds) { At<FloatOut>(host_address::kEscapeTimerRoutine)(seconds); }
void GetEscapeTimerReference(float* seconds) {
  At<FloatOut>(host_address::kEscapeTimerReferenceRoutine)(seconds);
}
void GetHeatLevel(float* heat, int32_t zero) {
  At<FloatOutArg>(host_address::kHeatLevelRoutine)(heat, zero);
}

void GetDuelPoints(float* points, int32_t zero, int32_t phase) {
  At<void(TARVESK_CDECL*)(float*, int32_t, int32_t)>(host_address::kDuelPointsRoutine)(
      points, zero, phase);
}
void GetDuelDistance(float* distance, int32_t three) {
  At<FloatOutArg>(host_address::kDuelDistanceRoutine)(distance, three);
}
void GetUnits(int32_t* units) { At<IntOut>(host_address::kUnitsRoutine)(units); }
void GetSpeed(float* speed, int32_t zero) {
  At<FloatOutArg>(host_address::kSpeedRoutine)(speed, zero);
}
void GetCompletion(float* completion, int32_t zero) {
  At<FloatOutArg>(host_address::kCompletionRoutine)(completion, zero);
}
void GetTimeLeft(float* seconds, int32_t zero) {
  At<FloatOutArg>(host_address::kTimeLeftRoutine)(seconds, zero);
}
void GetBounty(float* bounty) { At<FloatOut>(host_address::kBountyRoutine)(bounty); }
void GetCopsDisabled(int32_t* count) { At<IntOut>(host_address::kCopsDisabledRoutine)(count); }
void GetCostToState(float* cost) { At<FloatOut>(host_address::kCostToStateRoutine)(cost); }

void CallPlayerNameRoutine(char* buffer, int32_t size) {
  At<void(TARVESK_CDECL*)(char*, int32_t)>(host_address::kPlayerNameRoutine)(buffer, size);
}
uint32_t CallInWorldRoutine() {
  return At<uint32_t(TARVESK_CDECL*)()>(host_address::kInWorldRoutine)();
}
void GetCash(int32_t* cash) { At<IntOut>(host_address::kCashRoutine)(cash); }
int32_t GetWorldMode(uint32_t frontEndObject) {
  return At<int32_t(TARVESK_THISCALL*)(void*)>(host_address::kWorldModeRoutine)(
      reinterpret_cast<void*>(static_cast<uintptr_t>(frontEndObject)));
}
void GetCareerCompletion(float* completion) {
  At<FloatOut>(host_address::kCareerCompletionRoutine)(completion);
}
void GetChallengeSeriesCompletion(float* completion) {
  At<FloatOut>(host_address::kChallengeSeriesCompletionRoutine)(completion);
}
void GetGameCompletion(float* completion) {
  At<FloatOut>(host_address::kGameCompletionRoutine)(completion);
}

}  // namespace tarvesk::host
