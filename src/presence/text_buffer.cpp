/*
 * Copies a text, cut to fit its buffer.
 */
#include "presence/text_buffer.h"

#include <cstring>

namespace tarvesk {

void CopyText(TextBuffer& target, const char* source) {
  // The bound is tested first, so source[kTextSize - 1] is never read.
  std::size_t length = 0;
  while (length < kTextSize - 1 && source[length] != '\0') ++length;
  std::memcpy(target, source, length);
  target[length] = '\0';
}

}  // namespace tarvesk
