#include "readouts/text_rules.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "write_into.h"

namespace tarvesk {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A buffer full of a marker byte, so a text that is not terminated, or that a rule writes past
// its end, shows up.
struct Text {
  TextBuffer buffer;
  Text() { std::memset(buffer, '#', sizeof buffer); }
  std::string str() const { return std::string(buffer, strnlen(buffer, sizeof buffer)); }
};

std::string Grouped(int32_t value, GroupVariant variant) {
  Text text;
  GroupThousands(text.buffer, value, variant);
  return text.str();
}

TEST(GroupThousandsTest, EachVariantSplitsAtTheGroupBoundariesAndLeavesNegativesWhole) {
  struct Case {
    int32_t value;
    const char* plain;
  };
  const Case cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {1005, "1,005"},
      {10050, "10,050"},
      {999999, "999,999"},
      {1000000, "1,000,000"},
      {1002003, "1,002,003"},
      {999999999, "999,999,999"},
      {1000000000, "1,000,000,000"},
      {1002003004, "1,002,003,004"},
      {2147483647, "2,147,483,647"},
      {-5, "-5"},
      {-1234, "-1234"},
      {-1000000, "-1000000"},
      {INT32_MIN, "-2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Grouped(c.value, GroupVariant::kPlain), c.plain);
    EXPECT_EQ(Grouped(c.value, GroupVariant::kPoints), std::string(c.plain) + " pts");
    EXPECT_EQ(Grouped(c.value, GroupVariant::kCash), "Cash: " + std::string(c.plain));
  }
}

TEST(OrdinalTest, PlacesAndLapsTakeTheSuffixOfTheLastDigitExceptElevenToThirteen) {
  struct Case {
    int32_t number;
    const char* place;
  };
  const Case cases[] = {
      {1, "1st Place"},
      {2, "2nd Place"},
      {3, "3rd Place"},
      {4, "4th Place"},
      {10, "10th Place"},
      {11, "11th Place"},
      {12, "12th Place"},
      {13, "13th Place"},
      {14, "14th Place"},
      {21, "21st Place"},
      {22, "22nd Place"},
      {23, "23rd Place"},
      {101, "101st Place"},
      {111, "111st Place"},
      {112, "112nd Place"},
      {113, "113rd Place"},
      {0, "0th Place"},
      {-1, "-1th Place"},
      {-2, "-2th Place"},
      {-11, "-11th Place"},
      {-21, "-21th Place"},
      {INT32_MIN, "-2147483648th Place"},
      {INT32_MAX, "2147483647th Place"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    Text place;
    PlaceOrdinal(place.buffer, c.number);
    EXPECT_EQ(place.str(), c.place);

    // Same suffix, other word; a total the lap never equals.
    const std::string placeText = c.place;
    const std::string expectedLap = placeText.substr(0, placeText.size() - 5) + "Lap";
    Text lap;
    test::WriteInto(lap.buffer, LapOrdinal, c.number, c.number == 20 ? 21 : 20);
    EXPECT_EQ(lap.str(), expectedLap);
  }
}

TEST(OrdinalTest, LapEqualToTheTotalIsTheFinalLapWhateverTheNumbers) {
  struct Case {
    int32_t lap, total;
    const char* text;
  };
  const Case cases[] = {
      {3, 3, "Final Lap"}, {1, 1, "Final Lap"}, {0, 0, "Final Lap"}, {-4, -4, "Final Lap"},
      {1, 0, "1st Lap"},   {4, 3, "4th Lap"},   {2, 3, "2nd Lap"},   {20, 21, "20th Lap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lap << " of " << c.total);
    Text text;
    test::WriteInto(text.buffer, LapOrdinal, c.lap, c.total);
    EXPECT_EQ(text.str(), c.text);
  }
}

TEST(FormatRaceClockTest, ShowsSecondsMinutesOrHoursWithTruncatedHundredths) {
  struct Case {
    float seconds;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "0.00"},           {0.009f, "0.00"},
      {1.15f, "1.14"},  // 1.15 as a float is just below 1.15
      {59.99f, "59.99"},        {59.999f, "59.99"},
      {60.0f, "1:00.00"},       {61.5f, "1:01.50"},
      {599.25f, "9:59.25"},     {3599.5f, "59:59.50"},
      {3600.0f, "1:00:00.00"},  {3725.25f, "1:02:05.25"},
      {7384.56f, "2:03:04.56"}, {36000.0f, "10:00:00.00"},
      {-5.5f, "-6.50"},         {-0.25f, "-1.75"},
      {-61.0f, "-1:-1.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    Text text;
    test::WriteInto(text.buffer, FormatRaceClock, c.seconds);
    EXPECT_EQ(text.str(), c.text);
  }
}

TEST(FormatRaceClockTest, ValuesBeyondTheIntegerRangeGiveDefinedTexts) {
  // Minutes and hours still fit; the whole seconds do not and convert to INT32_MIN, whose
  // remainder by 60 is -8.
  Text large;
  test::WriteInto(large.buffer, FormatRaceClock, 3e9f);
  EXPECT_EQ(large.str(), "833333:20:-8.00");

  // Nothing here may be undefined; each conversion falls back to INT32_MIN.
  for (const float seconds : {kNaN, kInf, -kInf}) {
    SCOPED_TRACE(seconds);
    Text text;
    test::WriteInto(text.buffer, FormatRaceClock, seconds);
    EXPECT_EQ(text.str(), "-2147483648:-8:-8.-2147483648");
  }
}

TEST(ConversionTest, RoundsHalvesAwayFromZeroAndFloorsOnTheWidenedFloat) {
  struct Case {
    float value;
    double rounded, floored;
  };
  const Case cases[] = {
      {2.5f, 3.0, 2.0},
      {-2.5f, -3.0, -3.0},
      {0.5f, 1.0, 0.0},
      {-0.5f, -1.0, -1.0},
      {1999.99f, 2000.0, 1999.0},
      // Adding 0.5 in single precision would round this up to 1.
      {0.49999997f, 0.0, 0.0},
      {8388609.0f, 8388609.0, 8388609.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RoundedValue(c.value), c.rounded);
    EXPECT_EQ(FlooredValue(c.value), c.floored);
  }
  // Rounding a small negative value keeps the sign of zero, which printing shows.
  EXPECT_TRUE(std::signbit(RoundedValue(-0.3f)));
  EXPECT_EQ(RoundedValue(-0.3f), 0.0);
}

// The rules work on the bits (the C library's round and floor run on the x87 unit in the
// game); across floats of every exponent they must give what the C library gives, the sign
// of zero and NaN included.
TEST(ConversionTest, RoundAndFloorMatchTheCLibraryAcrossEveryExponent) {
  const auto same = [](double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
  };
  const auto reference = [](double value) -> int32_t {
    if (!(value >= -2147483648.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(value);
  };
  int mismatches = 0;
  for (uint64_t bits = 0; bits <= 0xFFFFFFFFu && mismatches < 10; bits += 4093) {
    float value;
    const uint32_t word = static_cast<uint32_t>(bits);
    std::memcpy(&value, &word, sizeof value);
    const double widened = static_cast<double>(value);
    const bool ok = same(RoundedValue(value), std::round(widened)) &&
                    same(FlooredValue(value), std::floor(widened)) &&
                    ToInt32(widened) == reference(widened) &&
                    ToInt32(widened * 1.5) == reference(widened * 1.5) &&
                    ToInt32(value) == reference(widened) &&
                    FlooredInt32(value) == reference(std::floor(widened)) &&
                    RoundedInt32(value) == reference(std::round(widened));
    if (!ok) {
      ADD_FAILURE() << "float bits 0x" << std::hex << word;
      ++mismatches;
    }
  }
}

TEST(ConversionTest, TruncatesInRangeAndGivesInt32MinForAnythingElse) {
  struct Case {
    double value;
    int32_t expected;
  };
  const Case cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {12.9, 12},
      {-12.9, -12},
      {2147483647.0, INT32_MAX},
      {2147483647.9, INT32_MAX},
      {-2147483648.0, INT32_MIN},
      {2147483648.0, INT32_MIN},
      {3e9, INT32_MIN},
      {-3e9, INT32_MIN},
      {-2147483649.0, INT32_MIN},
      {static_cast<double>(FLT_MAX), INT32_MIN},
      {static_cast<double>(kNaN), INT32_MIN},
      {-static_cast<double>(kNaN), INT32_MIN},
      {static_cast<double>(kInf), INT32_MIN},
      {-static_cast<double>(kInf), INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ToInt32(c.value), c.expected);
  }
  // The float's own conversion at the edges of its exponents and of the range.
  for (const float value : {0.99999994f, 1.0f, -1.0f, 8388607.5f, 16777215.0f, 16777216.0f,
                            2147483520.0f, -2147483520.0f, 2147483648.0f, -2147483648.0f}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(ToInt32(value), ToInt32(static_cast<double>(value)));
  }
}

TEST(TitleCaseNameTest, LowersCapitalsInsideWordsSeparatedOnlyBySpaces) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"STEYNE AQUEDUCT", "Steyne Aqueduct"},
      {"DEVIL'S CREEK PASS", "Devil's Creek Pass"},
      {"MASON ST BRIDGE", "Mason St Bridge"},
      {"DEFAULT STRING", "Default String"},
      {"TWO  SPACES", "Two  Spaces"},
      {"X-RAY ROAD 66", "X-ray Road 66"},
      {"ST. O'NEIL", "St. O'neil"},
      {"A", "A"},
      {"A B", "A B"},
      {"AB", "Ab"},
      // Position 1 is lowered even after a leading space.
      {" AB CD", " ab Cd"},
      {"already Mixed", "already Mixed"},
      {"TRAILING ", "Trailing "},
      // Bytes of the upper half, such as the Latin-1 capital E acute, stay as they are.
      {"CAF\xC9 \xC9TOILE", "Caf\xC9 \xC9toile"},
      // The neighbours of A and Z in ASCII are not letters.
      {"Z[@`Z]", "Z[@`z]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    TextBuffer text = {};
    std::strcpy(text, c.before);
    TitleCaseName(text);
    EXPECT_STREQ(text, c.after);
  }
}

TEST(TitleCaseNameTest, StopsAtTheTerminatorAndLeavesAnEmptyTextAlone) {
  char empty[] = {'\0', 'A', 'B', '\0'};
  TitleCaseName(empty);
  EXPECT_EQ(std::string(empty, sizeof empty), std::string("\0AB\0", 4));

  char shortName[] = {'O', 'K', '\0', 'A', 'B', '\0'};
  TitleCaseName(shortName);
  EXPECT_EQ(std::string(shortName, sizeof shortName), std::string("Ok\0AB\0", 6));

  TextBuffer full;
  std::memset(full, 'Q', sizeof full - 1);
  full[sizeof full - 1] = '\0';
  TitleCaseName(full);
  EXPECT_EQ(full[0], 'Q');
  EXPECT_EQ(std::string(full + 1), std::string(sizeof full - 2, 'q'));
}

// The rule one byte at a time, as plainly as it can be said, against the rule as built, for
// names of every length made of the bytes that matter: capitals and their neighbours, spaces,
// small letters and the upper half. The bytes after the terminator must stay as they were.
TEST(TitleCaseNameTest, AgreesWithTheRuleByteByByteAtEveryLength) {
  const auto byHand = [](std::string name) {
    for (std::size_t i = 1; i < name.size(); ++i) {
      const bool capital = name[i] >= 'A' && name[i] <= 'Z';
      if (capital && (i == 1 || name[i - 1] != ' ')) name[i] = static_cast<char>(name[i] + 32);
    }
    return name;
  };
  const char alphabet[] = {'A', 'Z', 'M', ' ', ' ', '@', '[', '`', 'a', 'z', '\xC9', '\'', '-'};
  std::mt19937 random(1812u);
  for (std::size_t length = 0; length < kTextSize; ++length) {
    for (int round = 0; round < 20; ++round) {
      std::string name;
      for (std::size_t i = 0; i < length; ++i) name.push_back(alphabet[random() % sizeof alphabet]);
      TextBuffer text;
      std::memset(text, 'Q', sizeof text);
      std::memcpy(text, name.c_str(), name.size() + 1);
      TitleCaseName(text);
      ASSERT_EQ(std::string(text), byHand(name)) << "length " << length;
      for (std::size_t after = length + 1; after < kTextSize; ++after) {
        ASSERT_EQ(text[after], 'Q') << "changed after the terminator, length " << length;
      }
    }
  }
}

}  // namespace
}  // namespace tarvesk
