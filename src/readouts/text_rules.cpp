#include "readouts/text_rules.h"

#include <emmintrin.h>

#include <cstdint>

namespace tarvesk {

void GroupThousands(TextWriter& text, int32_t value, GroupVariant variant) {
  if (variant == GroupVariant::kCash) text.PutLiteral("Cash: ");
  text.PutGrouped(value);
  if (variant == GroupVariant::kPoints) text.PutLiteral(" pts");
}

void GroupThousands(TextBuffer& text, int32_t value, GroupVariant variant) {
  TextWriter writer(text);
  GroupThousands(writer, value, variant);
}

namespace {

// Only 11, 12 and 13 themselves count as teens (111 reads "111st"), and a negative number's
// remainder is never 1, 2 or 3, so it always takes "th".
Literal OrdinalSuffix(int32_t number) {
  const int32_t lastDigit = number % 10;
  if (lastDigit == 1 && number != 11) return "st";
  if (lastDigit == 2 && number != 12) return "nd";
  if (lastDigit == 3 && number != 13) return "rd";
  return "th";
}

}  // namespace

void PlaceOrdinal(TextWriter& text, int32_t place) {
  text.PutInteger(place);
  text.PutLiteral(OrdinalSuffix(place));
  text.PutLiteral(" Place");
}

void PlaceOrdinal(TextBuffer& text, int32_t place) {
  TextWriter writer(text);
  PlaceOrdinal(writer, place);
}

void LapOrdinal(TextWriter& text, int32_t lap, int32_t totalLaps) {
  if (lap == totalLaps) {
    text.PutLiteral("Final Lap");
    return;
  }
  text.PutInteger(lap);
  text.PutLiteral(OrdinalSuffix(lap));
  text.PutLiteral(" Lap");
}

void FormatRaceClock(TextWriter& text, float seconds) {
  // The minute and hour divisions are single precision, each result stored as a float, so the
  // clock turns over exactly where the game's own arithmetic does.
  const float minutesExact = seconds / 60.0f;
  const float hoursExact = minutesExact / 60.0f;
  const int32_t minutes = ToInt32(minutesExact);
  const int32_t hours = ToInt32(hoursExact);
  const double wholeSeconds = FlooredValue(seconds);
  const int32_t secondsOfMinute = ToInt32(wholeSeconds) % 60;
  // Truncated, never rounded: a float just below .15 shows .14.
  const int32_t hundredths = ToInt32((static_cast<double>(seconds) - wholeSeconds) * 100.0);
  // As "%d:%02d:%02d.%02d", "%d:%02d.%02d" or "%d.%02d".
  if (hours != 0) {
    text.PutInteger(hours);
    text.Put(':');
    text.PutInteger(minutes % 60, 2);
    text.Put(':');
    text.PutInteger(secondsOfMinute, 2);
  } else if (minutes != 0) {
    text.PutInteger(minutes);
    text.Put(':');
    text.PutInteger(secondsOfMinute, 2);
  } else {
    text.PutInteger(secondsOfMinute);
  }
  text.Put('.');
  text.PutInteger(hundredths, 2);
}

namespace {

// Lowers the capitals of the 16 bytes at `at` that follow a byte other than a space, the byte
// before them being at[-1]. Lowering never makes or unmakes a space or a capital, so a window
// may overlap one done before.
[[gnu::always_inline]] inline void LowerInsideWords(char* at, bool afterFirst) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 1));
  // 'A' to 'Z' moved to the bottom of the signed range: one comparison finds them.
  const __m128i capital =
      _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(128 - 'A'))),
                     _mm_set1_epi8(static_cast<char>(-128 + 26)));
  __m128i afterSpace = _mm_cmpeq_epi8(before, _mm_set1_epi8(' '));
  // Position 1 is lowered whatever precedes it.
  if (afterFirst) afterSpace = _mm_and_si128(afterSpace, _mm_set_epi32(-1, -1, -1, -256));
  const __m128i lower = _mm_and_si128(_mm_andnot_si128(afterSpace, capital), _mm_set1_epi8(0x20));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_or_si128(bytes, lower));
}

}  // namespace

void TitleCaseName(char* text) {
  if (text[0] == '\0') return;
  // Position 1 is lowered whatever precedes it; later capitals only inside a word. Only the
  // space separates words, so letters after apostrophes and hyphens are lowered too. Done 16
  // bytes at a time, never touching a byte after the terminator.
  const std::size_t length = 1 + SpanUntil(text + 1, '\0', SIZE_MAX);
  if (length <= 16) {
    // A short name is worked on in a copy with room for a whole window.
    char window[32] = {};
    text_writer_detail::CopyBytes(window, text, length);
    LowerInsideWords(window + 1, true);
    text_writer_detail::CopyBytes(text + 1, window + 1, length - 1);
    return;
  }
  std::size_t at = 1;
  for (; at + 16 <= length; at += 16) LowerInsideWords(text + at, at == 1);
  // The rest in one window ending at the terminator; the loop has done position 1.
  if (at < length) LowerInsideWords(text + length - 16, false);
}

}  // namespace tarvesk
