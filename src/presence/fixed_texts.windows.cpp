// The read-only data of a PE image is its .rdata section: string literals and const tables
// (the loader applies base relocations to the pointers in them before any of our code runs,
// and nothing writes there afterwards).
#include "presence/fixed_texts.h"

#include <windows.h>

#include <cstring>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace tarvesk {

FixedTexts FindFixedTexts() {
  const auto base = reinterpret_cast<uintptr_t>(&__ImageBase);
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + __ImageBase.e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(headers);
  for (WORD i = 0; i < headers->FileHeader.NumberOfSections; ++i, ++section) {
    // The name is eight bytes, NUL-padded: ".rdata" and its NUL match exactly that name.
    if (std::memcmp(section->Name, ".rdata", sizeof ".rdata") != 0) continue;
    if ((section->Characteristics & IMAGE_SCN_MEM_WRITE) != 0) return {};
    const uintptr_t begin = base + section->VirtualAddress;
    return {begin, begin + section->Misc.VirtualSize};
  }
  return {};
}

}  // namespace tarvesk
