// The process memory the kit reads and writes: the routines it hooks, the pages it patches and
// the pages its trampolines live on. No page the kit owns is ever writable and executable at
// once, and a page it patches gets back exactly the protection it had.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hook_error.h"

namespace tarvesk::detours {

// Copies up to `wanted` bytes of code at `routine`, stopping where readable committed memory
// ends, so a routine near the end of its image never faults the decoder. Returns the count.
size_t ReadCode(const uint8_t* routine, uint8_t* out, size_t wanted);

// A page for one transaction's trampolines: read-write (not executable) until sealed, then
// execute-read and never written again, so no live trampoline is ever on a page being written.
// A page left unsealed by a failed commit is handed out again.
struct TrampolinePage {
  uint8_t* base;
  size_t size;
};
HookError OpenTrampolinePage(TrampolinePage* page);
HookError SealTrampolinePage(const TrampolinePage& page);

// The pages made writable for the patches of one commit, each with its own protection from
// before, so that a patch across two pages gives each page back what it had.
inline constexpr size_t kMaxOpenedPages = 32;
struct OpenedPages {
  struct Page {
    uint8_t* base;
    uint32_t previous;
  };
  Page pages[kMaxOpenedPages];
  size_t count;
};
// Makes every page of [site, site + size) writable and executable, unless `opened` has it
// already. On failure the pages this call changed are in `opened` too: restore them all.
HookError OpenPatchSite(uint8_t* site, size_t size, uint32_t target, OpenedPages* opened);
// Writes code into an opened site.
void WriteCode(uint8_t* site, const uint8_t* bytes, size_t size);
// Gives every opened page its previous protection back, the last opened first.
void RestorePages(OpenedPages* opened);

}  // namespace tarvesk::detours
