// Where the native tests run: the loaded segment that holds this file's own literal, if it is
// mapped without write access (ELF puts literals and const tables in such a segment).
#include "presence/fixed_texts.h"

#include <link.h>

namespace tarvesk {
namespace {

const char kProbe[] = "a literal of this object";

int FindSegment(dl_phdr_info* info, size_t, void* data) {
  auto& found = *static_cast<FixedTexts*>(data);
  const auto probe = reinterpret_cast<uintptr_t>(kProbe);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
    const uintptr_t end = begin + segment.p_memsz;
    if (probe < begin || probe >= end) continue;
    if ((segment.p_flags & PF_W) == 0) found = {begin, end};
    return 1;
  }
  return 0;
}

}  // namespace

FixedTexts FindFixedTexts() {
  FixedTexts found;
  dl_iterate_phdr(FindSegment, &found);
  return found;
}

}  // namespace tarvesk
