// The text form shared by the recording discord-rpc.dll and the simulated game, so both write
// one log in one notation: printable ASCII stays, '"' and '\' are escaped, every other byte
// becomes \xNN, and a null pointer is the bare word null (never the same as "").
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace tarvesk::logtext {

// A line under construction; what does not fit is cut and marked, never overrun.
struct Line {
  char text[4096];
  size_t length;
  bool cut;
};

inline void Begin(Line& line) {
  line.length = 0;
  line.cut = false;
  line.text[0] = '\0';
}

inline void PutChar(Line& line, char c) {
  // Room is kept for the cut mark and the line end.
  if (line.length + 16 >= sizeof line.text) {
    line.cut = true;
    return;
  }
  line.text[line.length++] = c;
  line.text[line.length] = '\0';
}

inline void Put(Line& line, const char* text) {
  while (*text != '\0') PutChar(line, *text++);
}

inline void PutHexDigits(Line& line, uint32_t value, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    PutChar(line, kHex[(value >> shift) & 0xF]);
}

// 0x followed by at least eight hex digits, as addresses and bit patterns are shown.
inline void PutHex(Line& line, uint32_t value) {
  Put(line, "0x");
  PutHexDigits(line, value, 8);
}

inline void PutInt(Line& line, int64_t value) {
  char digits[24];
  int count = 0;
  // Negated in unsigned arithmetic so that the smallest value prints too.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) PutChar(line, '-');
  while (count > 0) PutChar(line, digits[--count]);
}

// A text the way the log shows it. Texts longer than the limit are cut with a visible mark:
// nothing the plug-in sends is meant to come near it.
inline void PutQuoted(Line& line, const char* text) {
  if (text == nullptr) {
    Put(line, "null");
    return;
  }
  PutChar(line, '"');
  size_t count = 0;
  for (; text[count] != '\0' && count < 1024; ++count) {
    const unsigned char c = static_cast<unsigned char>(text[count]);
    if (c == '"' || c == '\\') {
      PutChar(line, '\\');
      PutChar(line, static_cast<char>(c));
    } else if (c >= 0x20 && c < 0x7F) {
      PutChar(line, static_cast<char>(c));
    } else {
      Put(line, "\\x");
      PutHexDigits(line, c, 2);
    }
  }
  PutChar(line, '"');
  if (text[count] != '\0') Put(line, "+more");
}

inline void PutField(Line& line, const char* name, const char* text) {
  PutChar(line, ' ');
  Put(line, name);
  PutChar(line, '=');
  PutQuoted(line, text);
}

inline void PutField(Line& line, const char* name, int64_t value) {
  PutChar(line, ' ');
  Put(line, name);
  PutChar(line, '=');
  PutInt(line, value);
}

// Ends the line; the result is text[0..length) including the newline.
inline void End(Line& line) {
  if (line.cut) {
    const char mark[] = " +cut";
    for (const char* c = mark; *c != '\0'; ++c) line.text[line.length++] = *c;
  }
  line.text[line.length++] = '\n';
  line.text[line.length] = '\0';
}

}  // namespace tarvesk::logtext
