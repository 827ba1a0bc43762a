/*
 * Calls a routine through an assembly thunk that plants known values in the callee-saved
 * registers, then records the registers and stack pointer on return. CallAsGame computes the
 * padding, runs the thunk and turns the recorded globals into an outcome. Those globals are
 * shared, so a call must finish before another starts.
 */
#include "game_call.h"

namespace simgame {

extern "C" {
// Shared with the assembly below (i686 C names carry a leading underscore there).
uint32_t simCallTarget, simCallEcx, simCallSavedEsp, simCallEspBefore, simCallEspAfter;
uint32_t simCallEbx, simCallEsi, simCallEdi, simCallEbp;
uint32_t SimCallRoutine(uint32_t address, uint32_t ecx, const uint32_t* arguments, int count,
                        uint32_t padding);
}

namespace {

// The assembly repeats these four values as literals; both places must change together.
constexpr uint32_t kEbxCanary = 0xB0B0B0B0;
constexpr uint32_t kEsiCanary = 0x51515151;
constexpr uint32_t kEdiCanary = 0xD1D1D1D1;
constexpr uint32_t kEbpCanary = 0xEBEBEBEB;

}  // namespace

// After four pushes and the return address, the first parameter is at [esp+20]. Arguments are
// pushed last to first. The caller's ESP is kept in memory because the callee may change any
// register or pop any number of bytes.
asm(R"(
.intel_syntax noprefix
.text
.globl _SimCallRoutine
_SimCallRoutine:
  push ebp
  push ebx
  push esi
  push edi
  mov DWORD PTR _simCallSavedEsp, esp
  mov eax, [esp+20]
  mov DWORD PTR _simCallTarget, eax
  mov eax, [esp+24]
  mov DWORD PTR _simCallEcx, eax
  mov esi, [esp+28]
  mov ecx, [esp+32]
  mov eax, [esp+36]
  and esp, -16
  sub esp, eax
1:
  test ecx, ecx
  jz 2f
  push DWORD PTR [esi+ecx*4-4]
  dec ecx
  jmp 1b
2:
  mov DWORD PTR _simCallEspBefore, esp
  mov ebx, 0xB0B0B0B0
  mov esi, 0x51515151
  mov edi, 0xD1D1D1D1
  mov ebp, 0xEBEBEBEB
  mov ecx, DWORD PTR _simCallEcx
  call DWORD PTR _simCallTarget
  mov DWORD PTR _simCallEspAfter, esp
  mov DWORD PTR _simCallEbx, ebx
  mov DWORD PTR _simCallEsi, esi
  mov DWORD PTR _simCallEdi, edi
  mov DWORD PTR _simCallEbp, ebp
  mov esp, DWORD PTR _simCallSavedEsp
  pop edi
  pop esi
  pop ebx
  pop ebp
  ret
.att_syntax prefix
)");

GameCallOutcome CallAsGame(uint32_t address, uint32_t ecx, const uint32_t* arguments, int count,
                           int misalignment) {
  // Padding below the 16-byte boundary so that after the arguments are pushed the stack
  // pointer sits misalignment bytes below a boundary.
  const uint32_t padding = static_cast<uint32_t>(((misalignment - 4 * count) % 16 + 16) % 16);
  GameCallOutcome outcome;
  outcome.eax = SimCallRoutine(address, ecx, arguments, count, padding);
  // Zero when the caller cleans up; 4 when the callee pops one argument.
  outcome.bytesPopped = static_cast<int32_t>(simCallEspAfter - simCallEspBefore);
  outcome.clobbered = nullptr;
  // Later tests overwrite earlier ones, so if EBP and EBX both changed, EBX is reported.
  if (simCallEbp != kEbpCanary) outcome.clobbered = "EBP";
  if (simCallEdi != kEdiCanary) outcome.clobbered = "EDI";
  if (simCallEsi != kEsiCanary) outcome.clobbered = "ESI";
  if (simCallEbx != kEbxCanary) outcome.clobbered = "EBX";
  return outcome;
}

}  // namespace simgame
