// The real calls into nfsc.exe. This file alone turns addresses into callable code, each
// routine of TARVESK_GAME_VALUES with the convention its kind says: __cdecl, or __thiscall
// for a routine called on an object. The globals and the routines whose answers need
// cleaning up are read by checked_reads.cpp.
#include "host/host.h"

#include "host/game_access.h"
#include "host/hook_table.h"

namespace tarvesk {

// Makes the calls into the game, each by casting an address to a function type and calling it
// under a floating-point guard. The four hooked routines go through this table, filled from the
// same list as the HostHookEntry enum so that each index matches its routine; the others go
// straight to their fixed address. The macros further down turn the shared value list into one
// wrapper per callable routine.
void* HostHookTable[kHostHookEntries] = {
#define TARVESK_HOOK_ADDRESS(Name, address, meaning) \
  reinterpret_cast<void*>(host_address::k##Name##Routine),
    TARVESK_HOOKED_ROUTINES(TARVESK_HOOK_ADDRESS)
#undef TARVESK_HOOK_ADDRESS
};

}  // namespace tarvesk

namespace tarvesk::host {
namespace {

// The game's routines run in whatever floating-point state their caller is in, which is the
// game's own: no call into the game is made while the plug-in's is held (floating_point.h).
template <typename Function>
Function At(uint32_t address) {
  return reinterpret_cast<Function>(static_cast<uintptr_t>(address));
}

template <typename Function>
Function Entry(HostHookEntry entry) {
  return reinterpret_cast<Function>(HostHookTable[entry]);
}

}  // namespace

// A handler must come through here: once the hook is in, calling 0x6B7930 directly would enter the
// handler again and recurse.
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

// The wrapper writes nothing itself, so a silent routine leaves the caller's preset: ReadRace's
// gate stays -1 and the race is skipped.
#define TARVESK_CALL_Out(Name, Type)                                        \
  void Get##Name(Type* value) {                                             \
    At<void(TARVESK_CDECL*)(Type*)>(host_address::k##Name##Routine)(value); \
  }
#define TARVESK_CALL_OutWith(Name, Type)                                                       \
  void Get##Name(Type* value, int32_t argument) {                                              \
    At<void(TARVESK_CDECL*)(Type*, int32_t)>(host_address::k##Name##Routine)(value, argument); \
  }
#define TARVESK_CALL_OutByHandle(Name, Type)                                                      \
  void Get##Name(Type* value, uint32_t raceHandle) {                                              \
    At<void(TARVESK_CDECL*)(Type*, uint32_t)>(host_address::k##Name##Routine)(value, raceHandle); \
  }
#define TARVESK_CALL_OutByPhase(Name, Type)                                            \
  void Get##Name(Type* value, int32_t argument, int32_t duelPhase) {                   \
    At<void(TARVESK_CDECL*)(Type*, int32_t, int32_t)>(host_address::k##Name##Routine)( \
        value, argument, duelPhase);                                                   \
  }
#define TARVESK_CALL_TextByHandle(Name, Type)                                           \
  void Call##Name##Routine(char* buffer, int32_t size, uint32_t raceHandle) {           \
    At<void(TARVESK_CDECL*)(char*, int32_t, uint32_t)>(host_address::k##Name##Routine)( \
        buffer, size, raceHandle);                                                      \
  }
#define TARVESK_CALL_Text(Name, Type)                                                       \
  void Call##Name##Routine(char* buffer, int32_t size) {                                    \
    At<void(TARVESK_CDECL*)(char*, int32_t)>(host_address::k##Name##Routine)(buffer, size); \
  }
// Returns the full 32 bits although only the low byte counts: 0x12345600 means false, so the
// consumer must drop the upper bits.
#define TARVESK_CALL_LowByte(Name, Type)                                     \
  uint32_t Call##Name##Routine() {                                           \
    return At<uint32_t(TARVESK_CDECL*)()>(host_address::k##Name##Routine)(); \
  }
// The object is not checked for 0 here; ReadFrontEnd returns before asking for the world mode when
// it has none.
#define TARVESK_CALL_ObjectCall(Name, Type)                                    \
  Type Get##Name(uint32_t object) {                                            \
    return At<Type(TARVESK_THISCALL*)(void*)>(host_address::k##Name##Routine)( \
        reinterpret_cast<void*>(static_cast<uintptr_t>(object)));              \
  }
// These three kinds have nothing to call, but need empty expansions so the shared list still
// compiles.
#define TARVESK_CALL_PointerGlobal(Name, Type)
#define TARVESK_CALL_NamePointer(Name, Type)
#define TARVESK_CALL_Field(Name, Type)
// Kind picks the macro: an Out entry named Bounty with type float becomes GetBounty(float*),
// calling kBountyRoutine.
#define TARVESK_CALL(Kind, Name, variable, address, Type, argument, meaning) \
  TARVESK_CALL_##Kind(Name, Type)
TARVESK_GAME_VALUES(TARVESK_CALL)

}  // namespace tarvesk::host
