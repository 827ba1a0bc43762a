// Writes a text front to back straight into its final buffer, so that a composed text is not
// printed into a temporary first and copied again: each piece is appended where it belongs.
// Like snprintf into a TextBuffer, what does not fit in kTextSize - 1 bytes is dropped, and the
// buffer is terminated after every piece, so it can be handed on at any point.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/text_buffer.h"

namespace tarvesk {

namespace text_writer_detail {

// A loop of single bytes costs several instructions a byte; this is a few moves a piece. Two
// overlapping moves of one size cover every length from that size to twice it, and touch no
// byte outside [0, length).
[[gnu::always_inline]] inline void CopyBytes(char* to, const char* from, std::size_t length) {
  if (length >= 16) {
    for (std::size_t at = 0; at + 16 < length; at += 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + length - 16),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + length - 16)));
  } else if (length >= 8) {
    const __m128i head = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
    const __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + length - 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), head);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + length - 8), tail);
  } else if (length >= 4) {
    uint32_t head = 0;
    uint32_t tail = 0;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + length - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + length - 4, &tail, 4);
  } else if (length != 0) {
    // 1 to 3 bytes: the first, the middle and the last, some of them the same byte.
    const char first = from[0];
    const char middle = from[length / 2];
    const char last = from[length - 1];
    to[0] = first;
    to[length / 2] = middle;
    to[length - 1] = last;
  }
}

// "00" to "99": two digits per division by 100 instead of one per division by 10.
struct DigitPairs {
  char digits[200];
  constexpr DigitPairs() : digits() {
    for (int pair = 0; pair < 100; ++pair) {
      digits[2 * pair] = static_cast<char>('0' + pair / 10);
      digits[2 * pair + 1] = static_cast<char>('0' + pair % 10);
    }
  }
};
inline constexpr DigitPairs kDigitPairs;

inline void PutPair(char* at, uint32_t pair) { std::memcpy(at, kDigitPairs.digits + 2 * pair, 2); }

}  // namespace text_writer_detail

// A piece of text fixed at compile time, with its length counted then: the writer copies it
// without looking for its end. Only a constant can become one (the constructor runs in the
// compiler), so a buffer whose contents change cannot be taken for a literal by mistake.
struct Literal {
  template <std::size_t N>
  consteval Literal(const char (&constant)[N]) : text(constant), length(0) {  // NOLINT: implicit
    while (length < N && constant[length] != '\0') ++length;
  }
  const char* text;
  std::size_t length;
};

class TextWriter {
 public:
  // Starts an empty text in target.
  explicit TextWriter(TextBuffer& target) : at_(target), end_(target + (kTextSize - 1)) {
    *at_ = '\0';
  }
  // Goes on after the text already in target (at most its first kTextSize - 1 bytes).
  static TextWriter Appending(TextBuffer& target);

  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  void Put(char c) {
    if (at_ == end_) return;
    *at_++ = c;
    *at_ = '\0';
  }
  // Where the whole literal fits, its length is known here and the copy is a few moves.
  [[gnu::always_inline]] void PutLiteral(Literal text) {
    if (text.length <= Room()) {
      text_writer_detail::CopyBytes(at_, text.text, text.length);
      at_ += text.length;
      *at_ = '\0';
    } else {
      PutBytes(text.text, text.length);
    }
  }
  // A NUL-terminated text, whatever its length: only what fits is read and copied.
  void PutText(const char* text);
  // As "%0<width>d" (width 0: "%d"): the sign counts towards the width, zeros follow it.
  // A clock's two-digit field is written here, in a few moves.
  [[gnu::always_inline]] void PutInteger(int32_t value, int width = 0) {
    if (width == 2 && static_cast<uint32_t>(value) < 100 && Room() >= 2) {
      text_writer_detail::PutPair(at_, static_cast<uint32_t>(value));
      at_ += 2;
      *at_ = '\0';
      return;
    }
    PutIntegerOfAnyWidth(value, width);
  }
  // As "%.0f", for every double: halves to even, -0, inf, nan and values of any size.
  void PutWhole(double value);
  // The digits with a comma before each group of three from 1000 up; a negative value is
  // written plain, as "%d" would.
  void PutGrouped(int32_t value);
  // The first `length` bytes of text (no NUL among them), or what of them fits.
  [[gnu::always_inline]] void PutBytes(const char* text, std::size_t length) {
    if (length > Room()) length = Room();
    text_writer_detail::CopyBytes(at_, text, length);
    at_ += length;
    *at_ = '\0';
  }

  std::size_t Length() const { return kTextSize - 1 - Room(); }
  std::size_t Room() const { return static_cast<std::size_t>(end_ - at_); }

 private:
  TextWriter(char* at, char* end) : at_(at), end_(end) {}
  void PutIntegerOfAnyWidth(int32_t value, int width);

  char* at_;   // always at the terminator
  char* end_;  // the last byte, kept for the terminator
};

// The offset of the first byte of text that is a NUL or `stop`, looked for 16 bytes at a time;
// an answer of `limit` or more only says that none is before `limit`.
std::size_t SpanUntil(const char* text, char stop, std::size_t limit);

}  // namespace tarvesk
