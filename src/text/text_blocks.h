// Texts and buffers taken 16 bytes at a time with SSE2 integer instructions (the plug-in is
// built for SSE2; these touch no floating-point state), for the tick's reads, the composer and
// the publish alike. Comparing, copying or converting a text byte by byte costs several
// instructions a byte; the publish would pay that for every text of every publish (a steady
// tick publishes nothing, but every tick that changes what is shown does).
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace tarvesk {

inline constexpr std::size_t kTextBlock = 16;

// The 16 bytes at `at`, at any alignment, all of them known to be readable.
inline __m128i LoadBlock(const void* at) {
  return _mm_loadu_si128(static_cast<const __m128i*>(at));
}

// All ones where byte i of the 16 at a and at b is the same.
inline __m128i SameBlock(const void* a, const void* b) {
  return _mm_cmpeq_epi8(LoadBlock(a), LoadBlock(b));
}

// The same bytes as memset(target, 0, size) for a whole number of 16-byte blocks, a store per
// block: the compiler's memset of these sizes is a `rep stos`, a step per 4 bytes.
inline void ZeroBlocks(void* target, std::size_t size) {
#pragma GCC unroll 16
  for (std::size_t at = 0; at < size; at += kTextBlock) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(static_cast<char*>(target) + at),
                     _mm_setzero_si128());
  }
}

// The same bytes as memcpy for a whole number of 16-byte blocks, a load and a store per block:
// the compiler's memcpy of these sizes is a `rep movs`, a step per 4 bytes.
inline void CopyBlocks(void* target, const void* source, std::size_t size) {
#pragma GCC unroll 32
  for (std::size_t at = 0; at < size; at += kTextBlock) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(static_cast<char*>(target) + at),
                     LoadBlock(static_cast<const char*>(source) + at));
  }
}

// Whether the `size` bytes at a and at b are the same, for a whole number of 16-byte blocks:
// a compare per block and one test at the end, where a byte loop takes several steps a byte.
inline bool SameBlocks(const void* a, const void* b, std::size_t size) {
  __m128i same = _mm_set1_epi8(-1);
#pragma GCC unroll 32
  for (std::size_t at = 0; at < size; at += kTextBlock) {
    same = _mm_and_si128(
        same, SameBlock(static_cast<const char*>(a) + at, static_cast<const char*>(b) + at));
  }
  return _mm_movemask_epi8(same) == 0xFFFF;
}

// Whether the 16 bytes at `at` lie in the page of its first byte. The caller has found every
// byte before `at` to be part of the text, so the byte at `at` is readable (text or
// terminator); a game's text may end just before a page that is not mapped (a literal at a
// section's end, a buffer at a region's end), and page protection never changes inside a
// page, so a load that stays in that page cannot fault.
inline bool BlockInPage(const char* at) {
  constexpr uintptr_t kPage = 4096;
  return (reinterpret_cast<uintptr_t>(at) & (kPage - 1)) <= kPage - kTextBlock;
}

// The 16 bytes at `at`, where BlockInPage holds. The bytes past the terminator are loaded but
// never used. They may belong to another object, which is why AddressSanitizer must not
// instrument this one load: it would report them, although what the caller does with the
// block is checked against the byte-by-byte rules by the tests.
[[gnu::no_sanitize_address]] inline __m128i LoadTextBlock(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The 16 bytes of a text from `at`, where every byte before `at` is part of the text: a block
// at once where BlockInPage holds, else byte by byte up to the terminator and never `most`
// bytes or more (the rest of the block is then zero). Either way only the bytes up to the
// terminator and before `most` are the text's; the caller masks off the others.
[[gnu::noinline]] inline __m128i LoadTextBytes(const char* at, std::size_t most) {
  alignas(kTextBlock) char bytes[kTextBlock] = {};
  const std::size_t count = most < kTextBlock ? most : kTextBlock;
  for (std::size_t i = 0; i < count && (bytes[i] = at[i]) != '\0'; ++i) {
  }
  return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
}
inline __m128i LoadTextPart(const char* at, std::size_t most) {
  return BlockInPage(at) ? LoadTextBlock(at) : LoadTextBytes(at, most);
}

// 0xFF where a byte of the block is plain ASCII, 0x01 to 0x7F (as signed bytes, exactly those
// above 0): not the terminator, and not a byte of 0x80 or above that needs converting.
inline __m128i PlainBytes(__m128i block) { return _mm_cmpgt_epi8(block, _mm_setzero_si128()); }

// Bit i set where byte i of the block is not plain ASCII.
inline unsigned EndOrHighBits(__m128i block) {
  return ~static_cast<unsigned>(_mm_movemask_epi8(PlainBytes(block))) & 0xFFFFu;
}

}  // namespace tarvesk
