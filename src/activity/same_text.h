// Comparing a text the game gave with one of the composer's fixed texts, on the tick.
#pragma once

namespace tarvesk {

// Inline rather than the C runtime's strcmp: the answer is nearly always "no" at the first byte,
// and a call into the C runtime costs more than that (Wine's takes some seventy instructions).
inline bool SameText(const char* text, const char* fixed) {
  int at = 0;
  while (fixed[at] != '\0' && text[at] == fixed[at]) ++at;
  return text[at] == fixed[at];
}

}  // namespace tarvesk
