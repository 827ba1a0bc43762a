#include "text/text_buffer.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tarvesk {
namespace {

// Fills a buffer front to back and silently drops what does not fit, like vsnprintf.
struct TextWriter {
  TextBuffer& target;
  std::size_t length = 0;

  void Put(char c) {
    if (length < kTextSize - 1) target[length++] = c;
  }
  void PutText(const char* text) {
    while (*text != '\0' && length < kTextSize - 1) target[length++] = *text++;
  }
  // As "%0<width>d" (width 0: "%d"): the sign counts towards the width, zeros follow it.
  void PutInteger(int32_t value, int width) {
    // 32-bit arithmetic on purpose: 64-bit division is a slow libgcc call in the game's
    // 32-bit build, twice per digit.
    char digits[12];
    int count = 0;
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) magnitude = 0u - magnitude;
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
      Put('-');
      --width;
    }
    for (int pad = count; pad < width; ++pad) Put('0');
    while (count > 0) Put(digits[--count]);
  }
  void Finish() { target[length] = '\0'; }
};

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

// "%.0f" of any double, byte for byte as the C library prints it: the exact binary value
// rounded to an integer with halves to even, the sign kept where the value rounds to zero,
// and inf and nan spelled as the library spells them. Done on the bits, in integers: the
// library's own formatter runs on the x87 unit, faults where the game unmasks exceptions and
// prints other digits under the game's 24-bit precision.
void PutFloat(TextWriter& writer, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int exponent = static_cast<int>(bits >> 52 & 0x7FF);
  uint64_t mantissa = bits & 0xFFFFFFFFFFFFFull;
  if (exponent == 0x7FF) {
    if (mantissa != 0) {
#ifdef _WIN32
      // MinGW's printf shows no sign on a NaN; the C library of the native build does.
      writer.PutText("nan");
#else
      writer.PutText(negative ? "-nan" : "nan");
#endif
      return;
    }
    writer.PutText(negative ? "-inf" : "inf");
    return;
  }
  if (exponent != 0) mantissa |= 0x10000000000000ull;
  // value = mantissa * 2^power
  const int power = (exponent != 0 ? exponent : 1) - 1075;
  if (negative) writer.Put('-');
  if (power >= 0) {
    PutWholeNumber(writer, mantissa, power);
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
    writer.PutInteger(static_cast<int32_t>(whole), 0);
  } else {
    PutWholeNumber(writer, whole, 0);
  }
}

// Formats the conversions the presence texts use (%s, %d, %0Nd, %.0f, %%) directly; general printf
// costs about a thousand instructions per call on every game tick. Gives false at the first
// conversion it does not handle.
bool PrintDirect(TextWriter& writer, const char* format, std::va_list arguments) {
  for (const char* f = format; *f != '\0'; ++f) {
    if (*f != '%') {
      writer.Put(*f);
      continue;
    }
    ++f;
    if (*f == '%') {
      writer.Put('%');
    } else if (*f == 's') {
      writer.PutText(va_arg(arguments, const char*));
    } else if (*f == 'd') {
      writer.PutInteger(va_arg(arguments, int), 0);
    } else if (f[0] == '0' && f[1] >= '1' && f[1] <= '9' && f[2] == 'd') {
      writer.PutInteger(va_arg(arguments, int), f[1] - '0');
      f += 2;
    } else if (f[0] == '.' && f[1] == '0' && f[2] == 'f') {
      PutFloat(writer, va_arg(arguments, double));
      f += 2;
    } else {
      return false;
    }
  }
  return true;
}

// Conversions no presence text uses go to the C library, whose formatter on 32-bit x86 runs
// on the x87 unit: it gets the x87 unit's default state (all exceptions masked, 64-bit
// precision) for the call, and the caller's control word back after, with the flags it
// raised cleared so that none is pending when an unmasked exception is restored.
void PrintWithLibrary(TextBuffer& target, const char* format, std::va_list arguments) {
#if defined(__i386__)
  uint16_t callerControl = 0;
  const uint16_t defaultControl = 0x037F;
  asm volatile("fnstcw %0\n\tfldcw %1" : "=m"(callerControl) : "m"(defaultControl) : "memory");
  std::vsnprintf(target, sizeof target, format, arguments);
  asm volatile("fnclex\n\tfldcw %0" : : "m"(callerControl) : "memory");
#else
  std::vsnprintf(target, sizeof target, format, arguments);
#endif
}

}  // namespace

void CopyText(TextBuffer& target, const char* source) {
  std::size_t length = 0;
  while (length < kTextSize - 1 && source[length] != '\0') ++length;
  std::memcpy(target, source, length);
  target[length] = '\0';
}

void PrintText(TextBuffer& target, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list again;
  va_copy(again, arguments);
  TextWriter writer{target};
  if (PrintDirect(writer, format, arguments)) {
    writer.Finish();
  } else {
    PrintWithLibrary(target, format, again);
  }
  va_end(again);
  va_end(arguments);
}

}  // namespace tarvesk
