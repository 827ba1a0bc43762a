// The hooking kit on real code under Wine: small routines with the prologues MSVC writes, put in
// executable memory that is then made read-only like a code section, hooked through the four
// operations, and called; routines the kit must refuse (a loop back into the patched bytes
// among them) are left whole and still run. Also what a commit does to memory: all or nothing
// when a page cannot be made writable, each page's own protection back, trampolines
// execute-read only, and one transaction at a time across threads. Prints "N passed, N failed"
// and fails the process on any failure.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "detours.h"
#include "transaction.h"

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

// Calls a routine that takes its input in ecx and leaves its result in eax.
int CallWithEcx(void* routine, int ecx) {
  int result;
  asm volatile("call *%[fn]" : "=a"(result), "+c"(ecx) : [fn] "r"(routine) : "edx", "memory", "cc");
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

DWORD ProtectionOf(const void* at) {
  MEMORY_BASIC_INFORMATION info;
  return VirtualQuery(at, &info, sizeof info) == sizeof info ? info.Protect : 0;
}

bool HasProtection(const void* at, DWORD protection) { return ProtectionOf(at) == protection; }

bool JumpsTo(const uint8_t* from, const void* to) {
  uint32_t rel;
  std::memcpy(&rel, from + 1, 4);
  return from[0] == 0xE9 && static_cast<uint32_t>(reinterpret_cast<uintptr_t>(from)) + 5 + rel ==
                                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(to));
}

// One hooked cdecl routine: the pointer the kit rewrites, and what its detour saw.
struct CdeclHook {
  void* pointer;
  int calls;
  int trampoline_result;
};

CdeclHook seh, frame, jcc_start, call_inside, jmp_over_padding, ret_early, chained, boundary[2],
    loop_past_patch;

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

void* bare_ret_pointer;
int bare_ret_calls;

void __cdecl BareRetDetour() {
  ++bare_ret_calls;
  reinterpret_cast<void(__cdecl*)()>(bare_ret_pointer)();
}

int __cdecl UnusedDetour(int x) { return x; }

void ExpectHooked(const char* name, CdeclHook& hook, uint8_t* routine, void* detour,
                  int (*original)(int)) {
  char detail[128];
  hook.pointer = routine;
  const DWORD protection = ProtectionOf(routine);
  const long result = Hook(&hook.pointer, detour);
  std::snprintf(detail, sizeof detail, "(commit returned %ld)", result);
  Check(result == NO_ERROR, name, detail);
  if (result != NO_ERROR) return;
  Check(hook.pointer != routine, name, "pointer now holds the trampoline");
  Check(JumpsTo(routine, detour), name, "routine starts with jmp to the detour");
  Check(HasProtection(routine, protection), name, "code protection restored");
  // Nothing the kit leaves behind is writable and executable at once.
  Check(HasProtection(hook.pointer, PAGE_EXECUTE_READ), name, "trampoline is execute-read");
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
               PlaceRoutine({0x6A, 0xFF, 0x68, 0x78, 0x56, 0x34, 0x12, 0x8B, 0x44, 0x24, 0x0C, 0x83,
                             0xC0, 0x07, 0x83, 0xC4, 0x08, 0xC3}),
               reinterpret_cast<void*>(&AddThousandDetour<&seh>), [](int x) { return x + 7; });

  // push ebp; mov ebp, esp; sub esp, 10h; mov eax, [ebp+8]; imul eax, eax, 3; mov esp, ebp;
  // pop ebp; ret
  ExpectHooked("frame pointer prologue", frame,
               PlaceRoutine({0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x10, 0x8B, 0x45, 0x08, 0x6B, 0xC0, 0x03,
                             0x8B, 0xE5, 0x5D, 0xC3}),
               reinterpret_cast<void*>(&AddThousandDetour<&frame>), [](int x) { return 3 * x; });

  // jmp over int3 padding to the body: the patch overwrites only the jmp and the padding.
  // jmp +6; int3 x6; mov eax, [esp+4]; neg eax; ret
  ExpectHooked("short jmp over padding", jmp_over_padding,
               PlaceRoutine({0xEB, 0x06, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x8B, 0x44, 0x24, 0x04,
                             0xF7, 0xD8, 0xC3}),
               reinterpret_cast<void*>(&AddThousandDetour<&jmp_over_padding>),
               [](int x) { return -x; });

  // xor eax, eax; ret; then padding: a routine shorter than the patch.
  ExpectHooked("ret before padding", ret_early, PlaceRoutine({0x33, 0xC0, 0xC3, 0xCC, 0xCC}),
               reinterpret_cast<void*>(&AddThousandDetour<&ret_early>), [](int) { return 0; });

  // Another mod hooked the routine before us: it starts with jmp rel32 to that mod's code. Our
  // trampoline must carry the jmp, re-aimed, so both hooks run: ours, then the other mod's.
  {
    uint8_t* other_mod = PlaceRoutine({0x8B, 0x44, 0x24, 0x04, 0x83, 0xC0, 0x64, 0xC3});  // x + 100
    std::vector<uint8_t> bytes = {0xE9, 0, 0, 0, 0};
    PutRel32(bytes, 1, other_mod, code_block + code_used);
    uint8_t* routine = PlaceRoutine(bytes);
    ExpectHooked("chained over another mod's jmp rel32", chained, routine,
                 reinterpret_cast<void*>(&AddThousandDetour<&chained>),
                 [](int x) { return x + 100; });
    Check(JumpsTo(static_cast<uint8_t*>(chained.pointer), other_mod),
          "chained over another mod's jmp rel32", "trampoline jumps to the other mod");
  }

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
    uint8_t* routine = PlaceRoutine(
        {0x56, 0x8B, 0xF1, 0x8B, 0x06, 0x03, 0x44, 0x24, 0x08, 0x5E, 0xC2, 0x04, 0x00});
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

// A bare ret followed by padding: hooked, and the detour's call of the trampoline returns.
void BareRetIsHooked() {
  uint8_t* routine = PlaceRoutine({0xC3, 0xCC, 0xCC, 0xCC, 0xCC});
  bare_ret_pointer = routine;
  const long result = Hook(&bare_ret_pointer, reinterpret_cast<void*>(&BareRetDetour));
  Check(result == NO_ERROR, "bare ret before padding", "commit");
  Check(JumpsTo(routine, reinterpret_cast<void*>(&BareRetDetour)), "bare ret before padding",
        "jmp to the detour");
  Check(static_cast<uint8_t*>(bare_ret_pointer)[0] == 0xC3, "bare ret before padding",
        "trampoline is the ret");
  bare_ret_calls = 0;
  reinterpret_cast<void(__cdecl*)()>(routine)();
  Check(bare_ret_calls == 1, "bare ret before padding", "detour ran once");
}

// A hook that must be refused: the commit fails and neither the pointer nor any byte changes.
void ExpectRefused(const char* what, uint8_t* routine) {
  uint8_t before[32];
  std::memcpy(before, routine, sizeof before);
  void* pointer = routine;
  const long result = Hook(&pointer, reinterpret_cast<void*>(&UnusedDetour));
  Check(result != NO_ERROR, what, "commit fails");
  Check(pointer == routine, what, "pointer unchanged");
  Check(std::memcmp(before, routine, sizeof before) == 0, what, "bytes unchanged");
}

void RefusedHooksChangeNothing() {
  struct Refusal {
    const char* what;
    std::vector<uint8_t> bytes;
    // Routines in the bytes, by offset, and what they compute: each must still work.
    std::vector<std::pair<size_t, int (*)(int)>> routines;
  };
  for (const Refusal& r : std::initializer_list<Refusal>{
           {"ret before 5 bytes, then code", {0x33, 0xC0, 0xC3, 0x55, 0x8B, 0xEC, 0x5D, 0xC3}, {}},
           {"jmp eax before 5 bytes, then code", {0xFF, 0xE0, 0x55, 0x5D, 0xC3}, {}},
           // 0: jmp 8; 2: the next routine, x + 1 (mov eax, [esp+4]; inc eax; ret);
           // 8: the first routine's body, -x (mov eax, [esp+4]; neg eax; ret)
           {"jmp +6, then the next routine at once",
            {0xEB, 0x06, 0x8B, 0x44, 0x24, 0x04, 0x40, 0xC3, 0x8B, 0x44, 0x24, 0x04, 0xF7, 0xD8,
             0xC3},
            {{0, [](int x) { return -x; }}, {2, [](int x) { return x + 1; }}}},
           // MSVC's shape: the loop branches back to byte 4, right after the jmp. Counts set bits.
           //  0: xor eax, eax; 2: jmp 10h; 4: test cl, 1; 7: jz 0Ah; 9: inc eax; A: shr ecx, 1;
           //  C: jnz 4; E: ret; F: int3; 10: mov ecx, [esp+4]; 14: test ecx, ecx; 16: jnz 4;
           // 18: ret
           {"jmp whose next byte is a loop's target",
            {0x33, 0xC0, 0xEB, 0x0C, 0xF6, 0xC1, 0x01, 0x74, 0x01, 0x40, 0xD1, 0xE9, 0x75,
             0xF6, 0xC3, 0xCC, 0x8B, 0x4C, 0x24, 0x04, 0x85, 0xC9, 0x75, 0xEC, 0xC3},
            {{0, [](int x) { return __builtin_popcount(static_cast<unsigned>(x)); }}}},
           {"jmp +1 over int3 into the copy",
            {0xEB, 0x01, 0xCC, 0x8B, 0x44, 0x24, 0x04, 0x83, 0xC0, 0x05, 0xC3},
            {{0, [](int x) { return x + 5; }}}},
           {"loop leaving the copy", {0xE2, 0x10, 0x55, 0x8B, 0xEC, 0xC3}, {}},
           {"undefined opcode", {0x55, 0x0F, 0x04, 0x8B, 0xEC, 0xC3}, {}},
       }) {
    uint8_t* routine = PlaceRoutine(r.bytes);
    ExpectRefused(r.what, routine);
    for (const auto& [offset, computes] : r.routines) {
      for (int x : {0, 7, -3, 0x1234}) {
        const int got = reinterpret_cast<CdeclRoutine>(routine + offset)(x);
        char detail[96];
        std::snprintf(detail, sizeof detail, "routine at +%zu, x=%d: got %d, wanted %d", offset, x,
                      got, computes(x));
        Check(got == computes(x), r.what, detail);
      }
    }
  }

  // All or nothing: a good hook queued with a bad one is not installed either.
  uint8_t* good = PlaceRoutine({0x55, 0x8B, 0xEC, 0x8B, 0x45, 0x08, 0x5D, 0xC3});
  uint8_t* bad = PlaceRoutine({0xC3, 0x55, 0x8B, 0xEC, 0x5D, 0xC3});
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

// A loop whose branch back lands in the first 5 bytes would, once they are the jmp to the
// detour, jump into the middle of that jmp: the hook is refused and the routine still computes
// what it did. A loop whose head lies just past the copied bytes is hooked.
void LoopsBackIntoThePatch() {
  const char* what = "loop back into the patched bytes";
  // xor eax, eax; L: add eax, ecx; dec ecx; jnz L; ret — the sum 1 + ... + ecx
  uint8_t* routine = PlaceRoutine({0x33, 0xC0, 0x03, 0xC1, 0x49, 0x75, 0xFB, 0xC3});
  using namespace tarvesk::detours;
  void* pointer = routine;
  Check(BeginTransaction().Ok(), what, "begin");
  Check(QueueHook(&pointer, reinterpret_cast<void*>(&UnusedDetour)).Ok(), what, "queue");
  const HookError error = CommitTransaction();
  char text[200];
  DescribeHookError(error, text, sizeof text);
  std::printf("%s: %s\n", what, text);
  Check(error.kind == HookErrorKind::kUnrelocatable &&
            error.trampoline == TrampolineStatus::kBranchIntoPatch && error.instruction_offset == 5,
        what, "refused for the jnz at +5");
  ExpectRefused(what, routine);
  for (int n : {1, 7, 100}) {
    const int got = CallWithEcx(routine, n);
    char detail[64];
    std::snprintf(detail, sizeof detail, "n=%d: got %d, wanted %d", n, got, n * (n + 1) / 2);
    Check(got == n * (n + 1) / 2, what, detail);
  }

  // xor eax, eax; mov ecx, [esp+4]; L: add eax, ecx; dec ecx; jg L; ret
  ExpectHooked(
      "loop head just past the copied bytes", loop_past_patch,
      PlaceRoutine({0x33, 0xC0, 0x8B, 0x4C, 0x24, 0x04, 0x03, 0xC1, 0x49, 0x7F, 0xFB, 0xC3}),
      reinterpret_cast<void*>(&AddThousandDetour<&loop_past_patch>),
      [](int x) { return x <= 0 ? x : x * (x + 1) / 2; });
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

  // Two hooks whose patches would overlap cannot share a transaction.
  uint8_t* routine = PlaceRoutine({0x55, 0x8B, 0xEC, 0x8B, 0x45, 0x08, 0x5D, 0xC3});
  uint8_t before[8];
  std::memcpy(before, routine, sizeof before);
  void* whole = routine;
  void* inside = routine + 3;
  DetourTransactionBegin();
  Check(DetourAttach(&whole, reinterpret_cast<void*>(&UnusedDetour)) == NO_ERROR,
        "first of two overlapping hooks");
  Check(DetourAttach(&inside, reinterpret_cast<void*>(&UnusedDetour)) == ERROR_INVALID_OPERATION,
        "second of two overlapping hooks");
  Check(DetourTransactionCommit() != NO_ERROR, "commit of overlapping hooks fails");
  Check(whole == routine && std::memcmp(before, routine, sizeof before) == 0,
        "overlapping hooks change nothing");
}

// Code on a page whose protection cannot be changed: a read-execute view of a section that
// was never mapped writable there. Its bytes come in through a second, writable view.
uint8_t* PlaceUnprotectableRoutine(const std::vector<uint8_t>& bytes) {
  HANDLE section =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_EXECUTE_READWRITE, 0, 4096, nullptr);
  if (section == nullptr) return nullptr;
  auto* writable = static_cast<uint8_t*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 4096));
  auto* code =
      static_cast<uint8_t*>(MapViewOfFile(section, FILE_MAP_READ | FILE_MAP_EXECUTE, 0, 0, 4096));
  if (writable == nullptr || code == nullptr) return nullptr;
  std::memcpy(writable, bytes.data(), bytes.size());
  std::memset(writable + bytes.size(), 0xCC, 64);
  FlushInstructionCache(GetCurrentProcess(), code, 4096);
  return code;
}

// Three hooks in one transaction, the second on a page that cannot be made writable: no
// routine and no pointer changes, every page keeps its protection, and the error names the
// second routine and the failed call. The other two can be hooked afterwards.
void CommitIsAllOrNothing() {
  const char* what = "transaction with an unprotectable second target";
  const std::vector<uint8_t> body = {0x55, 0x8B, 0xEC, 0x8B, 0x45, 0x08, 0x5D, 0xC3};
  uint8_t* routines[3] = {PlaceRoutine(body), PlaceUnprotectableRoutine(body), PlaceRoutine(body)};
  if (routines[1] == nullptr) {
    Check(false, what, "could not map the section");
    return;
  }
  DWORD protection_before[3];
  uint8_t bytes_before[3][8];
  void* pointers[3];
  for (int i = 0; i < 3; ++i) {
    protection_before[i] = ProtectionOf(routines[i]);
    std::memcpy(bytes_before[i], routines[i], 8);
    pointers[i] = routines[i];
  }
  DWORD probe;
  Check(!VirtualProtect(routines[1], 5, PAGE_EXECUTE_READWRITE, &probe), what,
        "the section view refuses to become writable");

  using namespace tarvesk::detours;
  Check(BeginTransaction().Ok(), what, "begin");
  for (void*& pointer : pointers)
    Check(QueueHook(&pointer, reinterpret_cast<void*>(&UnusedDetour)).Ok(), what, "queue");
  const HookError error = CommitTransaction();
  char text[160];
  DescribeHookError(error, text, sizeof text);
  std::printf("%s: %s\n", what, text);
  Check(error.kind == HookErrorKind::kSystemCall && error.call == SystemCall::kVirtualProtect, what,
        "fails in VirtualProtect");
  Check(error.target == static_cast<uint32_t>(reinterpret_cast<uintptr_t>(routines[1])), what,
        "the error names the second routine");
  Check(error.code != 0 && WindowsErrorCode(error) == static_cast<long>(error.code), what,
        "the error carries the call's error code");
  for (int i = 0; i < 3; ++i) {
    Check(pointers[i] == routines[i], what, "pointer unchanged");
    Check(std::memcmp(bytes_before[i], routines[i], 8) == 0, what, "routine unchanged");
    Check(ProtectionOf(routines[i]) == protection_before[i], what, "protection unchanged");
  }
  for (int x : {4, -9}) {
    Check(reinterpret_cast<CdeclRoutine>(routines[0])(x) == x, what, "first routine runs");
  }

  // Nothing was left half done: the two others go in together.
  void* first = routines[0];
  void* third = routines[2];
  DetourTransactionBegin();
  DetourAttach(&first, reinterpret_cast<void*>(&UnusedDetour));
  DetourAttach(&third, reinterpret_cast<void*>(&UnusedDetour));
  Check(DetourTransactionCommit() == NO_ERROR, what, "the other two hook afterwards");
  Check(JumpsTo(routines[0], reinterpret_cast<void*>(&UnusedDetour)) &&
            JumpsTo(routines[2], reinterpret_cast<void*>(&UnusedDetour)),
        what, "both patched");
  Check(HasProtection(routines[0], PAGE_EXECUTE_READ) &&
            HasProtection(routines[2], PAGE_EXECUTE_READ),
        what, "their shared page is execute-read again");
}

// A routine whose first 5 bytes span two pages of different protection: each page gets its
// own protection back.
void PatchAcrossTwoPagesKeepsEachPagesProtection() {
  const DWORD kinds[2][2] = {{PAGE_EXECUTE_READ, PAGE_EXECUTE_READWRITE},
                             {PAGE_EXECUTE_READWRITE, PAGE_EXECUTE_READ}};
  for (int c = 0; c < 2; ++c) {
    char what[96];
    std::snprintf(what, sizeof what, "patch across pages 0x%02lX | 0x%02lX", kinds[c][0],
                  kinds[c][1]);
    auto* pages = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, 8192, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
    if (pages == nullptr) {
      Check(false, what, "VirtualAlloc");
      continue;
    }
    // push ebp; mov ebp, esp; mov eax, [ebp+8]; add eax, 9; pop ebp; ret — from 2 bytes
    // before the second page.
    const uint8_t body[] = {0x55, 0x8B, 0xEC, 0x8B, 0x45, 0x08, 0x83, 0xC0, 0x09, 0x5D, 0xC3};
    uint8_t* routine = pages + 4096 - 2;
    std::memcpy(routine, body, sizeof body);
    DWORD old;
    VirtualProtect(pages, 1, kinds[c][0], &old);
    VirtualProtect(pages + 4096, 1, kinds[c][1], &old);
    ExpectHooked(what, boundary[c], routine,
                 c == 0 ? reinterpret_cast<void*>(&AddThousandDetour<&boundary[0]>)
                        : reinterpret_cast<void*>(&AddThousandDetour<&boundary[1]>),
                 [](int x) { return x + 9; });
    Check(HasProtection(pages, kinds[c][0]), what, "first page keeps its protection");
    Check(HasProtection(pages + 4096, kinds[c][1]), what, "second page keeps its protection");
  }
}

// Two threads open transactions at the same moment, many times over: each time exactly one
// gets it. The winner holds it until the loser has tried, then commits it empty. The two meet
// at a gate of their own before each round, so that they are both running when it opens, on
// two cores as on many.
constexpr int kRaceRounds = 3000;
std::atomic<int> race_arrivals{0};
std::atomic<int> race_attempts{0};
std::atomic<int> race_wins[kRaceRounds + 1];

// Waits until `count` reaches `wanted`: a short spin, since the other thread is usually about
// to get there, then giving the processor up, so that on a single core the thread waited for
// gets to run at all.
void WaitFor(const std::atomic<int>& count, int wanted) {
  for (int spin = 0; count.load() < wanted; ++spin) {
    if (spin < 64) {
      YieldProcessor();
    } else {
      SwitchToThread();
    }
  }
}

DWORD WINAPI Racer(LPVOID) {
  for (int round = 1; round <= kRaceRounds; ++round) {
    // The winner of the last round arrives only after its commit.
    race_arrivals.fetch_add(1);
    WaitFor(race_arrivals, 2 * round);
    const bool won = DetourTransactionBegin() == NO_ERROR;
    if (won) race_wins[round].fetch_add(1);
    race_attempts.fetch_add(1);
    if (won) {
      WaitFor(race_attempts, 2 * round);
      DetourTransactionCommit();
    }
  }
  return 0;
}

void OneTransactionAtATime() {
  HANDLE threads[2] = {CreateThread(nullptr, 0, Racer, nullptr, 0, nullptr),
                       CreateThread(nullptr, 0, Racer, nullptr, 0, nullptr)};
  if (threads[0] == nullptr || threads[1] == nullptr) {
    Check(false, "racing transactions", "CreateThread");
    return;
  }
  WaitForMultipleObjects(2, threads, TRUE, INFINITE);
  CloseHandle(threads[0]);
  CloseHandle(threads[1]);
  int bad_rounds = 0;
  for (int round = 1; round <= kRaceRounds; ++round) {
    if (race_wins[round].load() != 1) ++bad_rounds;
  }
  char detail[96];
  std::snprintf(detail, sizeof detail, "%d of %d rounds had other than one winner", bad_rounds,
                kRaceRounds);
  Check(bad_rounds == 0, "racing transactions", detail);
  Check(DetourTransactionBegin() == NO_ERROR && DetourTransactionCommit() == NO_ERROR,
        "racing transactions", "free again afterwards");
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
  BareRetIsHooked();
  RefusedHooksChangeNothing();
  LoopsBackIntoThePatch();
  OperationsOutsideATransactionFail();
  CommitIsAllOrNothing();
  PatchAcrossTwoPagesKeepsEachPagesProtection();
  OneTransactionAtATime();
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
