#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "text/text_blocks.h"
#include "text/text_buffer.h"

namespace tarvesk {
namespace {

TEST(SameTextTest, OnlyTheWholeFixedTextMatches) {
  const struct {
    const char* text;
    const char* fixed;
    bool same;
  } cases[] = {
      {"Player", "Player", true},   {"", "", true},
      {"Players", "Player", false}, {"Playe", "Player", false},
      {"player", "Player", false},  {"", "Player", false},
      {"Player", "", false},        {"\xE9", "\xE9", true},
      {"\xE9", "e", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.fixed);
    EXPECT_EQ(SameText(c.text, c.fixed), c.same);
  }
}

// Every whole number of blocks up to a text buffer and more, with each byte in turn made to
// differ. The bytes sit in allocations of exactly their length, so the sanitizer of the native
// build sees any read beyond them.
TEST(SameTextTest, SameBlocksSeesADifferenceAtEveryPlaceAndReadsNothingOutside) {
  for (std::size_t length = 0; length <= 2 * kTextSize; length += kTextBlock) {
    SCOPED_TRACE(length);
    std::vector<char> a(length);
    for (std::size_t at = 0; at < length; ++at) a[at] = static_cast<char>('A' + at % 26);
    std::vector<char> b = a;
    EXPECT_TRUE(SameBlocks(a.data(), b.data(), length));
    for (std::size_t at = 0; at < length; ++at) {
      SCOPED_TRACE(at);
      b[at] = static_cast<char>(b[at] ^ 0x80);
      EXPECT_FALSE(SameBlocks(a.data(), b.data(), length));
      b[at] = a[at];
    }
  }
}

}  // namespace
}  // namespace tarvesk
