/*
 * Compares two walks over the 32-bit address space to find memory that became writable and
 * executable in between. NoteWritableCode keeps the first walk as a bitmap; CheckNoNewWritableCode
 * walks again, joins neighbouring offending pages into runs and reports them through Fail. The
 * first must run before the plug-in is loaded and the second after it, or the bitmap says nothing
 * about the load.
 */
#include "memory_audit.h"

#include <stdint.h>
#include <windows.h>

#include "sim_log.h"

namespace simgame {
namespace {

constexpr uint64_t kPageSize = 0x1000;
constexpr uint64_t kAddressSpace = 1ull << 32;
// One bit a page of the 32-bit address space: 128 KiB.
uint8_t writableCodeBefore[kAddressSpace / kPageSize / 8];
// Enough to show the problem; the rest is counted.
constexpr int kMostReported = 8;

bool WritableAndExecutable(const MEMORY_BASIC_INFORMATION& info) {
  // The low byte holds the basic protection; modifiers such as PAGE_GUARD (0x100) lie above it, so
  // 0x140 still counts as 0x40.
  const DWORD protection = info.Protect & 0xFF;
  return info.State == MEM_COMMIT &&
         (protection == PAGE_EXECUTE_READWRITE || protection == PAGE_EXECUTE_WRITECOPY);
}

// Page 19 is bit 3 of byte 2.
bool WasWritableCode(uint64_t page) { return writableCodeBefore[page / 8] & (1u << (page % 8)); }

// Calls visit(begin, end, info) for every writable and executable committed region.
template <typename Visit>
void ForEachWritableCodeRegion(Visit visit) {
  // 64 bits wide, so that a region ending at 4 GiB does not wrap to 0 and restart the walk.
  uint64_t at = 0;
  while (at < kAddressSpace) {
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(reinterpret_cast<void*>(static_cast<uintptr_t>(at)), &info, sizeof info) !=
        sizeof info) {
      break;
    }
    const uint64_t begin = reinterpret_cast<uintptr_t>(info.BaseAddress);
    const uint64_t end = begin + info.RegionSize;
    if (end <= at) break;
    if (WritableAndExecutable(info)) visit(begin, end, info);
    at = end;
  }
}

}  // namespace

void NoteWritableCode() {
  for (uint8_t& bits : writableCodeBefore) bits = 0;
  ForEachWritableCodeRegion([](uint64_t begin, uint64_t end, const MEMORY_BASIC_INFORMATION&) {
    for (uint64_t page = begin / kPageSize; page < end / kPageSize; ++page) {
      writableCodeBefore[page / 8] |= static_cast<uint8_t>(1u << (page % 8));
    }
  });
}

void CheckNoNewWritableCode(const ModuleRange& plugin) {
  int runs = 0;
  ForEachWritableCodeRegion([&](uint64_t begin, uint64_t end,
                                const MEMORY_BASIC_INFORMATION& info) {
    const bool inPlugin = begin < plugin.end && end > plugin.begin;
    uint64_t page = begin / kPageSize;
    const uint64_t last = end / kPageSize;
    while (page < last) {
      // Pages that were like this before are passed over, except in a region that overlaps the
      // plug-in's image, where earlier state is no excuse.
      if (!inPlugin && WasWritableCode(page)) {
        ++page;
        continue;
      }
      const uint64_t first = page;
      while (page < last && (inPlugin || !WasWritableCode(page))) ++page;
      if (++runs <= kMostReported) {
        Fail(
            "writable and executable memory after loading the plug-in, %s: 0x%08X..0x%08X "
            "(protection 0x%02X)",
            inPlugin ? "in its image" : "not so before", static_cast<unsigned>(first * kPageSize),
            static_cast<unsigned>(page * kPageSize), static_cast<unsigned>(info.Protect));
      }
    }
  });
  if (runs > kMostReported) {
    Fail("%d more runs of pages are writable and executable after loading the plug-in",
         runs - kMostReported);
  }
}

}  // namespace simgame
