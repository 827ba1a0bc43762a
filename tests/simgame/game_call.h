// How the game calls a hooked routine: from MSVC-built code, so with a stack aligned to 4
// bytes only, and relying on the callee to keep EBX, ESI, EDI and EBP and (thiscall) to pop
// its own arguments. The call is made from assembly so that all of that can be checked
// instead of assumed by the compiler.
#pragma once

#include <stdint.h>

namespace simgame {

struct GameCallOutcome {
  uint32_t eax;
  int32_t bytesPopped;    // what the callee removed from the stack besides the return address
  const char* clobbered;  // the first callee-saved register not kept, or null
};

// Calls code at address with ECX = ecx and the given 32-bit stack arguments, the stack
// pointer at the call being misalignment (0, 4, 8 or 12) bytes off a 16-byte boundary.
GameCallOutcome CallAsGame(uint32_t address, uint32_t ecx, const uint32_t* arguments, int count,
                           int misalignment);

}  // namespace simgame
