// The machine-level access beneath checked_reads.cpp: the process's memory, and the three
// routines whose raw answers it has to clean up before the composer sees them. The plug-in
// gets these from Windows and the game (readable_memory.windows.cpp, host.windows.cpp); the
// native tests and fuzzers give a simulated memory image instead, so the checks themselves
// are the same code everywhere.
#pragma once

#include <cstdint>

namespace tarvesk::host {

// How many of the `wanted` bytes from `address` on lie in committed, readable memory, counted
// up to the first byte that does not (no-access and guard pages are not readable). Costs a
// system call, so callers remember the answer.
uint32_t ReadableBytes(uint32_t address, uint32_t wanted);
// Copies `size` bytes from `address`: a global of the game's image, or bytes that
// ReadableBytes found readable.
void ReadMemory(uint32_t address, void* out, uint32_t size);

// The routines exactly as the game answers: the text routines may leave the buffer without a
// terminator, and of the world answer only the low byte means anything.
void CallEventNameRoutine(char* buffer, int32_t size, uint32_t raceHandle);
void CallPlayerNameRoutine(char* buffer, int32_t size);
uint32_t CallInWorldRoutine();

}  // namespace tarvesk::host
