#include "text/text_writer.h"

#include <emmintrin.h>

namespace tarvesk {
namespace {

// Bit i is set where byte i of the 16-byte block at an aligned address is NUL or `stop`.
[[gnu::always_inline]] inline uint32_t EndsIn(uintptr_t block, __m128i stops) {
  const __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
  const __m128i ends =
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()), _mm_cmpeq_epi8(bytes, stops));
  return static_cast<uint32_t>(_mm_movemask_epi8(ends));
}

// ",000" to ",999": a comma and a group of three digits in one move, for PutGrouped.
struct CommaGroups {
  char bytes[4000];
  constexpr CommaGroups() : bytes() {
    for (int group = 0; group < 1000; ++group) {
      bytes[4 * group] = ',';
      bytes[4 * group + 1] = static_cast<char>('0' + group / 100);
      bytes[4 * group + 2] = static_cast<char>('0' + group / 10 % 10);
      bytes[4 * group + 3] = static_cast<char>('0' + group % 10);
    }
  }
};
constexpr CommaGroups kCommaGroups;

using text_writer_detail::PutPair;

// Writes the decimal digits of magnitude so that they end just before `end`; gives the first.
[[gnu::always_inline]] inline char* DigitsBefore(char* end, uint32_t magnitude) {
  // Four digits per division by 10000; below 10000, x * 5243 >> 19 is x / 100 exactly.
  while (magnitude >= 10000) {
    const uint32_t four = magnitude % 10000;
    magnitude /= 10000;
    const uint32_t high = four * 5243 >> 19;
    end -= 4;
    PutPair(end, high);
    PutPair(end + 2, four - 100 * high);
  }
  if (magnitude >= 100) {
    const uint32_t high = magnitude * 5243 >> 19;
    end -= 2;
    PutPair(end, magnitude - 100 * high);
    magnitude = high;
  }
  if (magnitude >= 10) {
    end -= 2;
    PutPair(end, magnitude);
  } else {
    *--end = static_cast<char>('0' + magnitude);
  }
  return end;
}

// The number of decimal digits of value, 1 for 0: from the position of its highest bit
// (log10(2) is about 1233 / 4096), corrected by one comparison.
std::size_t DigitCount(uint32_t value) {
  static constexpr uint32_t kPowers[10] = {1,      10,      100,      1000,      10000,
                                           100000, 1000000, 10000000, 100000000, 1000000000};
  const uint32_t nonzero = value | 1u;
  const uint32_t estimate = static_cast<uint32_t>(32 - __builtin_clz(nonzero)) * 1233u >> 12;
  return estimate + (nonzero >= kPowers[estimate] ? 1u : 0u);
}

uint32_t Magnitude(int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  return value < 0 ? 0u - bits : bits;
}

// Digits of a whole number of any size, for "%.0f" beyond the 32-bit range: the number is
// whole << shift, built up in base 10^9 (a double reaches 2^1024, 309 digits).
void PutWholeNumber(TextWriter& writer, uint64_t whole, int shift) {
  constexpr uint32_t kBase = 1000000000u;
  uint32_t limbs[36] = {};  // least significant first
  int count = 0;
  do {
    limbs[count++] = static_cast<uint32_t>(whole % kBase);
    whole /= kBase;
  } while (whole != 0);
  for (; shift > 0; shift -= 28) {
    const int step = shift < 28 ? shift : 28;
    uint64_t carry = 0;
    for (int at = 0; at < count; ++at) {
      const uint64_t product = (static_cast<uint64_t>(limbs[at]) << step) + carry;
      limbs[at] = static_cast<uint32_t>(product % kBase);
      carry = product / kBase;
    }
    while (carry != 0) {
      limbs[count++] = static_cast<uint32_t>(carry % kBase);
      carry /= kBase;
    }
  }
  writer.PutInteger(static_cast<int32_t>(limbs[count - 1]), 0);
  for (int at = count - 2; at >= 0; --at) writer.PutInteger(static_cast<int32_t>(limbs[at]), 9);
}

}  // namespace

// Aligned 16-byte loads never cross a page, so reading the whole block that holds a text's
// last byte is safe wherever the text ends; the bytes after the end are read but never used.
// The sanitizers would take that read for an overflow of the text, so this one function is
// left out of them: what the writer then copies is checked as usual.
__attribute__((no_sanitize("address", "thread"))) std::size_t SpanUntil(const char* text, char stop,
                                                                        std::size_t limit) {
  const __m128i stops = _mm_set1_epi8(stop);
  const uintptr_t address = reinterpret_cast<uintptr_t>(text);
  const uintptr_t misalignment = address & 15u;
  const uint32_t first = EndsIn(address - misalignment, stops) >> misalignment;
  if (first != 0) return static_cast<std::size_t>(__builtin_ctz(first));
  std::size_t span = 16 - misalignment;
  while (span < limit) {
    const uint32_t found = EndsIn(address + span, stops);
    if (found != 0) return span + static_cast<std::size_t>(__builtin_ctz(found));
    span += 16;
  }
  return span;
}

TextWriter TextWriter::Appending(TextBuffer& target) {
  const std::size_t length = SpanUntil(target, '\0', kTextSize - 1);
  char* const at = target + (length < kTextSize - 1 ? length : kTextSize - 1);
  *at = '\0';
  return TextWriter(at, target + (kTextSize - 1));
}

void TextWriter::PutText(const char* text) {
  // An empty text, as many a game-given name is, costs no scan.
  if (*text == '\0') return;
  PutBytes(text, SpanUntil(text, '\0', Room()));
}

void TextWriter::PutIntegerOfAnyWidth(int32_t value, int width) {
  // "%d" where room is left for a sign and any number of digits, first: the common case.
  if (Room() >= 11 && width <= 1) {
    const uint32_t magnitude = Magnitude(value);
    if (value < 0) *at_++ = '-';
    at_ += DigitCount(magnitude);
    DigitsBefore(at_, magnitude);
    *at_ = '\0';
    return;
  }
  const uint32_t magnitude = Magnitude(value);
  const std::size_t sign = value < 0 ? 1 : 0;
  const std::size_t digits = DigitCount(magnitude);
  const std::size_t zeros =
      static_cast<std::size_t>(width) > sign + digits ? width - sign - digits : 0;
  const std::size_t length = sign + zeros + digits;
  if (length <= Room()) {
    // Written in place, the last digit first.
    if (sign != 0) at_[0] = '-';
    for (std::size_t zero = sign; zero < sign + zeros; ++zero) at_[zero] = '0';
    at_ += length;
    DigitsBefore(at_, magnitude);
    *at_ = '\0';
    return;
  }
  // Cut at the end of the buffer: what fits of the same text.
  if (sign != 0) Put('-');
  for (std::size_t zero = 0; zero < zeros; ++zero) Put('0');
  char text[10];
  DigitsBefore(text + digits, magnitude);
  PutBytes(text, digits);
}

void TextWriter::PutGrouped(int32_t value) {
  if (value < 1000) {
    PutInteger(value, 0);
    return;
  }
  uint32_t magnitude = static_cast<uint32_t>(value);
  const std::size_t digits = DigitCount(magnitude);
  const std::size_t length = digits + (digits - 1) / 3;
  // In place where it fits, else through a buffer of its own (INT32_MAX: 10 digits, 3 commas).
  char cut[13];
  char* const end = length <= Room() ? at_ + length : cut + length;
  char* first = end;
  while (magnitude >= 1000) {
    first -= 4;
    std::memcpy(first, kCommaGroups.bytes + 4 * (magnitude % 1000), 4);
    magnitude /= 1000;
  }
  DigitsBefore(first, magnitude);
  if (end == at_ + length) {
    at_ = end;
    *at_ = '\0';
  } else {
    PutBytes(cut, length);
  }
}

// "%.0f" of any double, byte for byte as the C library prints it: the exact binary value
// rounded to an integer with halves to even, the sign kept where the value rounds to zero,
// and inf and nan spelled as the library spells them. Done on the bits, in integers: the
// library's own formatter runs on the x87 unit, faults where the game unmasks exceptions and
// prints other digits under the game's 24-bit precision.
void TextWriter::PutWhole(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int exponent = static_cast<int>(bits >> 52 & 0x7FF);
  uint64_t mantissa = bits & 0xFFFFFFFFFFFFFull;
  if (exponent == 0x7FF) {
    if (mantissa != 0) {
#ifdef _WIN32
      // MinGW's printf shows no sign on a NaN; the C library of the native build does.
      PutLiteral("nan");
#else
      if (negative) {
        PutLiteral("-nan");
      } else {
        PutLiteral("nan");
      }
#endif
      return;
    }
    if (negative) {
      PutLiteral("-inf");
    } else {
      PutLiteral("inf");
    }
    return;
  }
  // A whole number from 1 to 2^31 - 1, as the readouts give, needs no rounding: its digits
  // at once, found in 32-bit halves (the game's build has no 64-bit shifts).
  if (exponent >= 1023 && exponent <= 1023 + 30) {
    const uint32_t high = static_cast<uint32_t>(bits >> 32 & 0xFFFFF) | 0x100000u;
    const auto low = static_cast<uint32_t>(bits);
    const int below = 1075 - exponent;  // 22 to 52 bits below the binary point
    const bool whole = below >= 32 ? low == 0 && (high & ((1u << (below - 32)) - 1u)) == 0
                                   : (low & ((1u << below) - 1u)) == 0;
    if (whole) {
      const uint32_t magnitude =
          below >= 32 ? high >> (below - 32) : high << (32 - below) | low >> below;
      if (negative) Put('-');
      PutIntegerOfAnyWidth(static_cast<int32_t>(magnitude), 0);
      return;
    }
  }
  if (exponent != 0) mantissa |= 0x10000000000000ull;
  // value = mantissa * 2^power
  const int power = (exponent != 0 ? exponent : 1) - 1075;
  if (negative) Put('-');
  if (power >= 0) {
    PutWholeNumber(*this, mantissa, power);
    return;
  }
  uint64_t whole = 0;
  if (power >= -53) {
    const int shift = -power;
    whole = mantissa >> shift;
    const uint64_t rest = mantissa & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  }
  if (whole <= 0x7FFFFFFFu) {
    PutInteger(static_cast<int32_t>(whole), 0);
  } else {
    PutWholeNumber(*this, whole, 0);
  }
}

}  // namespace tarvesk
