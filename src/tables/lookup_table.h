// Fixed maps from a text or a signed 32-bit number to a fixed text, as compile-time data: no
// start-up code runs to build them and no lookup allocates. Find (or FindRow) answers in one
// search.
//
// The rows are written in their natural order and sorted by key while compiling (texts as
// unsigned byte strings, numbers as signed integers), so a lookup is a binary search. A key
// given twice does not compile.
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
  // A null key is absent: the game's car-name pointers may hold 0.
  bool Contains(const char* key) const;
  // The stored text, or "" for a key without a row.
  const char* Value(const char* key) const;
  // The stored text, or null for a key without a row: Contains and Value in one search.
  const char* Find(const char* key) const;
  // The key's row, or null: for what is kept beside the rows at the same place.
  const TextRow* FindRow(const char* key) const;
};

template <std::size_t N>
struct NumberTable {
  NumberRow rows[N];

  static constexpr std::size_t size() { return N; }
  bool Contains(int32_t key) const;
  // The stored text, or "" for a key without a row.
  const char* Value(int32_t key) const;
  // The stored text, or null for a key without a row.
  const char* Find(int32_t key) const;
};

namespace lookup_detail {

// strcmp's order (bytes as unsigned char, a prefix first), usable while compiling.
constexpr int CompareText(const char* a, const char* b) {
  std::size_t i = 0;
  while (a[i] != '\0' && a[i] == b[i]) ++i;
  const auto left = static_cast<unsigned char>(a[i]);
  const auto right = static_cast<unsigned char>(b[i]);
  return left < right ? -1 : (left > right ? 1 : 0);
}

constexpr int CompareKeys(const TextRow& a, const TextRow& b) { return CompareText(a.key, b.key); }
constexpr int CompareKeys(const NumberRow& a, const NumberRow& b) {
  return a.key < b.key ? -1 : (a.key > b.key ? 1 : 0);
}

template <typename Row, std::size_t N>
constexpr void SortRows(Row (&rows)[N]) {
  for (std::size_t i = 1; i < N; ++i) {
    const Row moving = rows[i];
    std::size_t j = i;
    for (; j > 0 && CompareKeys(moving, rows[j - 1]) < 0; --j) rows[j] = rows[j - 1];
    rows[j] = moving;
  }
}

template <typename Row, std::size_t N>
constexpr bool StrictlyAscending(const Row (&rows)[N]) {
  for (std::size_t i = 1; i < N; ++i) {
    if (CompareKeys(rows[i - 1], rows[i]) >= 0) return false;
  }
  return true;
}

// Not constexpr on purpose: reaching it while compiling stops the build.
void KeyGivenTwice();

// Inline rather than the C runtime's strcmp: a lookup runs on every game tick, and a call
// per probed row costs more than the few bytes it usually compares.
inline int Compare(const char* rowKey, const char* key) { return CompareText(rowKey, key); }
inline int Compare(int32_t rowKey, int32_t key) {
  return rowKey < key ? -1 : (rowKey > key ? 1 : 0);
}

template <typename Row, std::size_t N, typename Key>
const Row* FindRow(const Row (&rows)[N], Key key) {
  std::size_t low = 0;
  std::size_t high = N;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const int order = Compare(rows[middle].key, key);
    if (order == 0) return &rows[middle];
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return nullptr;
}

}  // namespace lookup_detail

// Builds a table from rows in any order; fails to compile on a repeated key.
template <std::size_t N>
consteval TextTable<N> SortedTable(TextTable<N> table) {
  lookup_detail::SortRows(table.rows);
  if (!lookup_detail::StrictlyAscending(table.rows)) lookup_detail::KeyGivenTwice();
  return table;
}

template <std::size_t N>
consteval NumberTable<N> SortedTable(NumberTable<N> table) {
  lookup_detail::SortRows(table.rows);
  if (!lookup_detail::StrictlyAscending(table.rows)) lookup_detail::KeyGivenTwice();
  return table;
}

template <std::size_t N>
bool TextTable<N>::Contains(const char* key) const {
  return FindRow(key) != nullptr;
}

template <std::size_t N>
const char* TextTable<N>::Value(const char* key) const {
  const TextRow* row = FindRow(key);
  return row != nullptr ? row->value : "";
}

template <std::size_t N>
const char* TextTable<N>::Find(const char* key) const {
  const TextRow* row = FindRow(key);
  return row != nullptr ? row->value : nullptr;
}

template <std::size_t N>
const TextRow* TextTable<N>::FindRow(const char* key) const {
  return key != nullptr ? lookup_detail::FindRow(rows, key) : nullptr;
}

template <std::size_t N>
bool NumberTable<N>::Contains(int32_t key) const {
  return lookup_detail::FindRow(rows, key) != nullptr;
}

template <std::size_t N>
const char* NumberTable<N>::Value(int32_t key) const {
  const NumberRow* row = lookup_detail::FindRow(rows, key);
  return row != nullptr ? row->value : "";
}

template <std::size_t N>
const char* NumberTable<N>::Find(int32_t key) const {
  const NumberRow* row = lookup_detail::FindRow(rows, key);
  return row != nullptr ? row->value : nullptr;
}

}  // namespace tarvesk
