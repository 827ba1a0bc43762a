// The readouts take the game's values as read and write them as text.
#include "readouts/readouts.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "write_into.h"

namespace tarvesk {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The readout's text alone, written from the start of a buffer of its own.
template <typename Result, typename... Parameters, typename... Arguments>
std::string Text(Result (*readout)(TextWriter&, Parameters...), Arguments... arguments) {
  // Starts zeroed, and strnlen stops at the buffer's size, so the string is built without reading
  // past the end even if the text fills the buffer.
  TextBuffer text = {};
  test::WriteInto(text, readout, arguments...);
  return std::string(text, strnlen(text, sizeof text));
}

// DistanceReadout also returns the rounded distance as an integer, which Text drops. This helper
// keeps that number and discards the written text.
int32_t DistanceResult(float distance, int32_t units) {
  TextBuffer text = {};
  return test::WriteInto(text, DistanceReadout, distance, units);
}

// Points, completion, distance and speed round; bounty and cost to state go down to the next lower
// integer, so -0.5 gives -1 where a plain cast would give 0. Points below zero are shown as 0. The
// clock cuts its hundredths: 1.15f lies just under 1.15, so it reads 1.14.
TEST(ReadoutsTest, GameValuesAreRoundedOrFlooredThenGrouped) {
  using FloatReadout = void (*)(TextWriter&, float);
  const struct {
    const char* name;
    FloatReadout readout;
    float given;
    const char* text;
  } cases[] = {
      {"points", PointsReadout, 999.5f, "1,000 pts"},
      {"points", PointsReadout, 1234567.0f, "1,234,567 pts"},
      {"points", PointsReadout, 0.4f, "0 pts"},
      {"points", PointsReadout, -0.4f, "0 pts"},
      {"points", PointsReadout, -0.5f, "0 pts"},
      {"points", PointsReadout, -3.2f, "0 pts"},
      {"points", PointsReadout, 0.0f, "0 pts"},
      {"bounty", BountyReadout, 1999.99f, "1,999"},
      {"bounty", BountyReadout, -0.5f, "-1"},
      {"bounty", BountyReadout, 2500000.75f, "2,500,000"},
      {"bounty", BountyReadout, 0.0f, "0"},
      {"cost to state", CostToStateReadout, 1999.99f, "1,999"},
      {"cost to state", CostToStateReadout, -0.5f, "-1"},
      {"completion", CompletionReadout, 99.5f, "Completion: 100%"},
      {"completion", CompletionReadout, 57.49f, "Completion: 57%"},
      {"completion", CompletionReadout, 0.5f, "Completion: 1%"},
      {"completion", CompletionReadout, 0.0f, "Completion: 0%"},
      {"time left", TimeLeftReadout, 61.5f, "1:01.50"},
      {"time left", TimeLeftReadout, 1.15f, "1.14"},
      {"time left", TimeLeftReadout, 0.0f, "0.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.given);
    EXPECT_EQ(Text(c.readout, c.given), c.text);
  }
  EXPECT_EQ(Text(CopsDisabledReadout, 1234567), "1,234,567");
  // Negative numbers are written without group separators.
  EXPECT_EQ(Text(CopsDisabledReadout, -12345), "-12345");
  EXPECT_EQ(Text(CopsDisabledReadout, 0), "0");
}

// Units are compared as a whole number: 257, whose low byte is 1, is still not metric. Halves
// round away from zero, so 12.5 gives 13 and 88.5 gives 89, where rounding to even would give 12
// and 88. The unit word stays plural even for 1.
TEST(ReadoutsTest, OnlyUnitsOneIsMetric) {
  const struct {
    int32_t units;
    float distance, speed;
    const char* distanceText;
    const char* speedText;
    int32_t distanceResult;
  } cases[] = {
      {1, 12.5f, 88.4f, "13 meters", "88 KM/H", 13},
      {0, -12.6f, 88.5f, "-13 feet", "89 MPH", -13},
      {2, 12.5f, 88.5f, "13 feet", "89 MPH", 13},
      {-1, 0.5f, 0.0f, "1 feet", "0 MPH", 1},
      {257, 1.0f, 1.0f, "1 feet", "1 MPH", 1},
      {0, 4.0f, 4.0f, "4 feet", "4 MPH", 4},
      // A distance just short of zero rounds to negative zero: shown with its sign, yet not
      // negative as a number, so the duel does not count it as passed.
      {0, -0.3f, -0.3f, "-0 feet", "-0 MPH", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "units " << c.units << " distance " << c.distance);
    EXPECT_EQ(Text(DistanceReadout, c.distance, c.units), c.distanceText);
    EXPECT_EQ(DistanceResult(c.distance, c.units), c.distanceResult);
    EXPECT_EQ(Text(SpeedReadout, c.speed, c.units), c.speedText);
  }
}

TEST(ReadoutsTest, NotANumberInfinitiesAndHugeValuesStayDefined) {
  // Every readout converts through the explicit rule, so these give INT32_MIN where an integer
  // is needed and never reach an undefined cast.
  for (const float bad : {kNaN, -kNaN, kInf, -kInf, 3e9f, -3e9f, FLT_MAX}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Text(PointsReadout, bad), "0 pts");
    EXPECT_EQ(Text(BountyReadout, bad), "-2147483648");
    EXPECT_EQ(Text(CostToStateReadout, bad), "-2147483648");
    EXPECT_EQ(DistanceResult(bad, 0), INT32_MIN);
  }
  // The distance text is written from the rounded float and not from the returned integer, so a
  // value too large for int32_t still shows its digits.
  EXPECT_EQ(Text(DistanceReadout, 3e9f, 0), "3000000000 feet");
  EXPECT_EQ(Text(SpeedReadout, kInf, 0), "inf MPH");
  EXPECT_EQ(Text(CompletionReadout, -kInf), "Completion: -inf%");
  // Hours and hundredths show INT32_MIN itself, and minutes and seconds its remainder by 60: 60
  // times 35791394 is 2147483640, which leaves -8.
  EXPECT_EQ(Text(TimeLeftReadout, kNaN), "-2147483648:-8:-8.-2147483648");
}

TEST(ReadoutsTest, TheWidestCompletionFitsWhole) {
  // The lowest finite float has 39 digits, which with the label, the minus sign and the percent
  // sign makes 53 characters. The closing percent sign shows that nothing was cut off.
  EXPECT_EQ(Text(CompletionReadout, -FLT_MAX),
            "Completion: -340282346638528859811704183484516925440%");
}

}  // namespace
}  // namespace tarvesk
