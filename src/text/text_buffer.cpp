#include "text/text_buffer.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "text/text_writer.h"

namespace tarvesk {
namespace {

// Formats the conversions the presence texts use (%s, %d, %0Nd, %.0f, %%) directly; general printf
// costs about a thousand instructions per call on every game tick. The literal text between
// conversions goes over in one piece. Gives false at the first conversion it does not handle.
bool PrintDirect(TextWriter& writer, const char* format, std::va_list arguments) {
  const char* f = format;
  for (;;) {
    if (*f != '%' && *f != '\0') {
      const std::size_t literal = SpanUntil(f, '%', SIZE_MAX);
      writer.PutBytes(f, literal);
      f += literal;
    }
    if (*f == '\0') return true;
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
      writer.PutWhole(va_arg(arguments, double));
      f += 2;
    } else {
      return false;
    }
    ++f;
  }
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

void CopyText(TextBuffer& target, const char* source) { TextWriter(target).PutText(source); }

void PrintText(TextBuffer& target, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list again;
  va_copy(again, arguments);
  TextWriter writer(target);
  if (!PrintDirect(writer, format, arguments)) PrintWithLibrary(target, format, again);
  va_end(again);
  va_end(arguments);
}

}  // namespace tarvesk
