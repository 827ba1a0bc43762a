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

}  // namespace tarvesk
