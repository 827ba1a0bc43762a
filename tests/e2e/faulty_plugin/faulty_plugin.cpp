// A plug-in with one deliberate fault, chosen by TARVESK_FAULT, to show that nfsc-sim catches
// each kind of fault a real plug-in could have: a wrong result, a wrong object or argument, a
// handler of the wrong convention, a clobbered register, a changed floating-point state, hooks
// in the wrong order, trampolines left writable and executable, a crash. It knows nfsc-sim's
// prologues, so it needs no hooking kit: its trampolines copy exactly those bytes.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "host/game_interface.h"

#define FAULTY_THISCALL __attribute__((thiscall))

namespace {

enum Routine { kLocation, kTick, kHoldClear, kHoldSet, kRoutines };

namespace address = tarvesk::host_address;

const uint32_t kAddresses[kRoutines] = {address::kLocationNameRoutine, address::kTickRoutine,
                                        address::kHoldClearRoutine, address::kHoldSetRoutine};
// nfsc-sim's prologue lengths: mov eax, ecx + call rel32; push -1 + push imm32;
// push ebp + mov ebp, esp + sub esp, imm8; push esi + mov esi, ecx + push edi + mov edi, [esp+0Ch].
const uint32_t kPrologueLengths[kRoutines] = {7, 7, 6, 8};

char fault[32];
uint8_t* trampolines = nullptr;

bool Fault(const char* name) { return strcmp(fault, name) == 0; }

uint8_t* At(uint32_t address) {
  return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address));
}

void PutJump(uint8_t* at, uint8_t opcode, const void* target) {
  at[0] = opcode;
  const uint32_t relative = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(target) -
                                                  (reinterpret_cast<uintptr_t>(at) + 5));
  memcpy(at + 1, &relative, sizeof relative);
}

uint8_t* Trampoline(Routine routine) { return trampolines + 32 * routine; }

void BuildTrampoline(Routine routine) {
  uint8_t* code = Trampoline(routine);
  uint8_t* original = At(kAddresses[routine]);
  const uint32_t length = kPrologueLengths[routine];
  memcpy(code, original, length);
  if (routine == kLocation) {
    // The call's target, re-aimed from the trampoline.
    int32_t relative;
    memcpy(&relative, original + 3, sizeof relative);
    PutJump(code + 2, 0xE8, original + 7 + relative);
  }
  PutJump(code + length, 0xE9, original + length);
}

void Patch(Routine routine, const void* handler) {
  DWORD previous = 0;
  VirtualProtect(At(kAddresses[routine]), 5, PAGE_EXECUTE_READWRITE, &previous);
  PutJump(At(kAddresses[routine]), 0xE9, handler);
  VirtualProtect(At(kAddresses[routine]), 5, previous, &previous);
}

template <typename Call>
Call Original(Routine routine) {
  return reinterpret_cast<Call>(Trampoline(routine));
}

using TickCall = int32_t(__attribute__((cdecl)) *)(float);
using LocationCall = const char*(FAULTY_THISCALL*)(void*);
using HoldCall = int32_t(FAULTY_THISCALL*)(void*, int32_t);

const char kOwnName[] = "KEMPTON DOCKS";

// Calls into the game the way the game's own callers never do.
void MisuseGameRoutines() {
  if (Fault("event-name-size")) {
    char name[128];
    reinterpret_cast<void(__attribute__((cdecl))*)(char*, int32_t, uint32_t)>(
        At(address::kEventNameRoutine))(name, 64, 0);
  }
  if (Fault("race-handle")) {
    int32_t type = -1;
    reinterpret_cast<void(__attribute__((cdecl))*)(int32_t*, uint32_t)>(
        At(address::kRaceTypeRoutine))(&type, 5);
  }
  if (Fault("null-out")) {
    reinterpret_cast<void(__attribute__((cdecl))*)(int32_t*)>(At(address::kCashRoutine))(nullptr);
  }
  if (Fault("world-mode-object")) {
    reinterpret_cast<int32_t(FAULTY_THISCALL*)(void*)>(At(address::kWorldModeRoutine))(
        reinterpret_cast<void*>(16));
  }
}

int32_t TickHandler(float value) {
  if (Fault("crash")) *static_cast<volatile int*>(nullptr) = 1;
  MisuseGameRoutines();
  int32_t result = Original<TickCall>(kTick)(value);
  if (Fault("double-call")) result = Original<TickCall>(kTick)(value);
  if (Fault("wrong-result")) ++result;
  if (Fault("mxcsr-tick")) {
    const uint32_t mxcsr = 0x1F80;
    asm volatile("ldmxcsr %0" : : "m"(mxcsr));
  }
  if (Fault("x87-stack")) asm volatile("fld1");
  if (Fault("aligned-stack")) {
    // What code built for a 16-byte aligned stack does: an aligned store to a stack slot.
    asm volatile("sub $12, %%esp\n\tmovaps %%xmm0, (%%esp)\n\tadd $12, %%esp" : : : "memory");
  }
  return result;
}

FAULTY_THISCALL const char* LocationHandler(void* object) {
  const char* name = Original<LocationCall>(kLocation)(object);
  return Fault("location-copy") ? kOwnName : name;
}

FAULTY_THISCALL int32_t HoldSetHandler(void* object, int32_t argument) {
  if (Fault("skip-original")) return 0;
  if (Fault("wrong-object")) object = static_cast<char*>(object) + 4;
  return Original<HoldCall>(kHoldSet)(object, argument);
}

FAULTY_THISCALL int32_t HoldClearHandler(void* object, int32_t argument) {
  if (Fault("wrong-argument")) ++argument;
  return Original<HoldCall>(kHoldClear)(object, argument);
}

}  // namespace

extern "C" {
void* faultyTickTrampoline = nullptr;
void* faultyHoldClearTrampoline = nullptr;
void ClobberingTickHandler();
void CdeclHoldClearHandler();
}

// The tick handler, but it hands ESI back changed.
// The hold-clear handler as if it were cdecl: it returns without popping the argument.
asm(R"(
.intel_syntax noprefix
.text
_ClobberingTickHandler:
  push DWORD PTR [esp+4]
  call DWORD PTR _faultyTickTrampoline
  add esp, 4
  mov esi, 0x12345678
  ret
_CdeclHoldClearHandler:
  push DWORD PTR [esp+4]
  call DWORD PTR _faultyHoldClearTrampoline
  ret
.att_syntax prefix
)");

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  if (GetEnvironmentVariableA("TARVESK_FAULT", fault, sizeof fault) >= sizeof fault) fault[0] = 0;
  trampolines = static_cast<uint8_t*>(
      VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
  for (int routine = 0; routine < kRoutines; ++routine)
    BuildTrampoline(static_cast<Routine>(routine));
  if (!Fault("wx-trampolines")) {
    DWORD previous = 0;
    VirtualProtect(trampolines, 4096, PAGE_EXECUTE_READ, &previous);
  }
  faultyTickTrampoline = Trampoline(kTick);
  faultyHoldClearTrampoline = Trampoline(kHoldClear);

  if (Fault("fpu-load")) {
    const uint16_t control = 0x037F;
    asm volatile("fldcw %0" : : "m"(control));
  }
  if (Fault("no-hook")) return TRUE;

  const void* handlers[kRoutines] = {
      reinterpret_cast<const void*>(&LocationHandler),
      Fault("clobber-esi") ? reinterpret_cast<const void*>(&ClobberingTickHandler)
                           : reinterpret_cast<const void*>(&TickHandler),
      Fault("cdecl-handler") ? reinterpret_cast<const void*>(&CdeclHoldClearHandler)
                             : reinterpret_cast<const void*>(&HoldClearHandler),
      reinterpret_cast<const void*>(&HoldSetHandler),
  };
  if (Fault("patch-together")) {
    // Both routines writable at once and patched under one protection change.
    DWORD previous[2];
    VirtualProtect(At(kAddresses[kTick]), 5, PAGE_EXECUTE_READWRITE, &previous[0]);
    VirtualProtect(At(kAddresses[kLocation]), 5, PAGE_EXECUTE_READWRITE, &previous[1]);
    PutJump(At(kAddresses[kTick]), 0xE9, handlers[kTick]);
    PutJump(At(kAddresses[kLocation]), 0xE9, handlers[kLocation]);
    VirtualProtect(At(kAddresses[kTick]), 5, previous[0], &previous[0]);
    VirtualProtect(At(kAddresses[kLocation]), 5, previous[1], &previous[1]);
    Patch(kHoldSet, handlers[kHoldSet]);
    Patch(kHoldClear, handlers[kHoldClear]);
    return TRUE;
  }
  // The plug-in's order is tick, location name, hold set, hold clear; this one goes by table.
  const Routine order[kRoutines] = {kTick, kLocation, kHoldSet, kHoldClear};
  const Routine tableOrder[kRoutines] = {kLocation, kTick, kHoldClear, kHoldSet};
  const Routine* chosen = Fault("hook-order") ? tableOrder : order;
  for (int turn = 0; turn < kRoutines; ++turn) Patch(chosen[turn], handlers[chosen[turn]]);
  return TRUE;
}
