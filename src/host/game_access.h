// The machine-level access beneath checked_reads.cpp: the process's memory, and the three
// routines whose raw answers it has to clean up before the composer sees them. The plug-in
// gets these from Windows and the game (readable_memory.windows.cpp, host.windows.cpp); the
// native tests and fuzzers give a simulated memory image instead, so the checks themselves
// are the same code everywhere.
#pragma once

#include <cstdint>

#include "host/game_interface.h"

namespace tarvesk::host {

// How many of the `wanted` bytes from `address` on lie in committed, readable memory, counted
// up to the first byte that does not (no-access and guard pages are not readable). Costs a
// system call, so callers remember the answer.
uint32_t ReadableBytes(uint32_t address, uint32_t wanted);
// Copies `size` bytes from `address`: a global of the game's image, or bytes that
// ReadableBytes found readable.
void ReadMemory(uint32_t address, void* out, uint32_t size);
// The address, in the game's 32-bit address space, of a pointer a game routine returned.
uint32_t AddressOf(const void* pointer);

// The routines exactly as the game answers, for the entries of TARVESK_GAME_VALUES whose
// answers checked_reads.cpp cleans up: the text routines may leave the buffer without a
// terminator, and of the world answer only the low byte means anything.
#define TARVESK_RAW_TextByHandle(Name) \
  void Call##Name##Routine(char* buffer, int32_t size, uint32_t raceHandle);
#define TARVESK_RAW_Text(Name) void Call##Name##Routine(char* buffer, int32_t size);
#define TARVESK_RAW_LowByte(Name) uint32_t Call##Name##Routine();
#define TARVESK_RAW_Out(Name)
#define TARVESK_RAW_OutWith(Name)
#define TARVESK_RAW_OutByHandle(Name)
#define TARVESK_RAW_OutByPhase(Name)
#define TARVESK_RAW_ObjectCall(Name)
#define TARVESK_RAW_PointerGlobal(Name)
#define TARVESK_RAW_NamePointer(Name)
#define TARVESK_RAW_Field(Name)
#define TARVESK_RAW(Kind, Name, variable, address, Type, argument, meaning) TARVESK_RAW_##Kind(Name)
TARVESK_GAME_VALUES(TARVESK_RAW)
#undef TARVESK_RAW
#undef TARVESK_RAW_TextByHandle
#undef TARVESK_RAW_Text
#undef TARVESK_RAW_LowByte
#undef TARVESK_RAW_Out
#undef TARVESK_RAW_OutWith
#undef TARVESK_RAW_OutByHandle
#undef TARVESK_RAW_OutByPhase
#undef TARVESK_RAW_ObjectCall
#undef TARVESK_RAW_PointerGlobal
#undef TARVESK_RAW_NamePointer
#undef TARVESK_RAW_Field

}  // namespace tarvesk::host
