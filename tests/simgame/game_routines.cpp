// The game's routines as the plug-in sees them: each writes the scenario's value through the
// pointer it is given, or writes nothing when the scenario left the value unset, and checks
// that it was called the way the game's own callers call it (constant arguments, the race
// handle of this tick, the object in ECX). A wrong call convention in the plug-in shows up as
// a wrong argument here, reported as a failure, instead of as a silently wrong text.
#include "game_routines.h"

#include <string.h>
#include <windows.h>

#include "floating_point.h"
#include "game_image.h"
#include "game_state.h"
#include "host/game_interface.h"
#include "sim_log.h"

#define SIM_CDECL __attribute__((cdecl))
#define SIM_THISCALL __attribute__((thiscall))

namespace simgame {

namespace address = tarvesk::host_address;

namespace {

GameState game;
// Per thread: another thread of the game may call a hooked routine while the main one does.
thread_local HookedRoutineRecord records[kHookedRoutines];
thread_local uint32_t lastCallPrologueRuns = 0;

const char* locationAnswer = nullptr;

// Objects the game's globals point at: for each pointer global an object of its own, for each
// car name a car object with the name at the entry's offset from the object's address.
constexpr uint32_t kObjectSize = 0x100;
constexpr uint32_t kNameAt = 128;  // within the storage, so either side of it is the object's
#define SIM_OBJECT_PointerGlobal(variable) alignas(16) uint8_t variable##Object[kObjectSize];
#define SIM_OBJECT_NamePointer(variable) \
  alignas(16) char variable##Object[kNameAt + kTextCapacity + kNameAt];
#define SIM_OBJECT_Out(variable)
#define SIM_OBJECT_OutWith(variable)
#define SIM_OBJECT_OutByHandle(variable)
#define SIM_OBJECT_OutByPhase(variable)
#define SIM_OBJECT_TextByHandle(variable)
#define SIM_OBJECT_Text(variable)
#define SIM_OBJECT_LowByte(variable)
#define SIM_OBJECT_ObjectCall(variable)
#define SIM_OBJECT_Field(variable)
#define SIM_OBJECT(Kind, Name, variable, address, Type, argument, meaning) \
  SIM_OBJECT_##Kind(variable)
TARVESK_GAME_VALUES(SIM_OBJECT)

uint32_t AddressOf(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

// Memory the plug-in must not read, for pointer globals that lead there: six pages of which
// the second and the sixth are reserved only (unmapped) and the fourth a guard page. A name
// that runs into one ends right before it: the world car's before the second, the race car's
// before the fourth, the location routine's before the sixth.
struct UnreadablePages {
  uint8_t* base = nullptr;
  uint8_t* unmapped() const { return base + 0x1000; }
  uint8_t* guard() const { return base + 0x3000; }
  uint8_t* locationEnd() const { return base + 0x5000; }
};
UnreadablePages unreadable;

bool ReserveUnreadablePages() {
  uint8_t* base = static_cast<uint8_t*>(VirtualAlloc(nullptr, 0x6000, MEM_RESERVE, PAGE_NOACCESS));
  DWORD old = 0;
  if (base == nullptr || VirtualAlloc(base, 0x1000, MEM_COMMIT, PAGE_READWRITE) == nullptr ||
      VirtualAlloc(base + 0x2000, 0x3000, MEM_COMMIT, PAGE_READWRITE) == nullptr ||
      !VirtualProtect(base + 0x3000, 0x1000, PAGE_READWRITE | PAGE_GUARD, &old)) {
    return false;
  }
  unreadable.base = base;
  return true;
}

uint32_t ValueOf(const PointerGlobal& global, const void* object) {
  if (global.valid) return AddressOf(object);
  if (global.page == Unreadable::kUnmapped) return AddressOf(unreadable.unmapped());
  if (global.page == Unreadable::kGuard) return AddressOf(unreadable.guard());
  return global.raw;
}

// A car-name global: 0 without a name; else the car object's address, the usual object
// holding the name at the entry's offset unless the scenario moved it.
uint32_t CarGlobal(const OptionalText& name, char* storage, int32_t offset) {
  if (!name.set) return 0;
  const bool world = &name == &game.worldCarName;
  const PointerGlobal& object = world ? game.worldCarObject : game.raceCarObject;
  const int32_t unterminated = world ? game.worldCarNameUnterminated : game.raceCarNameUnterminated;
  uint8_t* const pageEnd = world ? unreadable.unmapped() : unreadable.guard();
  if (unterminated != 0) {
    const size_t length = strlen(name.text);
    memcpy(pageEnd - length, name.text, length);
    return AddressOf(pageEnd - length) - static_cast<uint32_t>(offset);
  }
  memcpy(storage + kNameAt, name.text, kTextCapacity);
  const bool usual = !object.valid && object.raw == 0 && object.page == Unreadable::kNone;
  return usual || object.valid ? AddressOf(storage + kNameAt) - static_cast<uint32_t>(offset)
                               : ValueOf(object, storage);
}

uint32_t CurrentRaceHandle() {
  return game.raceHandle.set ? static_cast<uint32_t>(game.raceHandle.value) : 0;
}

bool CheckPointer(uint32_t routine, const void* pointer) {
  CheckFloatingPointInside(routine);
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

void Write(uint32_t routine, int32_t* out, const OptionalInt& value) {
  if (CheckPointer(routine, out) && value.set) *out = value.value;
}

void Write(uint32_t routine, uint32_t* out, const OptionalInt& value) {
  if (CheckPointer(routine, out) && value.set) *out = static_cast<uint32_t>(value.value);
}

void Write(uint32_t routine, float* out, const OptionalFloat& value) {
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

// The routines of TARVESK_GAME_VALUES: cdecl as MSVC built them, thiscall when called on an
// object. Each checks the arguments the game's own callers pass.
#define SIM_ROUTINE_Out(Name, variable, Type, argument) \
  SIM_CDECL void Name##Routine(Type* out) { Write(address::k##Name##Routine, out, game.variable); }
#define SIM_ROUTINE_OutWith(Name, variable, Type, argument)            \
  SIM_CDECL void Name##Routine(Type* out, int32_t selector) {          \
    CheckConstant(address::k##Name##Routine, "the selector", selector, \
                  address::k##Name##Argument);                         \
    Write(address::k##Name##Routine, out, game.variable);              \
  }
#define SIM_ROUTINE_OutByHandle(Name, variable, Type, argument) \
  SIM_CDECL void Name##Routine(Type* out, uint32_t handle) {    \
    CheckHandle(address::k##Name##Routine, handle);             \
    Write(address::k##Name##Routine, out, game.variable);       \
  }
// Asked with the duel phase the game holds.
#define SIM_ROUTINE_OutByPhase(Name, variable, Type, argument)                  \
  SIM_CDECL void Name##Routine(Type* out, int32_t selector, int32_t phase) {    \
    CheckConstant(address::k##Name##Routine, "the selector", selector,          \
                  address::k##Name##Argument);                                  \
    const int32_t currentPhase = game.duelPhase.set ? game.duelPhase.value : 0; \
    CheckConstant(address::k##Name##Routine, "the phase", phase, currentPhase); \
    Write(address::k##Name##Routine, out, game.variable);                       \
  }
#define SIM_ROUTINE_TextByHandle(Name, variable, Type, argument)                                   \
  SIM_CDECL void Name##Routine(char* buffer, int32_t size, uint32_t handle) {                      \
    CheckConstant(address::k##Name##Routine, "the buffer size", size, address::k##Name##Argument); \
    CheckHandle(address::k##Name##Routine, handle);                                                \
    WriteText(address::k##Name##Routine, buffer, size, game.variable);                             \
  }
#define SIM_ROUTINE_Text(Name, variable, Type, argument)                                           \
  SIM_CDECL void Name##Routine(char* buffer, int32_t size) {                                       \
    CheckConstant(address::k##Name##Routine, "the buffer size", size, address::k##Name##Argument); \
    WriteText(address::k##Name##Routine, buffer, size, game.variable);                             \
  }
// Only AL carries the answer; the bits above it are whatever the routine left in EAX, never
// all zero, so that reading the whole register gives a wrong answer.
#define SIM_ROUTINE_LowByte(Name, variable, Type, argument) \
  SIM_CDECL uint32_t Name##Routine() {                      \
    CheckFloatingPointInside(address::k##Name##Routine);    \
    static uint32_t calls = 0;                              \
    const uint32_t garbage = 0xC0FFEEu ^ (++calls & 0xFFu); \
    return (garbage << 8) | game.variable;                  \
  }
#define SIM_ROUTINE_ObjectCall(Name, variable, Type, argument)                      \
  SIM_THISCALL Type Name##Routine(void* object) {                                   \
    CheckFloatingPointInside(address::k##Name##Routine);                            \
    const uint32_t expected = ValueOf(game.argument, argument##Object);             \
    if (AddressOf(object) != expected) {                                            \
      Fail("0x%06X was called on object 0x%08X, the front-end global holds 0x%08X", \
           address::k##Name##Routine, AddressOf(object), expected);                 \
    } else {                                                                        \
      /* Like the game's own routine, it reads its object: a junk `this` faults. */ \
      (void)*static_cast<const volatile uint32_t*>(object);                         \
    }                                                                               \
    return game.variable;                                                           \
  }
#define SIM_ROUTINE_PointerGlobal(Name, variable, Type, argument)
#define SIM_ROUTINE_NamePointer(Name, variable, Type, argument)
#define SIM_ROUTINE_Field(Name, variable, Type, argument)
#define SIM_ROUTINE(Kind, Name, variable, address, Type, argument, meaning) \
  SIM_ROUTINE_##Kind(Name, variable, Type, argument)
TARVESK_GAME_VALUES(SIM_ROUTINE)

// The hooked routines. Each records what reached it; the return address tells whether the
// game's call went through the plug-in's handler (and its trampoline) or came straight here.

SIM_CDECL int32_t TickRoutine(float value) {
  CheckFloatingPointInside(address::kTickRoutine);
  HookedRoutineRecord& record = records[kTick];
  ++record.calls;
  memcpy(&record.argument, &value, sizeof value);
  record.object = 0;
  record.result = static_cast<uint32_t>(game.tickResult);
  record.returnAddress = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  return game.tickResult;
}

SIM_THISCALL const char* LocationNameRoutine(void* object) {
  CheckFloatingPointInside(address::kLocationNameRoutine);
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
  CheckFloatingPointInside(address::kHoldClearRoutine);
  HookedRoutineRecord& record = records[kHoldClear];
  ++record.calls;
  record.object = AddressOf(object);
  record.argument = static_cast<uint32_t>(argument);
  record.result = static_cast<uint32_t>(game.holdClearResult);
  record.returnAddress = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  return game.holdClearResult;
}

SIM_THISCALL int32_t HoldSetRoutine(void* object, int32_t argument) {
  CheckFloatingPointInside(address::kHoldSetRoutine);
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
#define SIM_HOOKED_ADDRESS(Name, at, meaning) address::k##Name##Routine,
  static const uint32_t kAddresses[kHookedRoutines] = {TARVESK_HOOKED_ROUTINES(SIM_HOOKED_ADDRESS)};
  return kAddresses[routine];
}

HookedRoutineRecord& RecordOf(HookedRoutine routine) { return records[routine]; }

void ResetRecords() {
  memset(records, 0, sizeof records);
  lastCallPrologueRuns = CallPrologueHelperRuns();
}

void SetLocationAnswer(const char* name) { locationAnswer = name; }
const char* LocationAnswer() { return locationAnswer; }
const char* UnmappedLocation() { return reinterpret_cast<const char*>(unreadable.unmapped()); }
const char* UnterminatedLocation(const char* text, size_t length) {
  uint8_t* const start = unreadable.locationEnd() - length;
  memcpy(start, text, length);
  return reinterpret_cast<const char*>(start);
}

bool PlaceGameRoutines(int unhookable) {
  if (!ReserveUnreadablePages()) return false;
#define SIM_PLACE_Out(Name) {address::k##Name##Routine, Code(Name##Routine)},
#define SIM_PLACE_OutWith SIM_PLACE_Out
#define SIM_PLACE_OutByHandle SIM_PLACE_Out
#define SIM_PLACE_OutByPhase SIM_PLACE_Out
#define SIM_PLACE_TextByHandle SIM_PLACE_Out
#define SIM_PLACE_Text SIM_PLACE_Out
#define SIM_PLACE_LowByte SIM_PLACE_Out
#define SIM_PLACE_ObjectCall SIM_PLACE_Out
#define SIM_PLACE_PointerGlobal(Name)
#define SIM_PLACE_NamePointer(Name)
#define SIM_PLACE_Field(Name)
#define SIM_PLACE(Kind, Name, variable, address, Type, argument, meaning) SIM_PLACE_##Kind(Name)
  const Placement plain[] = {TARVESK_GAME_VALUES(SIM_PLACE)};
  for (const Placement& routine : plain) PlaceJump(routine.address, routine.code);

  PlaceSehFramePrologue(address::kTickRoutine, Code(TickRoutine), unhookable == kTick);
  PlaceCallPrologue(address::kLocationNameRoutine, Code(LocationNameRoutine),
                    unhookable == kLocationName);
  PlaceFramePointerPrologue(address::kHoldClearRoutine, Code(HoldClearRoutine),
                            unhookable == kHoldClear);
  PlaceRegisterSavePrologue(address::kHoldSetRoutine, Code(HoldSetRoutine), unhookable == kHoldSet);

  UpdateGlobals();
  ResetRecords();
  return true;
}

void UpdateGlobals() {
#define SIM_GLOBAL_PointerGlobal(Name, variable, argument) \
  WriteWord(address::k##Name##Global, ValueOf(game.variable, variable##Object));
#define SIM_GLOBAL_Field(Name, variable, argument) \
  memcpy(argument##Object + address::k##Name##Offset, &game.variable, sizeof game.variable);
#define SIM_GLOBAL_NamePointer(Name, variable, argument) \
  WriteWord(address::k##Name##Global, CarGlobal(game.variable, variable##Object, argument));
#define SIM_GLOBAL_Out(Name, variable, argument)
#define SIM_GLOBAL_OutWith SIM_GLOBAL_Out
#define SIM_GLOBAL_OutByHandle SIM_GLOBAL_Out
#define SIM_GLOBAL_OutByPhase SIM_GLOBAL_Out
#define SIM_GLOBAL_TextByHandle SIM_GLOBAL_Out
#define SIM_GLOBAL_Text SIM_GLOBAL_Out
#define SIM_GLOBAL_LowByte SIM_GLOBAL_Out
#define SIM_GLOBAL_ObjectCall SIM_GLOBAL_Out
#define SIM_GLOBAL(Kind, Name, variable, address, Type, argument, meaning) \
  SIM_GLOBAL_##Kind(Name, variable, argument)
  TARVESK_GAME_VALUES(SIM_GLOBAL)
}

}  // namespace simgame
