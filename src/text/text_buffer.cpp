#include "text/text_buffer.h"

#include <cmath>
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

// The one float form the presence uses, "%.0f", of a value already rounded or floored: such
// a value within the 32-bit range prints as its integer. Anything else is left to vsnprintf.
bool PutWholeFloat(TextWriter& writer, double value) {
  if (!(value >= -2147483648.0 && value <= 2147483647.0) || value != std::floor(value)) {
    return false;
  }
  if (value == 0.0 && std::signbit(value)) {
    writer.PutText("-0");
    return true;
  }
  writer.PutInteger(static_cast<int32_t>(value), 0);
  return true;
}

// Formats the conversions the presence texts use (%s, %d, %0Nd, %.0f of a whole number, %%)
// directly; general printf costs about a thousand instructions per call on every game tick.
// Gives false at the first conversion it does not handle.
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
      if (!PutWholeFloat(writer, va_arg(arguments, double))) return false;
      f += 2;
    } else {
      return false;
    }
  }
  return true;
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
    std::vsnprintf(target, sizeof target, format, again);
  }
  va_end(again);
  va_end(arguments);
}

}  // namespace tarvesk
