// The game's memory as Windows describes it, for the checks of checked_reads.cpp.
#include <windows.h>

#include <cstring>

#include "host/game_access.h"

namespace tarvesk::host {
namespace {

constexpr DWORD kReadableProtections = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY |
                                       PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                                       PAGE_EXECUTE_WRITECOPY;

// A guard page would fault once and then lose its guard, taking the game's own use of it
// (a thread's stack growth) away; it counts as unreadable like a no-access page.
bool Readable(const MEMORY_BASIC_INFORMATION& region) {
  return region.State == MEM_COMMIT && (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) == 0 &&
         (region.Protect & kReadableProtections) != 0;
}

}  // namespace

uint32_t ReadableBytes(uint32_t address, uint32_t wanted) {
  uint32_t readable = 0;
  // A read may span regions of different protection: each is asked for in turn.
  while (readable < wanted) {
    const uint32_t at = address + readable;
    if (at < address) break;  // past the end of the address space
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(reinterpret_cast<const void*>(static_cast<uintptr_t>(at)), &region,
                     sizeof region) == 0 ||
        !Readable(region)) {
      break;
    }
    const uintptr_t end = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
    if (end <= at) break;
    const uint32_t available = static_cast<uint32_t>(end - at);
    readable += available < wanted - readable ? available : wanted - readable;
  }
  return readable;
}

void ReadMemory(uint32_t address, void* out, uint32_t size) {
  std::memcpy(out, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), size);
}

uint32_t AddressOf(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

}  // namespace tarvesk::host
