// The hooking kit on real code under Wine: small routines with the prologues MSVC writes, put in
// executable memory that is then made read-only like a code section, hooked through the four
// operations, and called. Prints "N passed, N failed" and fails the process on any failure.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "detours.h"

namespace {

int passed = 0;
int failed = 0;

void Check(bool ok, const char* what, const char* detail = "") {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAIL: %s %s\n", what, detail);
  }
}

using CdeclRoutine = int(__cdecl*)(int);
struct Counter {
  int value;
};
using ThiscallRoutine = int(__attribute__((thiscall)) *)(Counter*, int);

// Executable memory for the routines, one 64-byte slot each.
constexpr size_t kCodeBlockSize = 4096;
uint8_t* code_block = nullptr;
size_t code_used = 0;

// Code pages of a real image are not writable: the kit must open them itself.
uint8_t* PlaceRoutine(const std::vector<uint8_t>& bytes) {
  uint8_t* at = code_block + code_used;
  DWORD old;
  VirtualProtect(code_block, kCodeBlockSize, PAGE_EXECUTE_READWRITE, &old);
  std::memcpy(at, bytes.data(), bytes.size());
  std::memset(at + bytes.size(), 0xCC, 64 - bytes.size());
  VirtualProtect(code_block, kCodeBlockSize, PAGE_EXECUTE_READ, &old);
  FlushInstructionCache(GetCurrentProcess(), at, 64);
  code_used += 64;
  return at;
}

void PutRel32(std::vector<uint8_t>& bytes, size_t at, const void* target, const uint8_t* base) {
  const uint32_t from = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(base)) + at + 4;
  const uint32_t rel = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(target)) - from;
  std::memcpy(&bytes[at], &rel, 4);
}

// Calls a cdecl int(int) with the zero flag set or clear, so both ways of a routine that starts
// with a conditional branch are taken for certain.
int CallWithZeroFlag(void* routine, int x, bool zero_flag) {
  const int z = zero_flag ? 0 : 1;
  int result;
  asm volatile(
      "pushl %[x]\n\t"
      "testl %[z], %[z]\n\t"
      "call *%[fn]\n\t"
      "addl $4, %%esp"
      : "=a"(result)
      : [x] "r"(x), [z] "r"(z), [fn] "r"(routine)
      : "ecx", "edx", "memory", "cc");
  return result;
}

long Hook(void** pointer, void* detour) {
  long begin = DetourTransactionBegin();
  long update = DetourUpdateThread(GetCurrentThread());
  long attach = DetourAttach(pointer, detour);
  long commit = DetourTransactionCommit();
  if (begin != NO_ERROR) return begin;
  if (update != NO_ERROR) return update;
  if (attach != NO_ERROR) return attach;
  return commit;
}

bool HasProtection(const void* at, DWORD protection) {
  MEMORY_BASIC_INFORMATION info;
  return VirtualQuery(at, &info, sizeof info) == sizeof info && info.Protect == protection;
}

bool JumpsTo(const uint8_t* from, const void* to) {
  uint32_t rel;
  std::memcpy(&rel, from + 1, 4);
  return from[0] == 0xE9 &&
         static_cast<uint32_t>(reinterpret_cast<uintptr_t>(from)) + 5 + rel ==
             static_cast<uint32_t>(reinterpret_cast<uintptr_t>(to));
}

// One hooked cdecl routine: the pointer the kit rewrites, and what its detour saw.
struct CdeclHook {
  void* pointer;
  int calls;
  int trampoline_result;
};

CdeclHook seh, frame, jmp_start, jcc_start, call_inside;

template <CdeclHook* hook>
int __cdecl AddThousandDetour(int x) {
  ++hook->calls;
  hook->trampoline_result = reinterpret_cast<CdeclRoutine>(hook->pointer)(x);
  return hook->trampoline_result + 1000;
}

void* thiscall_pointer;
int thiscall_calls;
int thiscall_trampoline_result;

int __attribute__((thiscall)) ThiscallDetour(Counter* self, int x) {
  ++thiscall_calls;
  thiscall_trampoline_result = reinterpret_cast<ThiscallRoutine>(thiscall_pointer)(self, x);
  return thiscall_trampoline_result + 1000;
}

int __cdecl Forty() { return 40; }

int __cdecl UnusedDetour(int x) { return x; }

void ExpectHooked(const char* name, CdeclHook& hook, uint8_t* routine, void* detour,
                  int (*original)(int)) {
  char detail[128];
  hook.pointer = routine;
  const long result = Hook(&hook.pointer, detour);
  std::snprintf(detail, sizeof detail, "(commit returned %ld)", result);
  Check(result == NO_ERROR, name, detail);
  if (result != NO_ERROR) return;
  Check(hook.pointer != routine, name, "pointer now holds the trampoline");
  Check(JumpsTo(routine, detour), name, "routine starts with jmp to the detour");
  Check(HasProtection(routine, PAGE_EXECUTE_READ), name, "code protection restored");
  for (int x : {0, 5, -12, 1234}) {
    hook.calls = 0;
    const int got = reinterpret_cast<CdeclRoutine>(routine)(x);
    std::snprintf(detail, sizeof detail, "x=%d: got %d, detour calls %d, trampoline gave %d", x,
                  got, hook.calls, hook.trampoline_result);
    Check(hook.calls == 1, name, detail);
    if (original != nullptr) {
      Check(hook.trampoline_result == original(x), name, detail);
      Check(got == original(x) + 1000, name, detail);
    }
  }
}

void HookedRoutinesRunTheirOriginalCode() {
  // push -1; push 12345678h (SEH frame); mov eax, [esp+0Ch]; add eax, 7; add esp, 8; ret
  ExpectHooked("SEH frame prologue", seh,
               PlaceRoutine({0x6A, 0xFF, 0x68, 0x78, 0x56, 0x34, 0x12, 0x8B, 0x44, 0x24, 0x0C,
                             0x83, 0xC0, 0x07, 0x83, 0xC4, 0x08, 0xC3}),
               reinterpret_cast<void*>(&AddThousandDetour<&seh>), [](int x) { return x + 7; });

  // push ebp; mov ebp, esp; sub esp, 10h; mov eax, [ebp+8]; imul eax, eax, 3; mov esp, ebp;
  // pop ebp; ret
  ExpectHooked("frame pointer prologue", frame,
               PlaceRoutine({0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x10, 0x8B, 0x45, 0x08, 0x6B, 0xC0,
                             0x03, 0x8B, 0xE5, 0x5D, 0xC3}),
               reinterpret_cast<void*>(&AddThousandDetour<&frame>), [](int x) { return 3 * x; });

  // jmp +1 over an int3 into the copied mov: the branch stays inside the trampoline.
  // jmp +1; int3; mov eax, [esp+4]; add eax, 5; ret
  ExpectHooked("short jmp at the start", jmp_start,
               PlaceRoutine({0xEB, 0x01, 0xCC, 0x8B, 0x44, 0x24, 0x04, 0x83, 0xC0, 0x05, 0xC3}),
               reinterpret_cast<void*>(&AddThousandDetour<&jmp_start>), [](int x) { return x + 5; });

  // push ebp; mov ebp, esp; call Forty; add eax, [ebp+8]; pop ebp; ret — 5 bytes end inside
  // the call, which must still reach Forty from the trampoline.
  {
    std::vector<uint8_t> bytes = {0x55, 0x8B, 0xEC, 0xE8, 0, 0, 0, 0, 0x03, 0x45, 0x08, 0x5D, 0xC3};
    uint8_t* at = code_block + code_used;
    PutRel32(bytes, 4, reinterpret_cast<void*>(&Forty), at);
    ExpectHooked("call rel32 across the fifth byte", call_inside, PlaceRoutine(bytes),
                 reinterpret_cast<void*>(&AddThousandDetour<&call_inside>),
                 [](int x) { return 40 + x; });
  }

  // jz +7 to a second body: the widened jz must reach it from the trampoline.
  //   0: jz 9; 2: mov eax, [esp+4]; 6: inc eax; 7: ret; 8: int3; 9: mov eax, [esp+4];
  //   D: neg eax; F: ret
  {
    uint8_t* routine = PlaceRoutine({0x74, 0x07, 0x8B, 0x44, 0x24, 0x04, 0x40, 0xC3, 0xCC, 0x8B,
                                     0x44, 0x24, 0x04, 0xF7, 0xD8, 0xC3});
    ExpectHooked("short jcc at the start", jcc_start, routine,
                 reinterpret_cast<void*>(&AddThousandDetour<&jcc_start>), nullptr);
    for (int x : {3, -8}) {
      char detail[96];
      const int taken = CallWithZeroFlag(jcc_start.pointer, x, true);
      const int fallen = CallWithZeroFlag(jcc_start.pointer, x, false);
      std::snprintf(detail, sizeof detail, "x=%d: taken %d, not taken %d", x, taken, fallen);
      Check(taken == -x && fallen == x + 1, "short jcc at the start, both ways", detail);
      jcc_start.calls = 0;
      const int through = reinterpret_cast<CdeclRoutine>(routine)(x);
      Check(jcc_start.calls == 1 && (through == -x + 1000 || through == x + 1 + 1000) &&
                through == jcc_start.trampoline_result + 1000,
            "short jcc at the start, through the detour", detail);
    }
  }

  // thiscall: push esi; mov esi, ecx; mov eax, [esi]; add eax, [esp+8]; pop esi; ret 4
  {
    uint8_t* routine =
        PlaceRoutine({0x56, 0x8B, 0xF1, 0x8B, 0x06, 0x03, 0x44, 0x24, 0x08, 0x5E, 0xC2, 0x04, 0x00});
    thiscall_pointer = routine;
    const long result = Hook(&thiscall_pointer, reinterpret_cast<void*>(&ThiscallDetour));
    Check(result == NO_ERROR, "thiscall prologue", "commit");
    Check(JumpsTo(routine, reinterpret_cast<void*>(&ThiscallDetour)), "thiscall prologue", "jmp");
    Counter counter{100};
    for (int x : {1, 23}) {
      thiscall_calls = 0;
      const int got = reinterpret_cast<ThiscallRoutine>(routine)(&counter, x);
      char detail[96];
      std::snprintf(detail, sizeof detail, "x=%d: got %d, calls %d, trampoline %d", x, got,
                    thiscall_calls, thiscall_trampoline_result);
      Check(thiscall_calls == 1 && thiscall_trampoline_result == 100 + x && got == 1100 + x,
            "thiscall prologue", detail);
    }
  }
}

void RefusedHooksChangeNothing() {
  struct Refusal {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  for (const Refusal& r : std::initializer_list<Refusal>{
           {"ret before 5 bytes", {0x33, 0xC0, 0xC3}},
           {"jmp eax before 5 bytes", {0xFF, 0xE0}},
           {"loop leaving the copy", {0xE2, 0x10, 0x55, 0x8B, 0xEC, 0xC3}},
           {"undefined opcode", {0x55, 0x0F, 0x04, 0x8B, 0xEC, 0xC3}},
       }) {
    uint8_t* routine = PlaceRoutine(r.bytes);
    uint8_t before[16];
    std::memcpy(before, routine, sizeof before);
    void* pointer = routine;
    const long result = Hook(&pointer, reinterpret_cast<void*>(&UnusedDetour));
    Check(result != NO_ERROR, r.what, "commit fails");
    Check(pointer == routine, r.what, "pointer unchanged");
    Check(std::memcmp(before, routine, sizeof before) == 0, r.what, "bytes unchanged");
  }

  // All or nothing: a good hook queued with a bad one is not installed either.
  uint8_t* good = PlaceRoutine({0x55, 0x8B, 0xEC, 0x8B, 0x45, 0x08, 0x5D, 0xC3});
  uint8_t* bad = PlaceRoutine({0xC3});
  uint8_t good_before[8];
  std::memcpy(good_before, good, sizeof good_before);
  void* good_pointer = good;
  void* bad_pointer = bad;
  DetourTransactionBegin();
  DetourUpdateThread(GetCurrentThread());
  DetourAttach(&good_pointer, reinterpret_cast<void*>(&UnusedDetour));
  DetourAttach(&bad_pointer, reinterpret_cast<void*>(&UnusedDetour));
  Check(DetourTransactionCommit() != NO_ERROR, "mixed transaction", "commit fails");
  Check(good_pointer == good && bad_pointer == bad, "mixed transaction", "pointers unchanged");
  Check(std::memcmp(good_before, good, sizeof good_before) == 0, "mixed transaction",
        "good routine unpatched");
}

void OperationsOutsideATransactionFail() {
  void* pointer = PlaceRoutine({0x55, 0x8B, 0xEC, 0x5D, 0xC3});
  void* const original = pointer;
  Check(DetourAttach(&pointer, reinterpret_cast<void*>(&UnusedDetour)) == ERROR_INVALID_OPERATION,
        "attach without begin");
  Check(DetourUpdateThread(GetCurrentThread()) == ERROR_INVALID_OPERATION, "update without begin");
  Check(DetourTransactionCommit() == ERROR_INVALID_OPERATION, "commit without begin");
  Check(DetourTransactionBegin() == NO_ERROR, "begin");
  Check(DetourTransactionBegin() == ERROR_INVALID_OPERATION, "second begin");
  Check(DetourAttach(nullptr, reinterpret_cast<void*>(&UnusedDetour)) == ERROR_INVALID_PARAMETER,
        "attach of a null pointer");
  Check(DetourTransactionCommit() != NO_ERROR, "commit after a failed attach");
  Check(pointer == original, "nothing hooked");
}

}  // namespace

int main() {
  code_block = static_cast<uint8_t*>(
      VirtualAlloc(nullptr, kCodeBlockSize, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READ));
  if (code_block == nullptr) {
    std::printf("VirtualAlloc failed\n");
    return 2;
  }
  HookedRoutinesRunTheirOriginalCode();
  RefusedHooksChangeNothing();
  OperationsOutsideATransactionFail();
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
