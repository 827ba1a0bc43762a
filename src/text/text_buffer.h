// Every text Tarvesk composes lives in a fixed 128-byte buffer: at most 127 bytes of the game's
// 8-bit character set and a NUL. Passing buffers by reference keeps their size in the type, so
// every write into one is bounded by sizeof.
#pragma once

#include <cstddef>

namespace tarvesk {

inline constexpr std::size_t kTextSize = 128;
using TextBuffer = char[kTextSize];

// Copies at most kTextSize - 1 bytes of source and always terminates.
void CopyText(TextBuffer& target, const char* source);

// Whether a text is exactly one of our fixed texts. Inline rather than the C runtime's strcmp:
// the answer is nearly always "no" at the first byte, and a call into the C runtime costs
// more than that (Wine's takes some seventy instructions).
inline bool SameText(const char* text, const char* fixed) {
  std::size_t at = 0;
  while (fixed[at] != '\0' && text[at] == fixed[at]) ++at;
  return text[at] == fixed[at];
}

}  // namespace tarvesk
