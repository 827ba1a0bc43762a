// Comparing texts on the tick without the C runtime.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/text_blocks.h"

namespace tarvesk {

// A text the game gave against one of the composer's fixed texts. Inline rather than the C
// runtime's strcmp: the answer is nearly always "no" at the first byte, and a call into the C
// runtime costs more than that (Wine's takes some seventy instructions).
inline bool SameText(const char* text, const char* fixed) {
  int at = 0;
  while (fixed[at] != '\0' && text[at] == fixed[at]) ++at;
  return text[at] == fixed[at];
}

namespace same_text_detail {

// The first and the last sizeof(Word) of the bytes, which overlap where length is short.
template <typename Word>
bool SameEnds(const char* a, const char* b, std::size_t length) {
  Word headA, headB, tailA, tailB;
  std::memcpy(&headA, a, sizeof headA);
  std::memcpy(&headB, b, sizeof headB);
  std::memcpy(&tailA, a + length - sizeof tailA, sizeof tailA);
  std::memcpy(&tailB, b + length - sizeof tailB, sizeof tailB);
  return headA == headB && tailA == tailB;
}

}  // namespace same_text_detail

// Whether the `length` bytes at a and at b are the same, reading none outside them: 16 bytes
// at a time and one more block that ends where they end; fewer than 16 as two smaller pieces,
// one from each end. For two texts of one length, a few steps where a byte loop takes one a
// byte.
inline bool SameBytes(const char* a, const char* b, std::size_t length) {
  using same_text_detail::SameEnds;
  if (length >= 16) {
    __m128i same = _mm_set1_epi8(-1);
    for (std::size_t at = 0; at + 16 < length; at += 16) {
      same = _mm_and_si128(same, SameBlock(a + at, b + at));
    }
    same = _mm_and_si128(same, SameBlock(a + length - 16, b + length - 16));
    return _mm_movemask_epi8(same) == 0xFFFF;
  }
  if (length >= 8) return SameEnds<uint64_t>(a, b, length);
  if (length >= 4) return SameEnds<uint32_t>(a, b, length);
  if (length >= 2) return SameEnds<uint16_t>(a, b, length);
  return length == 0 || a[0] == b[0];
}

}  // namespace tarvesk
