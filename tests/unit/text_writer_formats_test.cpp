/*
 * Compares the text made by test::WriteFormat with what snprintf makes from the same format and
 * arguments, so no expected text is written out by hand. Fixed formats come first, then doubles at
 * the edges of rounding and range, then texts around the end of the buffer, and finally seeded
 * random numbers. The comparison macro expands its arguments once for each writer, so they must
 * give the same value both times.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "format_writer.h"

namespace tarvesk {
namespace {

// Each conversion put through a TextWriter must give snprintf's text byte for byte. Every byte
// of the buffer is compared, from a buffer filled with garbage, so a missing terminator or a
// stray write past it shows too.
#define EXPECT_PRINTS_LIKE_SNPRINTF(...)                                \
  do {                                                                  \
    TextBuffer ours;                                                    \
    TextBuffer theirs;                                                  \
    std::memset(ours, 0x5A, sizeof ours);                               \
    std::memset(theirs, 0x5A, sizeof theirs);                           \
    test::WriteFormat(ours, __VA_ARGS__);                               \
    const int full = std::snprintf(theirs, sizeof theirs, __VA_ARGS__); \
    ASSERT_GE(full, 0);                                                 \
    EXPECT_EQ(std::string(ours), std::string(theirs)) << #__VA_ARGS__;  \
    const std::size_t used = std::strlen(theirs) + 1;                   \
    EXPECT_EQ(std::memcmp(ours, theirs, sizeof ours), 0)                \
        << "bytes after the text differ, used " << used;                \
  } while (false)

TEST(TextWriterFormatTest, MatchesSnprintfForThePresenceFormats) {
  const int32_t min = std::numeric_limits<int32_t>::min();
  const int32_t max = std::numeric_limits<int32_t>::max();
  EXPECT_PRINTS_LIKE_SNPRINTF("%s (%s)", "Circuit", "Final Lap");
  EXPECT_PRINTS_LIKE_SNPRINTF("%s (%s)", "", "");
  EXPECT_PRINTS_LIKE_SNPRINTF("%s%s", "car_", "shelby_vintage");
  EXPECT_PRINTS_LIKE_SNPRINTF("Lamborghini Murci\xE9lago %s", "\xFF\x80");
  EXPECT_PRINTS_LIKE_SNPRINTF("%d : %d", 0, 1);
  // The smallest int32_t has no positive counterpart in its own type, so its digits cannot be had
  // by simply negating it.
  EXPECT_PRINTS_LIKE_SNPRINTF("%d : %d", min, max);
  EXPECT_PRINTS_LIKE_SNPRINTF("%dth Place", -1);
  EXPECT_PRINTS_LIKE_SNPRINTF("%d,%03d,%03d,%03d pts", 2, 147, 483, 647);
  EXPECT_PRINTS_LIKE_SNPRINTF("%d:%02d:%02d.%02d", 2, 3, 4, 56);
  // The sign counts towards the width: -5 gives "-05" for %03d and "-5" for %02d, and -123 gives
  // "-00000123" for %09d.
  EXPECT_PRINTS_LIKE_SNPRINTF("%03d|%02d|%09d", -5, -5, -123);
  // A width is a minimum, so 1234 is printed whole under %02d.
  EXPECT_PRINTS_LIKE_SNPRINTF("%02d|%03d", 1234, min);
  EXPECT_PRINTS_LIKE_SNPRINTF("Completion: %.0f%%", 100.0);
  EXPECT_PRINTS_LIKE_SNPRINTF("Heat %.0f", std::floor(-0.5));
  // Negative zero keeps its sign and prints as "-0 feet".
  EXPECT_PRINTS_LIKE_SNPRINTF("%.0f feet", -0.0);
  EXPECT_PRINTS_LIKE_SNPRINTF("%.0f|%.0f", 2147483647.0, -2147483648.0);
  EXPECT_PRINTS_LIKE_SNPRINTF("%%%s%%", "x");
}

// "%.0f" of any double is the writer's own work too (the C library's formatter would run on the
// x87 unit in the game): halves to even, values beyond any integer type, the smallest, inf and
// nan.
TEST(TextWriterFormatTest, PrintsEveryDoubleItselfAsSnprintfDoes) {
  EXPECT_PRINTS_LIKE_SNPRINTF("%.0f", 2.5);
  EXPECT_PRINTS_LIKE_SNPRINTF("%.0f", 3.5);
  EXPECT_PRINTS_LIKE_SNPRINTF("%.0f|%.0f|%.0f", 0.5, -0.5, 0.5000000000000001);
  // The first value is 2^52 - 0.5, a tie that goes up to the even 4503599627370496. From 2^52 on
  // doubles have no fraction, so the second must come out exactly.
  EXPECT_PRINTS_LIKE_SNPRINTF("%.0f|%.0f", 4503599627370495.5, 4503599627370497.0);
  // The text after the number shows that the argument following a double is still picked up
  // correctly.
  EXPECT_PRINTS_LIKE_SNPRINTF("%.0f %s", 3e9, "after");
  EXPECT_PRINTS_LIKE_SNPRINTF("Completion: %.0f%%", -1e38);
  EXPECT_PRINTS_LIKE_SNPRINTF("%.0f", 18446744073709551616.0);
  // This number has 309 digits, far more than the buffer holds, so only its leading digits are
  // compared.
  EXPECT_PRINTS_LIKE_SNPRINTF("%.0f", std::numeric_limits<double>::max());
  EXPECT_PRINTS_LIKE_SNPRINTF("%.0f|%.0f", std::numeric_limits<double>::denorm_min(),
                              -std::numeric_limits<double>::denorm_min());
  EXPECT_PRINTS_LIKE_SNPRINTF("%.0f", std::numeric_limits<double>::infinity());
  EXPECT_PRINTS_LIKE_SNPRINTF("%.0f", -std::numeric_limits<double>::infinity());
  EXPECT_PRINTS_LIKE_SNPRINTF("%.0f", std::numeric_limits<double>::quiet_NaN());
  EXPECT_PRINTS_LIKE_SNPRINTF("%.0f", -std::numeric_limits<double>::quiet_NaN());
}

TEST(TextWriterFormatTest, CutsAt127BytesLikeSnprintf) {
  // The lengths lie on both sides of the limit, so the cut falls within the text after the name,
  // right at its start, or inside the name itself. With room for 127 bytes, 125 leaves two, and
  // "%03d" of 7 shows only "00".
  for (const std::size_t length : {120u, 125u, 126u, 127u, 128u, 200u}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'N');
    EXPECT_PRINTS_LIKE_SNPRINTF("%s (Pursuit Challenge)", name.c_str());
    EXPECT_PRINTS_LIKE_SNPRINTF("%s%d", name.c_str(), -123456);
    EXPECT_PRINTS_LIKE_SNPRINTF("%s%03d", name.c_str(), 7);
    EXPECT_PRINTS_LIKE_SNPRINTF("%s%.0f", name.c_str(), -42.0);
    EXPECT_PRINTS_LIKE_SNPRINTF("%s%.0f", name.c_str(), 0.5);
  }
}

TEST(TextWriterFormatTest, MatchesSnprintfOverManyNumbers) {
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 random(20240611u);
  std::uniform_int_distribution<int32_t> any(std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max());
  std::uniform_int_distribution<int32_t> small(-2000, 2000);
  for (int i = 0; i < 2000; ++i) {
    // Drawn before the macro is used, because a draw among its arguments would run twice and give
    // the two writers different numbers.
    const int32_t a = any(random);
    const int32_t b = small(random);
    EXPECT_PRINTS_LIKE_SNPRINTF("%d,%03d %02d", a, b, b / 10);
    const double whole = std::floor(static_cast<double>(a) / 3.0);
    // Adding 0.25 to a whole number never makes a tie, so b itself is the nearest: -1 becomes
    // -0.75 and prints as "-1".
    EXPECT_PRINTS_LIKE_SNPRINTF("(Heat %.0f) %.0f", whole, static_cast<double>(b) + 0.25);
  }
}

}  // namespace
}  // namespace tarvesk
