// Fixed maps from a text or a signed 32-bit number to a fixed text, as compile-time data: no
// start-up code runs to build them and no lookup allocates. Callers ask Contains first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvesk {

struct TextRow {
  const char* key;
  const char* value;
};

struct NumberRow {
  int32_t key;
  const char* value;
};

template <std::size_t N>
struct TextTable {
  TextRow rows[N];

  static constexpr std::size_t size() { return N; }
  bool Contains(const char* key) const;
  const char* Value(const char* key) const;
};

template <std::size_t N>
struct NumberTable {
  NumberRow rows[N];

  static constexpr std::size_t size() { return N; }
  bool Contains(int32_t key) const;
  const char* Value(int32_t key) const;
};

}  // namespace tarvesk
