// Writes a text front to back straight into its final buffer, so that a composed text is not
// printed into a temporary first and copied again: each piece is appended where it belongs.
// Like snprintf into a TextBuffer, what does not fit in kTextSize - 1 bytes is dropped, and the
// buffer is terminated after every piece, so it can be handed on at any point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/text_buffer.h"

namespace tarvesk {

namespace text_writer_detail {

// Two overlapping moves of `size` bytes cover any length from size to 2 * size, and touch no
// byte outside it.
template <std::size_t size>
[[gnu::always_inline]] inline void CopyEnds(char* to, const char* from, std::size_t length) {
  char head[size];
  char tail[size];
  std::memcpy(head, from, size);
  std::memcpy(tail, from + length - size, size);
  std::memcpy(to, head, size);
  std::memcpy(to + length - size, tail, size);
}

// A loop of single bytes costs several instructions a byte; these are a few moves a text.
[[gnu::always_inline]] inline void CopyBytes(char* to, const char* from, std::size_t length) {
  if (length >= 16) {
    for (std::size_t at = 0; at + 16 < length; at += 16) std::memcpy(to + at, from + at, 16);
    std::memcpy(to + length - 16, from + length - 16, 16);
  } else if (length >= 8) {
    CopyEnds<8>(to, from, length);
  } else if (length >= 4) {
    CopyEnds<4>(to, from, length);
  } else if (length >= 2) {
    CopyEnds<2>(to, from, length);
  } else if (length == 1) {
    *to = *from;
  }
}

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
  explicit TextWriter(TextBuffer& target) : start_(target), at_(target) { *at_ = '\0'; }
  // Goes on after the text already in target (at most its first kTextSize - 1 bytes).
  static TextWriter Appending(TextBuffer& target);

  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  void Put(char c) {
    if (at_ == start_ + (kTextSize - 1)) return;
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
  void PutInteger(int32_t value, int width = 0);
  // As "%.0f", for every double: halves to even, -0, inf, nan and values of any size.
  void PutWhole(double value);
  // The digits with a comma before each group of three from 1000 up; a negative value is
  // written plain, as "%d" would.
  void PutGrouped(int32_t value);
  // The first `length` bytes of text (no NUL among them), or what of them fits.
  void PutBytes(const char* text, std::size_t length);

  std::size_t Length() const { return static_cast<std::size_t>(at_ - start_); }
  std::size_t Room() const { return kTextSize - 1 - Length(); }
  const char* Text() const { return start_; }

 private:
  TextWriter(char* start, char* at) : start_(start), at_(at) {}

  char* start_;
  char* at_;  // always at the terminator
};

// The offset of the first byte of text that is a NUL or `stop`, looked for 16 bytes at a time;
// an answer of `limit` or more only says that none is before `limit`.
std::size_t SpanUntil(const char* text, char stop, std::size_t limit);

}  // namespace tarvesk
