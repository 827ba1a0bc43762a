// Number and name rules shared by the readouts and the composer.
#pragma once

#include <cstdint>

#include "text/text_buffer.h"
#include "text/text_writer.h"

namespace tarvesk {

enum class GroupVariant { kPlain, kPoints, kCash };

// Each rule appends to a text being written; the two the composer also starts a text with can
// write a buffer whole.
void GroupThousands(TextWriter& text, int32_t value, GroupVariant variant);
void GroupThousands(TextBuffer& text, int32_t value, GroupVariant variant);
void PlaceOrdinal(TextWriter& text, int32_t place);
void PlaceOrdinal(TextBuffer& text, int32_t place);
void LapOrdinal(TextWriter& text, int32_t lap, int32_t totalLaps);
void FormatRaceClock(TextWriter& text, float seconds);
// Rewrites a name the game gives in capitals into its display form, in place.
void TitleCaseName(char* text);

// The game's numbers are taken apart bit by bit here, not with the C library's round and
// floor: on 32-bit x86 MinGW's roundf runs on the x87 unit, so it faults where the game
// unmasks x87 exceptions, and a double returned from any call comes back on the x87 stack.
// Inlined, the results stay in SSE registers; being integer work, they are the same under
// any rounding mode, flush-to-zero or unmasked exception the game may have set.

// A float's fields, for the rules below.
struct FloatFields {
  uint32_t bits;
  uint32_t exponent;  // biased: 127 is 2^0, 150 and above have no fraction bits left
  uint32_t mantissa;  // with the leading 1
  bool negative;
};
[[gnu::always_inline]] inline FloatFields FieldsOf(float value) {
  uint32_t bits = 0;
  __builtin_memcpy(&bits, &value, sizeof bits);
  return {bits, bits >> 23 & 0xFFu, (bits & 0x7FFFFFu) | 0x800000u, (bits >> 31) != 0};
}
[[gnu::always_inline]] inline double Signed(uint32_t whole, bool negative) {
  const double magnitude = static_cast<double>(static_cast<int32_t>(whole));
  return negative ? -magnitude : magnitude;
}

// The magnitude of a float with fraction bits left (exponent 126 to 149), rounded half away
// from zero, and (exponent 127 to 149) rounded down, the sign taken into account: the one bit
// logic behind both the double and the 32-bit integer forms below.
[[gnu::always_inline]] inline uint32_t RoundedMagnitude(FloatFields f) {
  const uint32_t shift = 150 - f.exponent;  // 1 to 24 fraction bits
  return (f.mantissa >> shift) + (f.mantissa >> (shift - 1) & 1u);
}
[[gnu::always_inline]] inline uint32_t FlooredMagnitude(FloatFields f) {
  const uint32_t shift = 150 - f.exponent;  // 1 to 23 fraction bits
  const bool fraction = (f.mantissa & ((1u << shift) - 1u)) != 0;
  return (f.mantissa >> shift) + (f.negative && fraction ? 1u : 0u);
}

// Halves away from zero, on the float widened to double (std::round's answer).
[[gnu::always_inline]] inline double RoundedValue(float value) {
  const FloatFields f = FieldsOf(value);
  if (f.exponent >= 150) return static_cast<double>(value);  // whole already, inf or NaN
  if (f.exponent < 126) return f.negative ? -0.0 : 0.0;      // below one half
  return Signed(RoundedMagnitude(f), f.negative);
}

// The float widened to double, rounded down (std::floor's answer).
[[gnu::always_inline]] inline double FlooredValue(float value) {
  const FloatFields f = FieldsOf(value);
  if (f.exponent >= 150) return static_cast<double>(value);  // whole already, inf or NaN
  if (f.exponent < 127) {                                    // below one: 0, -0 or -1
    if ((f.bits & 0x7FFFFFFFu) == 0) return static_cast<double>(value);
    return f.negative ? -1.0 : 0.0;
  }
  return Signed(FlooredMagnitude(f), f.negative);
}

// Truncates toward zero; a value outside the 32-bit range or not a number gives INT32_MIN,
// the one "indefinite" integer x86 gives for them (a plain cast would be undefined).
[[gnu::always_inline]] inline int32_t ToInt32(double value) {
  uint64_t bits = 0;
  __builtin_memcpy(&bits, &value, sizeof bits);
  const uint32_t exponent = static_cast<uint32_t>(bits >> 52 & 0x7FFu);
  if (exponent >= 1023 + 31) return INT32_MIN;  // 2^31 and beyond, inf, NaN; -2^31 itself
  if (exponent < 1023) return 0;                // below one
  const uint64_t mantissa = (bits & 0xFFFFFFFFFFFFFull) | 0x10000000000000ull;
  const int32_t magnitude = static_cast<int32_t>(mantissa >> (1023 + 52 - exponent));
  return (bits >> 63) != 0 ? -magnitude : magnitude;
}

// ToInt32 of the float widened, in 32-bit integer work: a float's fields are at hand where a
// double's take two registers each on the game's 32-bit build.
[[gnu::always_inline]] inline int32_t ToInt32(float value) {
  const FloatFields f = FieldsOf(value);
  if (f.exponent >= 127 + 31) return INT32_MIN;  // 2^31 and beyond, inf, NaN; -2^31 itself
  if (f.exponent < 127) return 0;                // below one
  // 1 to 2^31 - 1: the mantissa shifted to the binary point, right or left of it.
  const uint32_t magnitude =
      f.exponent <= 150 ? f.mantissa >> (150 - f.exponent) : f.mantissa << (f.exponent - 150);
  return f.negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
}

// ToInt32(FlooredValue(value)) and ToInt32(RoundedValue(value)), without the double between.
[[gnu::always_inline]] inline int32_t FlooredInt32(float value) {
  const FloatFields f = FieldsOf(value);
  if (f.exponent >= 150) return ToInt32(value);  // whole already, inf or NaN
  if (f.exponent < 127) return f.negative && (f.bits & 0x7FFFFFFFu) != 0 ? -1 : 0;
  const auto whole = static_cast<int32_t>(FlooredMagnitude(f));
  return f.negative ? -whole : whole;
}
[[gnu::always_inline]] inline int32_t RoundedInt32(float value) {
  const FloatFields f = FieldsOf(value);
  if (f.exponent >= 150) return ToInt32(value);  // whole already, inf or NaN
  if (f.exponent < 126) return 0;                // below one half
  const auto whole = static_cast<int32_t>(RoundedMagnitude(f));
  return f.negative ? -whole : whole;
}

}  // namespace tarvesk
