// The simulated game's own executable image: the range where nfsc.exe keeps its code and data
// (host_address::kGameImageBegin..End), made writable and executable so that routines and globals
// can sit at the game's exact addresses, and the PE header field the plug-in identifies the game
// by.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "host/game_interface.h"

namespace simgame {

inline constexpr uint32_t kGameRangeBegin = tarvesk::host_address::kGameImageBegin;
inline constexpr uint32_t kGameRangeEnd = tarvesk::host_address::kGameImageEnd;

// False (with the reason on stderr) when the image does not cover the range.
bool OpenGameRange();

void WriteBytes(uint32_t address, const uint8_t* bytes, size_t count);
void WriteWord(uint32_t address, uint32_t value);
uint32_t ReadWord(uint32_t address);

// A routine that is nothing but a jump to its implementation.
void PlaceJump(uint32_t address, const void* target);

// Each Place*Prologue takes `unhookable`: then the routine starts with "jecxz" over its
// prologue, a branch out of the bytes a kit would copy, which a kit must refuse to relocate.
// The routine still works when called: the prologue is stack-neutral, so skipping it when
// ECX is 0 changes nothing but the call prologue's count.
//
// The four hooked routines get prologues of the kinds MSVC emits, each of which a hooking kit
// has to copy and relocate correctly before the routine continues to its implementation with
// the stack as the caller left it:
// an SEH frame setup, "push -1; push imm32" (7 bytes copied);
void PlaceSehFramePrologue(uint32_t address, const void* target, bool unhookable);
// a frame pointer setup, "push ebp; mov ebp, esp; sub esp, 18h" (6 bytes);
void PlaceFramePointerPrologue(uint32_t address, const void* target, bool unhookable);
// a thiscall register save, "push esi; mov esi, ecx; push edi; mov edi, [esp+0Ch]" (8 bytes);
void PlaceRegisterSavePrologue(uint32_t address, const void* target, bool unhookable);
// "mov eax, ecx; call rel32": the first 5 bytes end inside the call, which the kit must
// re-target. The call goes to a helper that counts its runs (CallPrologueHelperRuns).
void PlaceCallPrologue(uint32_t address, const void* target, bool unhookable);
uint32_t CallPrologueHelperRuns();

// The main module's AddressOfEntryPoint field (e_lfanew + 0x28), in memory.
void SetEntryPointField(uint32_t value);

// Where a module's image lies, for telling the plug-in's code from the game's.
struct ModuleRange {
  uintptr_t begin;
  uintptr_t end;
};
ModuleRange RangeOfModule(const void* module);

}  // namespace simgame
