// Everything Tarvesk knows about nfsc.exe (English v1.4): every routine it calls, every global
// it reads, where they are, how they are called and what their values mean. The executable is
// not relocatable, so the addresses are used exactly as they stand.
//
// This is the one list. The real calls (host.windows.cpp), the composer's declarations
// (host.h), the native tests' simulated host, the simulated game's routines, state and
// scenario variables, the scenario format's table of variables, the fuzzer's choice of values
// and the benchmark's replay are all written from it with X-macros: a consumer defines one
// macro per kind of entry and expands the list. Nothing outside this file spells an address.
//
// An entry is X(Kind, Name, variable, address, Type, argument, meaning):
//   Kind      how the game hands the value over, one of the kinds below;
//   Name      the value's name: the composer reads it through host::Get<Name> (routines)
//             or host::<Name> (globals, fields and InWorld);
//   variable  the same name in lowerCamelCase: the scenario variable, the simulated state;
//   address   of the routine or the global (of a field: its offset in the object);
//   Type      the value's type (the type the routine writes through its pointer);
//   argument  the constant the game's own callers pass (selector, buffer size), the car name's
//             offset from the car object, or the object a field or a call belongs to;
//   meaning   one line for the scenario format's documentation: units, ranges, what the
//             composer does with it.
//
// Kinds. Every routine is __cdecl unless called on an object (__thiscall); the caller presets
// the out-value (0, the race type and the race gate −1), and a routine may write nothing.
//   Out            void (Type* out)
//   OutWith        void (Type* out, int32_t argument)
//   OutByHandle    void (Type* out, uint32_t raceHandle)
//   OutByPhase     void (Type* out, int32_t argument, int32_t duelPhase)
//   TextByHandle   void (char* buffer, int32_t argument, uint32_t raceHandle): fills the buffer
//   Text           void (char* buffer, int32_t argument): fills the buffer
//   LowByte        uint32_t (): only the low byte (AL) of the answer means anything
//   ObjectCall     Type __thiscall (object): called on the object `argument` holds
//   PointerGlobal  a 32-bit global holding an object's address, or 0
//   NamePointer    a 32-bit global holding a car object's address, or 0; the car's name is the
//                  NUL-terminated text at that address + argument
//   Field          a Type field at offset `address` of the object `argument` points at
#pragma once

#include <cstdint>

#include "host/game_values.h"

#define TARVESK_GAME_VALUES(X)                                                                     \
  /* Race context. */                                                                              \
  X(OutWith, RaceHandle, raceHandle, 0x4A25C0, uint32_t, -1,                                       \
    "the current race's handle: opaque, handed back to the race routines (selector -1: the "       \
    "current race)")                                                                               \
  X(TextByHandle, EventName, eventName, 0x4A2F10, char, 128,                                       \
    "the event's track name in capitals as the game writes it, e.g. \"KEMPTON DOCKS\"; looked "    \
    "up in the track tables, then shown title-cased")                                              \
  X(OutByHandle, RaceType, raceType, 0x4A2050, int32_t, 0,                                         \
    "the race type (preset -1): 1 and above a race, by number below; 0 and less the world or "     \
    "the front end (0: a chase just escaped)")                                                     \
  X(OutByHandle, RaceGate, raceGate, 0x4B3090, int32_t, 0,                                         \
    "the race gate (preset -1): negative while the game has nothing to show for the race (the "    \
    "last presence stays); 0 or more lets the race presence through")                              \
  X(PointerGlobal, PlayerRaceStatus, playerRaceStatus, 0xA98284, uint32_t, 0,                      \
    "the address of the player's race status object, or 0; a value not above 0 as a signed "       \
    "number, or not readable, is no object")                                                       \
  X(Field, PlayerPlace, playerPlace, 0x4C, int32_t, playerRaceStatus,                              \
    "the player's place in the race, 1 for the lead: \"1st Place\"")                               \
  X(Field, PlayerLapsCompleted, playerLapsCompleted, 0x64, int32_t, playerRaceStatus,              \
    "laps the player has completed; the lap shown is this + 1, \"Final Lap\" at lapCount")         \
  /* Race readings. */                                                                             \
  X(OutByHandle, LapCount, lapCount, 0x4A1E60, int32_t, 0,                                         \
    "circuits and race wars: the race's laps; checkpoint races: the counter's second number "      \
    "minus 1")                                                                                     \
  X(OutWith, CheckpointCounter, checkpointCounter, 0x4CB070, int32_t, 0,                           \
    "checkpoint races: checkpoints reached, the counter's first number")                           \
  X(OutWith, DriftScore, driftScore, 0x4A6F20, int32_t, 0,                                         \
    "drift races: the score in points, shown grouped, a negative one as it stands")                \
  X(OutByHandle, DuelPhase, duelPhase, 0x4A2970, int32_t, 0,                                       \
    "canyon duel: nonzero while the player leads, 0 while following")                              \
  X(OutWith, RaceFinished, raceFinished, 0x4CF0F0, int32_t, 0,                                     \
    "nonzero once the race is finished: \"Race Finished!\"")                                       \
  /* Vehicle identity. */                                                                          \
  X(NamePointer, WorldCarName, worldCarName, 0xA8AD54, char, -104,                                 \
    "the name of the car driven in the world (Latin-1, as the game spells it)")                    \
  X(NamePointer, RaceCarName, raceCarName, 0xA8AD50, char, 120,                                    \
    "a race car's name, used when neither raceCarIsWorldCar nor raceCarIsModel")                   \
  X(OutByHandle, RaceCarIsWorldCar, raceCarIsWorldCar, 0x4A21D0, int32_t, 0,                       \
    "nonzero: the race is driven in the world car (worldCarName)")                                 \
  X(OutByHandle, RaceCarIsModel, raceCarIsModel, 0x4A2360, int32_t, 0,                             \
    "nonzero: the race car is named by its model (raceCarModel)")                                  \
  X(OutByHandle, RaceCarModel, raceCarModel, 0x4B72D0, int32_t, 0,                                 \
    "x of the car's model key, the distance of x from raceHandle (32-bit), in the model table")    \
  /* Pursuit. */                                                                                   \
  X(OutWith, PursuitPresent, pursuitPresent, 0x4B3180, int32_t, -1,                                \
    "in the world: nonzero while a police chase is on or has just ended")                          \
  X(Out, BustedFlag, bustedFlag, 0x4C9E20, int32_t, 0, "nonzero: the player is busted")            \
  X(Out, EscapeTimer, escapeTimer, 0x4C9A50, float, 0,                                             \
    "the escape clock in seconds, shown during the cooldown")                                      \
  X(Out, EscapeTimerReference, escapeTimerReference, 0x4C99E0, float, 0,                           \
    "seconds; more than 0.001 away from escapeTimer means the cooldown runs")                      \
  X(OutWith, HeatLevel, heatLevel, 0x4B6790, float, 0, "the chase's heat level, shown floored")    \
  /* Readouts. */                                                                                  \
  X(OutByPhase, DuelPoints, duelPoints, 0x4A6BE0, float, 0,                                        \
    "canyon duel: the points, shown rounded, below 0 as \"0 pts\"; asked with the duel phase")     \
  X(OutWith, DuelDistance, duelDistance, 0x4A6E00, float, 3,                                       \
    "canyon duel: the gap in meters or feet (units), shown rounded; below 0 once passed")          \
  X(OutWith, Speed, speed, 0x4CAC80, float, 0,                                                     \
    "speedtrap: the speed in KM/H or MPH (units), shown rounded")                                  \
  X(OutWith, Completion, completion, 0x4CA680, float, 0,                                           \
    "sprints: the completion in percent, 0 to 100, shown rounded")                                 \
  X(OutWith, TimeLeft, timeLeft, 0x4CA9B0, float, 0, "checkpoint races: the time left in seconds") \
  X(Out, Bounty, bounty, 0x4C9D20, float, 0, "chase: the bounty, shown floored and grouped")       \
  X(Out, CostToState, costToState, 0x4C9CA0, float, 0,                                             \
    "chase: the cost to the state, shown floored and grouped")                                     \
  X(Out, Units, units, 0x4A4550, int32_t, 0, "the measurement setting: 1 metric, else imperial")   \
  X(Out, CopsDisabled, copsDisabled, 0x4CA040, int32_t, 0, "chase: the number of cops disabled")   \
  /* World and front end. */                                                                       \
  X(Text, PlayerName, playerName, 0x4A0C10, char, 32,                                              \
    "the player's name; while it is \"Player\" the front end publishes nothing")                   \
  X(LowByte, InWorld, inWorld, 0x64BAF0, uint8_t, 0,                                               \
    "nonzero: driving in the world; 0: the front end")                                             \
  X(Out, Cash, cash, 0x4A0940, int32_t, 0, "the player's cash, shown as \"Cash: 1,250\"")          \
  X(PointerGlobal, FrontEndObject, frontEndObject, 0xBBAA8C, uint32_t, 0,                          \
    "the address of the front-end object, or 0: then the front end publishes nothing; a value "    \
    "not above 0 as a signed number, or not readable, is no object")                               \
  X(ObjectCall, WorldMode, worldMode, 0x83F110, int32_t, frontEndObject,                           \
    "the front-end mode, by number below")                                                         \
  X(Out, CareerCompletion, careerCompletion, 0x4CD1D0, float, 0,                                   \
    "safehouse: the career completion as a fraction, 0.5 shows 50%")                               \
  X(Out, ChallengeSeriesCompletion, challengeSeriesCompletion, 0x4AA730, float, 0,                 \
    "main menu: the challenge series completion in percent, 0 to 100")                             \
  X(Out, GameCompletion, gameCompletion, 0x4CD2B0, float, 0,                                       \
    "main menu: the game completion as a fraction, 0.5 shows 50%")

// The four routines Tarvesk hooks, in the order of their HostHookTable entries:
// X(Name, address, meaning). The handler of each takes exactly what the routine takes; the
// composer reaches the routine's own code through host::Call<Name>Routine.
#define TARVESK_HOOKED_ROUTINES(X)                                                      \
  X(LocationName, 0x617C00,                                                             \
    "const char* __thiscall (): the name of the player's location, kept title-cased")   \
  X(Tick, 0x6B7930,                                                                     \
    "int32_t __cdecl (float): the game's per-tick routine; the presence runs after it") \
  X(HoldClear, 0x5C3160, "int32_t __thiscall (int32_t): lowers the hold flag")          \
  X(HoldSet, 0x5CF130,                                                                  \
    "int32_t __thiscall (int32_t): raises the hold flag: the world then keeps the last texts")

namespace tarvesk::host_address {

// The supported executable is recognised by this AddressOfEntryPoint alone.
inline constexpr uint32_t kSupportedEntryPoint = 0x47E926;
// Where nfsc.exe keeps its code and data: every address below lies in this range.
inline constexpr uint32_t kGameImageBegin = 0x4A0000;
inline constexpr uint32_t kGameImageEnd = 0xBC0000;

#define TARVESK_HOOKED_ADDRESS(Name, address, meaning) \
  inline constexpr uint32_t k##Name##Routine = address;
TARVESK_HOOKED_ROUTINES(TARVESK_HOOKED_ADDRESS)
#undef TARVESK_HOOKED_ADDRESS

// k<Name>Routine, k<Name>Global or k<Name>Offset, and the argument where the kind has one.
#define TARVESK_ADDRESS_Out(Name, address, argument) \
  inline constexpr uint32_t k##Name##Routine = address;
#define TARVESK_ADDRESS_OutWith(Name, address, argument)                                    \
  TARVESK_ADDRESS_Out(Name, address, argument) inline constexpr int32_t k##Name##Argument = \
      argument;
#define TARVESK_ADDRESS_OutByHandle TARVESK_ADDRESS_Out
#define TARVESK_ADDRESS_OutByPhase TARVESK_ADDRESS_OutWith
#define TARVESK_ADDRESS_TextByHandle TARVESK_ADDRESS_OutWith
#define TARVESK_ADDRESS_Text TARVESK_ADDRESS_OutWith
#define TARVESK_ADDRESS_LowByte TARVESK_ADDRESS_OutByHandle
#define TARVESK_ADDRESS_ObjectCall TARVESK_ADDRESS_OutByHandle
#define TARVESK_ADDRESS_PointerGlobal(Name, address, argument) \
  inline constexpr uint32_t k##Name##Global = address;
#define TARVESK_ADDRESS_NamePointer(Name, address, argument) \
  TARVESK_ADDRESS_PointerGlobal(Name, address,               \
                                argument) inline constexpr int32_t k##Name##Offset = argument;
#define TARVESK_ADDRESS_Field(Name, address, argument) \
  inline constexpr uint32_t k##Name##Offset = address;
#define TARVESK_ADDRESS(Kind, Name, variable, address, Type, argument, meaning) \
  TARVESK_ADDRESS_##Kind(Name, address, argument)
TARVESK_GAME_VALUES(TARVESK_ADDRESS)
#undef TARVESK_ADDRESS
#undef TARVESK_ADDRESS_Out
#undef TARVESK_ADDRESS_OutWith
#undef TARVESK_ADDRESS_OutByHandle
#undef TARVESK_ADDRESS_OutByPhase
#undef TARVESK_ADDRESS_TextByHandle
#undef TARVESK_ADDRESS_Text
#undef TARVESK_ADDRESS_LowByte
#undef TARVESK_ADDRESS_ObjectCall
#undef TARVESK_ADDRESS_PointerGlobal
#undef TARVESK_ADDRESS_NamePointer
#undef TARVESK_ADDRESS_Field

}  // namespace tarvesk::host_address

// The composer's function for each entry: host::Get<Name> for a routine, host::<Name> for a
// global, a field or the low-byte answer, taking exactly what the game's routine takes, in the
// game's order. host.h declares them so: expand TARVESK_GAME_VALUES with it in a namespace.
#define TARVESK_DECLARE_Out(Name, Type) void Get##Name(Type* value);
#define TARVESK_DECLARE_OutWith(Name, Type) void Get##Name(Type* value, int32_t argument);
#define TARVESK_DECLARE_OutByHandle(Name, Type) void Get##Name(Type* value, uint32_t raceHandle);
#define TARVESK_DECLARE_OutByPhase(Name, Type) \
  void Get##Name(Type* value, int32_t argument, int32_t duelPhase);
#define TARVESK_DECLARE_TextByHandle(Name, Type) \
  void Get##Name(char* buffer, int32_t size, uint32_t raceHandle);
#define TARVESK_DECLARE_Text(Name, Type) void Get##Name(char* buffer, int32_t size);
#define TARVESK_DECLARE_LowByte(Name, Type) bool Name();
#define TARVESK_DECLARE_ObjectCall(Name, Type) Type Get##Name(uint32_t object);
#define TARVESK_DECLARE_PointerGlobal(Name, Type) uint32_t Name();
#define TARVESK_DECLARE_NamePointer(Name, Type) const char* Name();
#define TARVESK_DECLARE_Field(Name, Type) Type Name(uint32_t object);
#define TARVESK_DECLARE_GAME_VALUE(Kind, Name, variable, address, Type, argument, meaning) \
  TARVESK_DECLARE_##Kind(Name, Type)
