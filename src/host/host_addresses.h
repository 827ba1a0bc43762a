// Every absolute address of nfsc.exe (English v1.4) that Tarvesk touches. The executable is
// not relocatable, so these are used exactly as they stand. Nothing outside src/host and the
// simulated game may use them: the composer reaches the game through host.h by name.
#pragma once

#include <cstdint>

namespace tarvesk::host_address {

// The supported executable is recognised by this AddressOfEntryPoint alone.
inline constexpr uint32_t kSupportedEntryPoint = 0x47E926;

// The four routines Tarvesk hooks.
inline constexpr uint32_t kLocationNameRoutine = 0x617C00;  // thiscall, () -> const char*
inline constexpr uint32_t kTickRoutine = 0x6B7930;          // cdecl, (float) -> int32
inline constexpr uint32_t kHoldClearRoutine = 0x5C3160;     // thiscall, (int32) -> int32
inline constexpr uint32_t kHoldSetRoutine = 0x5CF130;       // thiscall, (int32) -> int32

// Race context.
inline constexpr uint32_t kRaceHandleRoutine = 0x4A25C0;  // (uint32* handle, int32 -1)
inline constexpr uint32_t kEventNameRoutine = 0x4A2F10;   // (char* buffer, int32 size, handle)
inline constexpr uint32_t kRaceTypeRoutine = 0x4A2050;    // (int32* type, handle)
inline constexpr uint32_t kRaceGateRoutine = 0x4B3090;    // (int32* gate, handle)
inline constexpr uint32_t kPlayerRaceStatusGlobal = 0xA98284;
inline constexpr uint32_t kPlayerPlaceOffset = 0x4C;
inline constexpr uint32_t kPlayerLapsCompletedOffset = 0x64;

// Race readings.
inline constexpr uint32_t kLapCountRoutine = 0x4A1E60;            // (int32*, handle)
inline constexpr uint32_t kCheckpointCounterRoutine = 0x4CB070;   // (int32*, int32 0)
inline constexpr uint32_t kDriftScoreRoutine = 0x4A6F20;          // (int32*, int32 0)
inline constexpr uint32_t kDuelPhaseRoutine = 0x4A2970;           // (int32*, handle)
inline constexpr uint32_t kRaceFinishedRoutine = 0x4CF0F0;        // (int32*, int32 0)

// Vehicle identity.
inline constexpr uint32_t kWorldCarGlobal = 0xA8AD54;  // name starts 104 bytes before
inline constexpr uint32_t kWorldCarNameBack = 104;
inline constexpr uint32_t kRaceCarGlobal = 0xA8AD50;  // name starts 120 bytes after
inline constexpr uint32_t kRaceCarNameAhead = 120;
inline constexpr uint32_t kRaceCarIsWorldCarRoutine = 0x4A21D0;  // (int32*, handle)
inline constexpr uint32_t kRaceCarIsModelRoutine = 0x4A2360;     // (int32*, handle)
inline constexpr uint32_t kRaceCarModelRoutine = 0x4B72D0;       // (int32*, handle)

// Pursuit.
inline constexpr uint32_t kPursuitPresentRoutine = 0x4B3180;        // (int32*, int32 -1)
inline constexpr uint32_t kBustedFlagRoutine = 0x4C9E20;            // (int32*)
inline constexpr uint32_t kEscapeTimerRoutine = 0x4C9A50;           // (float*)
inline constexpr uint32_t kEscapeTimerReferenceRoutine = 0x4C99E0;  // (float*)
inline constexpr uint32_t kHeatLevelRoutine = 0x4B6790;             // (float*, int32 0)

// Readouts.
inline constexpr uint32_t kDuelPointsRoutine = 0x4A6BE0;    // (float*, int32 0, int32 phase)
inline constexpr uint32_t kDuelDistanceRoutine = 0x4A6E00;  // (float*, int32 3)
inline constexpr uint32_t kUnitsRoutine = 0x4A4550;         // (int32*)
inline constexpr uint32_t kSpeedRoutine = 0x4CAC80;         // (float*, int32 0)
inline constexpr uint32_t kCompletionRoutine = 0x4CA680;    // (float*, int32 0)
inline constexpr uint32_t kTimeLeftRoutine = 0x4CA9B0;      // (float*, int32 0)
inline constexpr uint32_t kBountyRoutine = 0x4C9D20;        // (float*)
inline constexpr uint32_t kCopsDisabledRoutine = 0x4CA040;  // (int32*)
inline constexpr uint32_t kCostToStateRoutine = 0x4C9CA0;   // (float*)

// World and front end.
inline constexpr uint32_t kPlayerNameRoutine = 0x4A0C10;  // (char* buffer, int32 32)
inline constexpr uint32_t kInWorldRoutine = 0x64BAF0;     // () -> only AL is meaningful
inline constexpr uint32_t kCashRoutine = 0x4A0940;        // (int32*)
inline constexpr uint32_t kFrontEndGlobal = 0xBBAA8C;
inline constexpr uint32_t kWorldModeRoutine = 0x83F110;                 // thiscall, () -> int32
inline constexpr uint32_t kCareerCompletionRoutine = 0x4CD1D0;          // (float*)
inline constexpr uint32_t kChallengeSeriesCompletionRoutine = 0x4AA730; // (float*)
inline constexpr uint32_t kGameCompletionRoutine = 0x4CD2B0;            // (float*)

}  // namespace tarvesk::host_address
