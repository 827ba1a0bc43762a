#include "game_image.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

namespace simgame {
namespace {

// The game's code and data range lies inside this zero-filled array; it only has to exist,
// and be large enough that the linker places it across the game's range (the executable is
// linked at 0x400000 without dynamic base, and its code is far smaller than 0xA0000).
alignas(4096) uint8_t gameRange[9 * 1024 * 1024];

// The helper the call prologue calls, and its run counter; away from every routine's page.
constexpr uint32_t kCallPrologueHelper = 0xBB0000;
constexpr uint32_t kCallPrologueCounter = 0xBB0040;

uint8_t* At(uint32_t address) {
  return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address));
}

void PutRel32(uint32_t instructionEnd, uint32_t fieldAddress, uint32_t target) {
  WriteWord(fieldAddress, target - instructionEnd);
}

uint32_t AddressOf(const void* target) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(target));
}

// The routine's remaining code after its prologue: "jmp target".
void PlaceTailJump(uint32_t at, const void* target) {
  const uint8_t jump[5] = {0xE9, 0, 0, 0, 0};
  WriteBytes(at, jump, sizeof jump);
  PutRel32(at + 5, at + 1, AddressOf(target));
}

// "jecxz" to the tail jump after a prologue of the given length; returns where the
// prologue goes.
uint32_t PlaceGuard(uint32_t start, size_t prologueLength, bool unhookable) {
  if (!unhookable) return start;
  const uint8_t guard[2] = {0xE3, static_cast<uint8_t>(prologueLength)};
  WriteBytes(start, guard, sizeof guard);
  return start + sizeof guard;
}

}  // namespace

bool OpenGameRange() {
  const uintptr_t begin = reinterpret_cast<uintptr_t>(gameRange);
  const uintptr_t end = begin + sizeof gameRange;
  if (begin > kGameRangeBegin || end < kGameRangeEnd) {
    fprintf(stderr,
            "nfsc-sim: the zero-filled range lies at 0x%08X..0x%08X and does not cover the "
            "game's 0x%08X..0x%08X (link at image base 0x400000 without dynamic base)\n",
            static_cast<unsigned>(begin), static_cast<unsigned>(end), kGameRangeBegin,
            kGameRangeEnd);
    return false;
  }
  DWORD previous = 0;
  if (!VirtualProtect(At(kGameRangeBegin), kGameRangeEnd - kGameRangeBegin, PAGE_EXECUTE_READWRITE,
                      &previous)) {
    fprintf(stderr, "nfsc-sim: VirtualProtect of the game range failed (%lu)\n", GetLastError());
    return false;
  }
  const uint8_t helper[] = {0xFF, 0x05, 0, 0, 0, 0, 0xC3};  // inc dword [counter]; ret
  WriteBytes(kCallPrologueHelper, helper, sizeof helper);
  WriteWord(kCallPrologueHelper + 2, kCallPrologueCounter);
  WriteWord(kCallPrologueCounter, 0);
  return true;
}

void WriteBytes(uint32_t address, const uint8_t* bytes, size_t count) {
  memcpy(At(address), bytes, count);
  FlushInstructionCache(GetCurrentProcess(), At(address), count);
}

void WriteWord(uint32_t address, uint32_t value) {
  *reinterpret_cast<volatile uint32_t*>(At(address)) = value;
}

uint32_t ReadWord(uint32_t address) { return *reinterpret_cast<volatile uint32_t*>(At(address)); }

void PlaceJump(uint32_t address, const void* target) { PlaceTailJump(address, target); }

void PlaceSehFramePrologue(uint32_t start, const void* target, bool unhookable) {
  const uint8_t code[] = {
      0x6A, 0xFF,                    // push -1
      0x68, 0x58, 0x3A, 0x9C, 0x00,  // push 009C3A58h (the frame's handler table)
      0x83, 0xC4, 0x08,              // add esp, 8
  };
  const uint32_t address = PlaceGuard(start, sizeof code, unhookable);
  WriteBytes(address, code, sizeof code);
  PlaceTailJump(address + sizeof code, target);
}

void PlaceFramePointerPrologue(uint32_t start, const void* target, bool unhookable) {
  const uint8_t code[] = {
      0x55,              // push ebp
      0x8B, 0xEC,        // mov ebp, esp
      0x83, 0xEC, 0x18,  // sub esp, 18h
      0x8B, 0xE5,        // mov esp, ebp
      0x5D,              // pop ebp
  };
  const uint32_t address = PlaceGuard(start, sizeof code, unhookable);
  WriteBytes(address, code, sizeof code);
  PlaceTailJump(address + sizeof code, target);
}

void PlaceRegisterSavePrologue(uint32_t start, const void* target, bool unhookable) {
  const uint8_t code[] = {
      0x56,                    // push esi
      0x8B, 0xF1,              // mov esi, ecx
      0x57,                    // push edi
      0x8B, 0x7C, 0x24, 0x0C,  // mov edi, [esp+0Ch] (the argument)
      0x5F,                    // pop edi
      0x5E,                    // pop esi
  };
  const uint32_t address = PlaceGuard(start, sizeof code, unhookable);
  WriteBytes(address, code, sizeof code);
  PlaceTailJump(address + sizeof code, target);
}

void PlaceCallPrologue(uint32_t start, const void* target, bool unhookable) {
  const uint8_t code[] = {
      0x8B, 0xC1,                    // mov eax, ecx
      0xE8, 0x00, 0x00, 0x00, 0x00,  // call helper
  };
  const uint32_t address = PlaceGuard(start, sizeof code, unhookable);
  WriteBytes(address, code, sizeof code);
  PutRel32(address + 7, address + 3, kCallPrologueHelper);
  PlaceTailJump(address + sizeof code, target);
}

uint32_t CallPrologueHelperRuns() { return ReadWord(kCallPrologueCounter); }

void SetEntryPointField(uint32_t value) {
  auto* image = reinterpret_cast<uint8_t*>(GetModuleHandleA(nullptr));
  const uint32_t peHeader = *reinterpret_cast<const uint32_t*>(image + 0x3C);
  uint8_t* field = image + peHeader + 0x28;
  DWORD previous = 0;
  VirtualProtect(field, 4, PAGE_READWRITE, &previous);
  memcpy(field, &value, sizeof value);
  VirtualProtect(field, 4, previous, &previous);
}

ModuleRange RangeOfModule(const void* module) {
  if (module == nullptr) return {0, 0};
  const auto* image = static_cast<const uint8_t*>(module);
  const uint32_t peHeader = *reinterpret_cast<const uint32_t*>(image + 0x3C);
  // SizeOfImage: optional header + 0x38, that is PE header + 0x18 + 0x38.
  const uint32_t size = *reinterpret_cast<const uint32_t*>(image + peHeader + 0x50);
  const uintptr_t begin = reinterpret_cast<uintptr_t>(image);
  return {begin, begin + size};
}

}  // namespace simgame
