// Every text Tarvesk composes lives in a fixed 128-byte buffer: at most 127 bytes of the game's
// 8-bit character set and a NUL. Passing buffers by reference keeps their size in the type, so
// every print into one is bounded by sizeof.
#pragma once

#include <cstddef>

namespace tarvesk {

inline constexpr std::size_t kTextSize = 128;
using TextBuffer = char[kTextSize];

// Copies at most kTextSize - 1 bytes of source and always terminates.
void CopyText(TextBuffer& target, const char* source);

// snprintf into a buffer: cut at kTextSize - 1 bytes and always terminated, with the same
// text as snprintf, but the common conversions cost a few instructions per character instead
// of a full printf. Cutting is the intent wherever a game-given text goes into a larger one,
// so the compiler's truncation warning for snprintf has nothing to say here.
[[gnu::format(printf, 2, 3)]] void PrintText(TextBuffer& target, const char* format, ...);

}  // namespace tarvesk
