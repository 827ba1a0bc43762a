// The composer writes each text piece by piece with a TextWriter, each piece the way a printf
// conversion would have written it. Tests hold that to the C library's own answer by reading a
// printf format and putting each conversion through the writer: what the writer puts must then
// be vsnprintf's text of the same format and arguments to the byte. Only the conversions the
// writer has a counterpart for are read (%s, %d, %0Nd with N from 1 to 9, %.0f, %%); any other
// is a fault in the test itself and aborts.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/text_writer.h"

namespace tarvesk::test {

inline void WriteFormatList(TextBuffer& target, const char* format, std::va_list arguments) {
  TextWriter writer(target);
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
      writer.PutWhole(va_arg(arguments, double));
      f += 2;
    } else {
      std::fprintf(stderr, "WriteFormat: no writer counterpart for the conversion in \"%s\"\n",
                   format);
      std::abort();
    }
  }
}

// The format's text with every conversion put through a TextWriter into target.
[[gnu::format(printf, 2, 3)]] inline void WriteFormat(TextBuffer& target, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  WriteFormatList(target, format, arguments);
  va_end(arguments);
}

}  // namespace tarvesk::test
