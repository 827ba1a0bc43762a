/*
 * Finds out in which order the hooked routines get patched by comparing their first five bytes
 * with copies taken beforehand. ArmHookWatch takes the copies, makes the routines' pages
 * non-writable and puts jumps over three kernel32 functions, whose replacements look at the
 * routines and pass the request on to ntdll. DisarmHookWatch takes a last look and puts the
 * kernel32 bytes back, and ReportHookInstallation then logs the recorded order. The routines must
 * stand at their addresses before arming, since what is there then counts as unpatched.
 */
#include "hook_watch.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "game_routines.h"
#include "sim_log.h"

namespace simgame {
namespace {

constexpr uint32_t kPageSize = 0x1000;
// The length of a near jump: the opcode and a 32-bit displacement. A change that starts after the
// fifth byte is not noticed.
constexpr size_t kPatchBytes = 5;

using NtProtectVirtualMemoryCall = LONG(NTAPI*)(HANDLE, PVOID*, SIZE_T*, ULONG, PULONG);
using NtFlushInstructionCacheCall = LONG(NTAPI*)(HANDLE, PVOID, SIZE_T);
using RtlNtStatusToDosErrorCall = ULONG(NTAPI*)(LONG);

// ArmHookWatch fills these three before it writes a jump. The replacements go through them because
// a call to the kernel32 functions would meet the jump again and recurse without end.
NtProtectVirtualMemoryCall ntProtectVirtualMemory = nullptr;
NtFlushInstructionCacheCall ntFlushInstructionCache = nullptr;
RtlNtStatusToDosErrorCall rtlNtStatusToDosError = nullptr;

uint8_t originalBytes[kHookedRoutines][kPatchBytes];
// A routine is recorded at its first sighting and then skipped, so patchOrder holds it once and
// cannot overflow.
bool seenPatched[kHookedRoutines];
HookedRoutine patchOrder[kHookedRoutines];
int patchCount = 0;
// More than one routine became patched between two watched calls: the order is not known.
bool ambiguous = false;

struct Detour {
  const char* name;
  const void* replacement;
  uint8_t* target;
  uint8_t saved[5];
};

uint8_t* Code(HookedRoutine routine) {
  return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(HookedRoutineAddress(routine)));
}

bool Patched(HookedRoutine routine) {
  return memcmp(Code(routine), originalBytes[routine], kPatchBytes) != 0;
}

// If one call finds routine 2 changed and a later one routine 0, patchOrder becomes 2, 0. If a
// single call finds both, they are entered by index as 0, 2, which says nothing about time, so
// ambiguous is set.
void Observe() {
  int newly = 0;
  for (int index = 0; index < kHookedRoutines; ++index) {
    const auto routine = static_cast<HookedRoutine>(index);
    if (seenPatched[routine] || !Patched(routine)) continue;
    seenPatched[routine] = true;
    patchOrder[patchCount++] = routine;
    ++newly;
  }
  if (newly > 1) ambiguous = true;
}

// A negative NTSTATUS becomes FALSE plus a Win32 error code, which is what callers of the kernel32
// functions expect to find.
BOOL Finish(LONG status) {
  if (status >= 0) return TRUE;
  SetLastError(rtlNtStatusToDosError(status));
  return FALSE;
}

BOOL WINAPI WatchedVirtualProtectEx(HANDLE process, LPVOID address, SIZE_T size, DWORD protect,
                                    PDWORD previous) {
  // Looking before the request is passed on catches a patch written since the last watched call,
  // such as one finished just before its protection is restored.
  Observe();
  // ntdll rounds the address and length to whole pages and writes them back, so it gets local
  // copies.
  PVOID base = address;
  SIZE_T length = size;
  const LONG status = ntProtectVirtualMemory(process, &base, &length, protect, previous);
  Observe();
  return Finish(status);
}

BOOL WINAPI WatchedVirtualProtect(LPVOID address, SIZE_T size, DWORD protect, PDWORD previous) {
  return WatchedVirtualProtectEx(GetCurrentProcess(), address, size, protect, previous);
}

BOOL WINAPI WatchedFlushInstructionCache(HANDLE process, LPCVOID address, SIZE_T size) {
  Observe();
  const LONG status = ntFlushInstructionCache(process, const_cast<LPVOID>(address), size);
  Observe();
  return Finish(status);
}

Detour detours[] = {
    {"VirtualProtect", reinterpret_cast<const void*>(&WatchedVirtualProtect), nullptr, {}},
    {"VirtualProtectEx", reinterpret_cast<const void*>(&WatchedVirtualProtectEx), nullptr, {}},
    {"FlushInstructionCache",
     reinterpret_cast<const void*>(&WatchedFlushInstructionCache),
     nullptr,
     {}},
};

// Writes through ntdll, so that it works whether or not the functions are already routed.
void WriteCode(uint8_t* at, const uint8_t* bytes, size_t count) {
  PVOID base = at;
  SIZE_T length = count;
  ULONG previous = 0;
  ntProtectVirtualMemory(GetCurrentProcess(), &base, &length, PAGE_EXECUTE_READWRITE, &previous);
  memcpy(at, bytes, count);
  // The first call has rounded both values to page bounds, so they are set again from the bytes
  // actually written.
  base = at;
  length = count;
  ntProtectVirtualMemory(GetCurrentProcess(), &base, &length, previous, &previous);
  ntFlushInstructionCache(GetCurrentProcess(), at, count);
}

void SetRoutinePages(ULONG protect) {
  for (int index = 0; index < kHookedRoutines; ++index) {
    // Clearing the low 12 bits gives the page's start: 0x00401234 becomes 0x00401000. Routines
    // that share a page just set it again.
    PVOID base = reinterpret_cast<PVOID>(
        reinterpret_cast<uintptr_t>(Code(static_cast<HookedRoutine>(index))) &
        ~static_cast<uintptr_t>(kPageSize - 1));
    SIZE_T length = kPageSize;
    ULONG previous = 0;
    ntProtectVirtualMemory(GetCurrentProcess(), &base, &length, protect, &previous);
  }
}

}  // namespace

bool ArmHookWatch() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  ntProtectVirtualMemory = reinterpret_cast<NtProtectVirtualMemoryCall>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "NtProtectVirtualMemory")));
  ntFlushInstructionCache = reinterpret_cast<NtFlushInstructionCacheCall>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "NtFlushInstructionCache")));
  rtlNtStatusToDosError = reinterpret_cast<RtlNtStatusToDosErrorCall>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
  if (ntProtectVirtualMemory == nullptr || ntFlushInstructionCache == nullptr ||
      rtlNtStatusToDosError == nullptr) {
    fprintf(stderr, "nfsc-sim: ntdll lacks the calls the hook watch needs\n");
    return false;
  }

  patchCount = 0;
  ambiguous = false;
  for (int index = 0; index < kHookedRoutines; ++index) {
    const auto routine = static_cast<HookedRoutine>(index);
    memcpy(originalBytes[routine], Code(routine), kPatchBytes);
    seenPatched[routine] = false;
  }
  // The game's code section: read and execute, not write.
  SetRoutinePages(PAGE_EXECUTE_READ);

  // The address the loader binds a kernel32 import to, forwarders followed.
  for (Detour& detour : detours) {
    // Every function is looked up before one is overwritten, so a missing name returns with
    // kernel32's code unchanged.
    detour.target = reinterpret_cast<uint8_t*>(GetProcAddress(kernel32, detour.name));
    if (detour.target == nullptr) {
      fprintf(stderr, "nfsc-sim: kernel32 has no %s\n", detour.name);
      return false;
    }
  }
  for (Detour& detour : detours) {
    memcpy(detour.saved, detour.target, sizeof detour.saved);
    uint8_t jump[5] = {0xE9};
    // The displacement counts from the end of the five-byte jump: from 0x1000 to 0x3000 it is
    // 0x3000 - 0x1005 = 0x1FFB. A backward jump wraps around in 32 bits and still lands right.
    const uint32_t relative =
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(detour.replacement) -
                              (reinterpret_cast<uintptr_t>(detour.target) + 5));
    memcpy(jump + 1, &relative, sizeof relative);
    WriteCode(detour.target, jump, sizeof jump);
  }
  return true;
}

void DisarmHookWatch() {
  // Catches a patch that no watched call followed.
  Observe();
  for (Detour& detour : detours) {
    if (detour.target != nullptr) WriteCode(detour.target, detour.saved, sizeof detour.saved);
  }
}

void ReportHookInstallation() {
  tarvesk::logtext::Line line;
  tarvesk::logtext::Begin(line);
  tarvesk::logtext::Put(line, "hooks");
  for (int turn = 0; turn < patchCount; ++turn) {
    tarvesk::logtext::PutChar(line, ' ');
    tarvesk::logtext::PutHex(line, HookedRoutineAddress(patchOrder[turn]));
  }
  if (patchCount == 0) tarvesk::logtext::Put(line, " none");
  WriteLine(line);
  if (ambiguous) {
    Fail(
        "routines became patched together, without a protection change or instruction "
        "cache flush between them: the order of the hooks is not known");
  }
}

}  // namespace simgame
