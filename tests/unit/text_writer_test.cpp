#include "text/text_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "page_end_bytes.h"

namespace tarvesk {
namespace {

constexpr char kGarbage = 0x5A;

// A buffer full of garbage, so that a missing terminator or a write past it shows.
struct Filled {
  Filled() { std::memset(buffer, kGarbage, sizeof buffer); }
  TextBuffer buffer;
};

// Checks the whole buffer: the expected text cut at 127 bytes, its terminator, and every byte
// after it untouched.
void ExpectHolds(const TextBuffer& buffer, const std::string& expected) {
  const std::string cut = expected.substr(0, kTextSize - 1);
  ASSERT_EQ(std::string(buffer, strnlen(buffer, sizeof buffer)), cut);
  for (std::size_t at = cut.size() + 1; at < kTextSize; ++at) {
    ASSERT_EQ(buffer[at], kGarbage) << "written after the terminator at " << at;
  }
}

std::string Letters(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>('a' + i % 26));
  return text;
}

TEST(SpanUntilTest, FindsTheFirstEndAtEveryAlignmentAndNeverReadsBeyondItsBlock) {
  for (std::size_t length = 0; length <= 70; ++length) {
    SCOPED_TRACE(length);
    const std::string text = Letters(length);
    // The terminator is the last readable byte.
    const test::PageEndBytes placed(text + '\0');
    EXPECT_EQ(SpanUntil(placed.data(), '\0', SIZE_MAX), length);
    EXPECT_EQ(SpanUntil(placed.data(), '%', SIZE_MAX), length);
    // A stop byte anywhere inside ends the span there, also in the text's last block.
    for (std::size_t at = 0; at < length; ++at) {
      std::string stopped = text;
      stopped[at] = '%';
      const test::PageEndBytes stoppedPlaced(stopped + '\0');
      EXPECT_EQ(SpanUntil(stoppedPlaced.data(), '%', SIZE_MAX), at);
    }
  }
}

TEST(SpanUntilTest, AnswersAtLeastTheLimitWhenNoEndComesBeforeIt) {
  const std::string text = Letters(100);
  for (const std::size_t limit : {0u, 1u, 15u, 16u, 17u, 40u, 84u}) {
    for (std::size_t offset = 0; offset < 16; ++offset) {
      SCOPED_TRACE(testing::Message() << "limit " << limit << " offset " << offset);
      const std::size_t span = SpanUntil(text.c_str() + offset, '\0', limit);
      EXPECT_GE(span, limit);
      EXPECT_LE(span, text.size() - offset);
    }
  }
}

// Every length of text put after every length already written: the same bytes as snprintf's
// "%s%s", cut in the same place, and nothing written after the terminator.
TEST(TextWriterTest, PutTextAndPutBytesCopyWhatFitsAtEveryLengthAndOffset) {
  const std::string source = Letters(140);
  for (std::size_t before = 0; before < kTextSize; before += 3) {
    for (std::size_t length = 0; length <= 140; ++length) {
      SCOPED_TRACE(testing::Message() << before << " then " << length);
      const std::string head(before, 'H');
      const std::string piece = source.substr(0, length);
      Filled text;
      TextWriter writer(text.buffer);
      writer.PutText(head.c_str());
      writer.PutText(piece.c_str());
      ExpectHolds(text.buffer, head + piece);
      ASSERT_EQ(writer.Length(), std::min(before + length, kTextSize - 1));

      Filled bytes;
      TextWriter byteWriter(bytes.buffer);
      byteWriter.PutBytes(head.data(), head.size());
      byteWriter.PutBytes(source.data(), length);
      ExpectHolds(bytes.buffer, head + piece);
    }
  }
}

TEST(TextWriterTest, PutTextReadsAGuardedTextToItsLastByte) {
  for (std::size_t length = 0; length <= 140; ++length) {
    SCOPED_TRACE(length);
    const std::string text = Letters(length);
    const test::PageEndBytes placed(text + '\0');
    Filled target;
    TextWriter writer(target.buffer);
    writer.PutText(placed.data());
    ExpectHolds(target.buffer, text);
  }
}

TEST(TextWriterTest, PutAndPutLiteralStopAtTheLastByteAndKeepTheTerminator) {
  Filled text;
  TextWriter writer(text.buffer);
  EXPECT_EQ(text.buffer[0], '\0');
  for (int i = 0; i < 200; ++i) writer.Put('x');
  ExpectHolds(text.buffer, std::string(200, 'x'));

  // A literal that fits whole and one cut at the end take different ways.
  for (std::size_t before = 100; before < kTextSize; ++before) {
    SCOPED_TRACE(before);
    Filled cut;
    TextWriter literalWriter(cut.buffer);
    for (std::size_t i = 0; i < before; ++i) literalWriter.Put('h');
    literalWriter.PutLiteral(" (Cops Disabled: ");
    ExpectHolds(cut.buffer, std::string(before, 'h') + " (Cops Disabled: ");
  }
}

TEST(TextWriterTest, ALiteralEndsAtItsFirstNul) {
  constexpr Literal kEmbedded("ab\0cd");
  static_assert(kEmbedded.length == 2);
  constexpr Literal kEmpty("");
  static_assert(kEmpty.length == 0);
  Filled text;
  TextWriter writer(text.buffer);
  writer.PutLiteral(kEmbedded);
  writer.PutLiteral(kEmpty);
  writer.PutLiteral("|");
  ExpectHolds(text.buffer, "ab|");
}

TEST(TextWriterTest, IntegersAndWholeNumbersReadAsPrintfWritesThem) {
  struct Case {
    int32_t value;
    int width;
  };
  const int32_t min = std::numeric_limits<int32_t>::min();
  const int32_t max = std::numeric_limits<int32_t>::max();
  const Case cases[] = {{0, 0},          {7, 0},         {-7, 0},  {9, 0},   {10, 0}, {99, 0},
                        {100, 0},        {-100, 0},      {min, 0}, {max, 0}, {5, 2},  {-5, 2},
                        {-5, 3},         {42, 2},        {123, 2}, {0, 9},   {-1, 9}, {min, 9},
                        {1000000000, 0}, {999999999, 9}, {12, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " width " << c.width);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%0*d", c.width, c.value);
    Filled text;
    TextWriter writer(text.buffer);
    writer.PutInteger(c.value, c.width);
    ExpectHolds(text.buffer, expected);
  }
  // Whole numbers below 2^31 take a way of their own: its edges are where the whole part
  // leaves the high 32 bits (2^21) and where the range ends.
  for (const double value :
       {0.5,          1.5,           2.5,          -0.0,          0.0,          -0.4,
        2147483647.5, 1e20,          -1e300,       1.0,           -1.0,         2097151.0,
        2097152.0,    2097153.0,     2097152.5,    4194305.0,     1048575.75,   1.0000000000000002,
        2147483647.0, -2147483647.0, 2147483648.0, -2147483648.0, 1073741825.0, 3.0e9}) {
    SCOPED_TRACE(value);
    char expected[400];
    std::snprintf(expected, sizeof expected, "%.0f", value);
    Filled text;
    TextWriter writer(text.buffer);
    writer.PutWhole(value);
    ExpectHolds(text.buffer, expected);
  }
}

// Every number up to six digits and a spread of larger ones, in each way a composer writes
// them: the digits are taken four, two and one at a time, so each length has its own path.
TEST(TextWriterTest, EveryNumberOfUpToSixDigitsReadsAsPrintfWritesIt) {
  std::mt19937 random(7u);
  std::uniform_int_distribution<int32_t> any(std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max());
  for (int64_t i = -1000; i < 1100000; ++i) {
    const int32_t value = i < 1000000 ? static_cast<int32_t>(i) : any(random);
    const int width = static_cast<int>(i & 3);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%0*d", width, value);
    TextBuffer text;
    TextWriter writer(text);
    writer.PutInteger(value, width);
    ASSERT_STREQ(text, expected) << "width " << width;
  }
}

// Doubles of every exponent around the whole numbers' way, whole or with the lowest bits of
// their fraction set, against printf.
TEST(TextWriterTest, WholeNumbersOfEveryExponentReadAsPrintfWritesThem) {
  std::mt19937_64 random(99u);
  for (int i = 0; i < 200000; ++i) {
    const uint64_t exponent = 1020 + random() % 40;
    uint64_t mantissa = random() & 0xFFFFFFFFFFFFFull;
    // Clear a random number of low bits, so that many are whole and some just miss it.
    mantissa &= ~((uint64_t{1} << (random() % 53)) - 1);
    const uint64_t bits = (random() & 1) << 63 | exponent << 52 | mantissa;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    char expected[400];
    std::snprintf(expected, sizeof expected, "%.0f", value);
    TextBuffer text;
    TextWriter writer(text);
    writer.PutWhole(value);
    ASSERT_STREQ(text, expected) << std::hex << bits;
  }
}

// The grouping rule written out the slow way: the "%d" text with a comma inserted before each
// group of three digits, from the right, for values of 1000 and up.
std::string GroupedByHand(int32_t value) {
  std::string digits = std::to_string(value);
  if (value < 1000) return digits;
  for (std::ptrdiff_t at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

TEST(TextWriterTest, PutGroupedPutsACommaBeforeEachGroupOfThree) {
  const int32_t min = std::numeric_limits<int32_t>::min();
  const int32_t max = std::numeric_limits<int32_t>::max();
  const struct {
    int32_t value;
    const char* text;
  } cases[] = {{0, "0"},
               {999, "999"},
               {1000, "1,000"},
               {1001, "1,001"},
               {100000, "100,000"},
               {1000000, "1,000,000"},
               {10203040, "10,203,040"},
               {max, "2,147,483,647"},
               {-1, "-1"},
               {-1000, "-1000"},
               {min, "-2147483648"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Filled text;
    TextWriter writer(text.buffer);
    writer.PutGrouped(c.value);
    ExpectHolds(text.buffer, c.text);
    EXPECT_EQ(GroupedByHand(c.value), c.text);
  }
  std::mt19937 random(20261218u);
  std::uniform_int_distribution<int32_t> any(min, max);
  for (int i = 0; i < 3000; ++i) {
    const int32_t value = i % 2 == 0 ? any(random) : any(random) % 100000;
    Filled text;
    TextWriter writer(text.buffer);
    writer.PutGrouped(value);
    ASSERT_EQ(std::string(text.buffer), GroupedByHand(value)) << value;
  }
}

// Near the end of the buffer a number is cut like any text, after as many of its bytes as fit.
TEST(TextWriterTest, NumbersAtTheEndAreCutAfterTheBytesThatFit) {
  for (std::size_t before = 110; before < kTextSize; ++before) {
    SCOPED_TRACE(before);
    const std::string head(before, 'h');
    Filled text;
    TextWriter writer(text.buffer);
    writer.PutBytes(head.data(), head.size());
    writer.PutGrouped(std::numeric_limits<int32_t>::max());
    writer.PutInteger(-123, 6);
    writer.PutGrouped(1000);
    writer.PutWhole(-2.5);
    ExpectHolds(text.buffer, head + "2,147,483,647-001231,000-2");
  }
}

TEST(TextWriterTest, AppendingGoesOnAfterTheTextAlreadyThere) {
  Filled text;
  std::strcpy(text.buffer, "Sprint");
  TextWriter writer = TextWriter::Appending(text.buffer);
  EXPECT_EQ(writer.Length(), 6u);
  writer.PutLiteral(" (");
  writer.PutInteger(3);
  writer.Put(')');
  ExpectHolds(text.buffer, "Sprint (3)");

  // A buffer with no terminator is taken as its first 127 bytes, and terminated.
  TextBuffer unterminated;
  std::memset(unterminated, 'u', sizeof unterminated);
  TextWriter full = TextWriter::Appending(unterminated);
  full.PutText("more");
  EXPECT_EQ(full.Length(), kTextSize - 1);
  EXPECT_EQ(std::string(unterminated), std::string(kTextSize - 1, 'u'));
}

}  // namespace
}  // namespace tarvesk
