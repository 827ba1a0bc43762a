#include "code_memory.h"

#include <windows.h>

#include <cstring>

namespace tarvesk::detours {
namespace {

uint32_t AddressOf(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

size_t PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

bool IsReadable(DWORD protect) {
  if (protect & (PAGE_GUARD | PAGE_NOACCESS)) return false;
  return (protect & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                     PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

// Trampoline pages are committed one at a time out of reserved address space. Only the kit's
// transactions touch this, and one transaction runs at a time.
struct TrampolineArena {
  uint8_t* reserved;
  size_t reserved_size;
  size_t committed;  // bytes of `reserved` sealed or staged so far
  uint8_t* staging;  // the committed read-write page not yet sealed, or null
};

TrampolineArena Arena;

}  // namespace

size_t ReadCode(const uint8_t* routine, uint8_t* out, size_t wanted) {
  size_t copied = 0;
  while (copied < wanted) {
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(routine + copied, &info, sizeof info) != sizeof info) break;
    if (info.State != MEM_COMMIT || !IsReadable(info.Protect)) break;
    const uint8_t* region_end = static_cast<const uint8_t*>(info.BaseAddress) + info.RegionSize;
    size_t run = static_cast<size_t>(region_end - (routine + copied));
    if (run > wanted - copied) run = wanted - copied;
    std::memcpy(out + copied, routine + copied, run);
    copied += run;
  }
  return copied;
}

HookError OpenTrampolinePage(TrampolinePage* page) {
  const size_t page_size = PageSize();
  if (Arena.staging == nullptr) {
    if (Arena.reserved == nullptr || Arena.committed + page_size > Arena.reserved_size) {
      SYSTEM_INFO info;
      GetSystemInfo(&info);
      const size_t size = info.dwAllocationGranularity;
      void* reserved = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
      if (reserved == nullptr) return FailedCall(SystemCall::kVirtualAlloc, 0, GetLastError(), 0);
      Arena = TrampolineArena{static_cast<uint8_t*>(reserved), size, 0, nullptr};
    }
    uint8_t* next = Arena.reserved + Arena.committed;
    if (VirtualAlloc(next, page_size, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
      return FailedCall(SystemCall::kVirtualAlloc, AddressOf(next), GetLastError(), 0);
    }
    Arena.staging = next;
  }
  *page = TrampolinePage{Arena.staging, page_size};
  return {};
}

HookError SealTrampolinePage(const TrampolinePage& page) {
  DWORD previous;
  if (!VirtualProtect(page.base, page.size, PAGE_EXECUTE_READ, &previous)) {
    return FailedCall(SystemCall::kVirtualProtect, AddressOf(page.base), GetLastError(), 0);
  }
  FlushInstructionCache(GetCurrentProcess(), page.base, page.size);
  Arena.staging = nullptr;
  Arena.committed += page.size;
  return {};
}

HookError OpenPatchSite(uint8_t* site, size_t size, uint32_t target, OpenedPages* opened) {
  const uintptr_t page_mask = ~static_cast<uintptr_t>(PageSize() - 1);
  const uintptr_t first = reinterpret_cast<uintptr_t>(site) & page_mask;
  const uintptr_t last = (reinterpret_cast<uintptr_t>(site) + size - 1) & page_mask;
  for (uintptr_t at = first;; at += ~page_mask + 1) {
    auto* page = reinterpret_cast<uint8_t*>(at);
    bool already = false;
    for (size_t i = 0; i < opened->count; ++i) already = already || opened->pages[i].base == page;
    if (!already) {
      if (opened->count == kMaxOpenedPages) return Fail(HookErrorKind::kTooManyHooks, target);
      // One page per call: over a range Windows reports only the first page's protection.
      DWORD previous;
      if (!VirtualProtect(page, 1, PAGE_EXECUTE_READWRITE, &previous)) {
        return FailedCall(SystemCall::kVirtualProtect, AddressOf(page), GetLastError(), target);
      }
      opened->pages[opened->count++] = OpenedPages::Page{page, previous};
    }
    if (at == last) break;
  }
  return {};
}

void WriteCode(uint8_t* site, const uint8_t* bytes, size_t size) {
  std::memcpy(site, bytes, size);
  FlushInstructionCache(GetCurrentProcess(), site, size);
}

void RestorePages(OpenedPages* opened) {
  // A page that refuses its own protection back stays writable; nothing better can be done
  // with it, and the patches on it are complete either way.
  while (opened->count > 0) {
    const OpenedPages::Page& page = opened->pages[--opened->count];
    DWORD ignored;
    VirtualProtect(page.base, 1, page.previous, &ignored);
  }
}

}  // namespace tarvesk::detours
