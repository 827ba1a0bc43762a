// The game as the composer sees it: one function per host routine or global. The composer
// never casts an address: host.windows.cpp performs the real calls, and the tests link a
// simulated host instead. What the game hands over is untrusted: checked_reads.cpp (shared by
// the plug-in and the tests) reads globals and objects only where memory is readable, and
// terminates every text.
#pragma once

#include <cstdint>

#include "host/game_interface.h"
#include "host/host_conventions.h"

namespace tarvesk::host {

// The hooked routines' own code, reached through HostHookTable (after installation, the
// trampolines). Handlers call these first and return their result unchanged.
int32_t CallTickRoutine(float value);
const char* CallLocationNameRoutine(void* object);
int32_t CallHoldClearRoutine(void* object, int32_t argument);
int32_t CallHoldSetRoutine(void* object, int32_t argument);

// One function per entry of TARVESK_GAME_VALUES (game_interface.h), which says what each
// value means. A routine's function takes exactly what the game's routine takes, in the
// game's order; the out-value must be preset, since a routine may write nothing.
//
// The globals, the fields and the text routines are read by checked_reads.cpp, so that no value
// the game holds can make us fault or read past a buffer: a pointer global gives its address
// only when it is a usable object (above 0 as a signed number, and readable), else 0; a car
// name is a terminated copy (at most 127 bytes, valid until the next call of the same
// function), or null when the global does not lead to a readable name; a text routine's buffer
// is terminated by us at buffer[size - 1], since the game's copy may fill all size bytes.
#define TARVESK_HOST_Out(Name, Type) void Get##Name(Type* value);
#define TARVESK_HOST_OutWith(Name, Type) void Get##Name(Type* value, int32_t argument);
#define TARVESK_HOST_OutByHandle(Name, Type) void Get##Name(Type* value, uint32_t raceHandle);
#define TARVESK_HOST_OutByPhase(Name, Type) \
  void Get##Name(Type* value, int32_t argument, int32_t duelPhase);
#define TARVESK_HOST_TextByHandle(Name, Type) \
  void Get##Name(char* buffer, int32_t size, uint32_t raceHandle);
#define TARVESK_HOST_Text(Name, Type) void Get##Name(char* buffer, int32_t size);
#define TARVESK_HOST_LowByte(Name, Type) bool Name();
#define TARVESK_HOST_ObjectCall(Name, Type) Type Get##Name(uint32_t object);
#define TARVESK_HOST_PointerGlobal(Name, Type) uint32_t Name();
#define TARVESK_HOST_NamePointer(Name, Type) const char* Name();
#define TARVESK_HOST_Field(Name, Type) Type Name(uint32_t object);
#define TARVESK_HOST(Kind, Name, variable, address, Type, argument, meaning) \
  TARVESK_HOST_##Kind(Name, Type)
TARVESK_GAME_VALUES(TARVESK_HOST)
#undef TARVESK_HOST
#undef TARVESK_HOST_Out
#undef TARVESK_HOST_OutWith
#undef TARVESK_HOST_OutByHandle
#undef TARVESK_HOST_OutByPhase
#undef TARVESK_HOST_TextByHandle
#undef TARVESK_HOST_Text
#undef TARVESK_HOST_LowByte
#undef TARVESK_HOST_ObjectCall
#undef TARVESK_HOST_PointerGlobal
#undef TARVESK_HOST_NamePointer
#undef TARVESK_HOST_Field

}  // namespace tarvesk::host
