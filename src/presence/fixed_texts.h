// Texts that cannot change: those in the plug-in's own read-only data, its literals and the
// texts of its tables. A slot filled from one holds it for as long as nothing else is written
// into it, so the same pointer given again is the same text and need not be compared; the
// composer gives the same fixed texts ("world_pursuit", "Pursuit", a car's key and name) on
// every publish of every tick.
#pragma once

#include <cstdint>

namespace tarvesk {

struct FixedTexts {
  uintptr_t begin = 0;
  uintptr_t end = 0;

  bool Holds(const char* text) const {
    const auto at = reinterpret_cast<uintptr_t>(text);
    return at >= begin && at < end;
  }
};

// Where the plug-in's read-only data lies, from its own image as loaded; an empty range (no
// text counts as fixed) where that cannot be told.
FixedTexts FindFixedTexts();

}  // namespace tarvesk
