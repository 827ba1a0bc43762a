/*
 * Calls each readout directly, without a tick, and compares the text it writes for given host
 * values. Small wrappers give the readouts one common shape so that tables can run them alike. The
 * host also logs its calls, and that log is turned into plain lists to check which routines were
 * asked, in what order and with which arguments. The host must be reset before a readout whose
 * calls are checked, because values and log entries otherwise remain from the run before.
 */
#include "readouts/readouts.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fake_discord.h"
#include "presence/presence.h"
#include "sim_host.h"
#include "write_into.h"

namespace tarvesk {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using Readout = std::function<void(TextBuffer&)>;

class ReadoutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::ResetHost();
    fake::ResetDiscord();
    ResetPresenceCache();
  }
  static std::string Run(const Readout& readout) {
    TextBuffer text = {};
    readout(text);
    // strnlen stops at the end of the buffer, so a text without a terminator gives a wrong string
    // instead of a read past the array.
    return std::string(text, strnlen(text, sizeof text));
  }
  // Hands back the rounded distance as a number next to the text, because the two can disagree:
  // "-0 feet" goes with 0.
  static std::string Distance(int32_t* result) {
    TextBuffer text = {};
    *result = test::WriteInto(text, DistanceReadout);
    return std::string(text, strnlen(text, sizeof text));
  }
};

struct ExpectedCall {
  std::string routine;
  std::vector<int64_t> args;
};

std::vector<ExpectedCall> RecordedCalls() {
  std::vector<ExpectedCall> calls;
  for (const sim::HostCall& call : sim::Host().calls) {
    // Only the first argCount entries are arguments, so unused entries of the array never enter
    // the comparison.
    calls.push_back({call.routine, std::vector<int64_t>(call.args, call.args + call.argCount)});
  }
  return calls;
}

// Needed by EXPECT_EQ on vectors of calls. It must stay in the namespace of ExpectedCall, where
// argument-dependent lookup finds it.
bool operator==(const ExpectedCall& a, const ExpectedCall& b) {
  return a.routine == b.routine && a.args == b.args;
}

// GoogleTest finds this by name and uses it in failure messages, for example "GetDuelPoints(0,
// -7)".
void PrintTo(const ExpectedCall& call, std::ostream* out) {
  *out << call.routine << "(";
  for (std::size_t i = 0; i < call.args.size(); ++i) *out << (i ? ", " : "") << call.args[i];
  *out << ")";
}

// The phase -7 is easy to recognise in the expected arguments below.
const Readout kPoints = [](TextBuffer& t) { test::WriteInto(t, PointsReadout, -7); };
const Readout kDistance = [](TextBuffer& t) { test::WriteInto(t, DistanceReadout); };
const Readout kSpeed = [](TextBuffer& t) { test::WriteInto(t, SpeedReadout); };
const Readout kCompletion = [](TextBuffer& t) { test::WriteInto(t, CompletionReadout); };
const Readout kTimeLeft = [](TextBuffer& t) { test::WriteInto(t, TimeLeftReadout); };
const Readout kBounty = [](TextBuffer& t) { test::WriteInto(t, BountyReadout); };
const Readout kCopsDisabled = [](TextBuffer& t) { test::WriteInto(t, CopsDisabledReadout); };
const Readout kCostToState = [](TextBuffer& t) { test::WriteInto(t, CostToStateReadout); };

TEST_F(ReadoutsTest,
       EachAsksItsRoutinesInOrderWithTheirArgumentsAndShowsThePresetsWhenNothingIsWritten) {
  struct Case {
    const char* name;
    Readout readout;
    std::vector<ExpectedCall> calls;
    const char* text;
  };
  const Case cases[] = {
      {"points", kPoints, {{"GetDuelPoints", {0, -7}}}, "0 pts"},
      {"distance", kDistance, {{"GetDuelDistance", {3}}, {"GetUnits", {}}}, "0 feet"},
      {"speed", kSpeed, {{"GetSpeed", {0}}, {"GetUnits", {}}}, "0 MPH"},
      {"completion", kCompletion, {{"GetCompletion", {0}}}, "Completion: 0%"},
      {"time left", kTimeLeft, {{"GetTimeLeft", {0}}}, "0.00"},
      {"bounty", kBounty, {{"GetBounty", {}}}, "0"},
      {"cops disabled", kCopsDisabled, {{"GetCopsDisabled", {}}}, "0"},
      {"cost to state", kCostToState, {{"GetCostToState", {}}}, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::ResetHost();
    // Must run before the next check, which reads the calls this run has logged.
    EXPECT_EQ(Run(c.readout), c.text);
    EXPECT_EQ(RecordedCalls(), c.calls);
  }
}

TEST_F(ReadoutsTest, PointsPassTheDuelPhaseThrough) {
  // The extremes show that the phase reaches the host unaltered, with no clamping or narrowing.
  for (const int32_t phase : {0, 1, INT32_MIN, INT32_MAX}) {
    sim::ResetHost();
    TextBuffer text = {};
    test::WriteInto(text, PointsReadout, phase);
    ASSERT_EQ(sim::CallsTo("GetDuelPoints").size(), 1u);
    EXPECT_EQ(sim::CallsTo("GetDuelPoints")[0].args[1], phase);
  }
}

TEST_F(ReadoutsTest, GameValuesAreRoundedOrFlooredThenGrouped) {
  struct Case {
    const char* name;
    Readout readout;
    // A pointer to member selects the host field that receives the value. It fits only optional
    // floats, so the integer copsDisabled is checked separately after the loop.
    std::optional<float> sim::HostState::*value;
    float given;
    const char* text;
  };
  using S = sim::HostState;
  // Points and completion are rounded, bounty and cost are floored: -0.5 becomes -1 for a bounty,
  // while negative points show as 0. 1.15f lies just below 1.15 and the hundredths are cut, which
  // gives 1.14.
  const Case cases[] = {
      {"points", kPoints, &S::duelPoints, 999.5f, "1,000 pts"},
      {"points", kPoints, &S::duelPoints, 1234567.0f, "1,234,567 pts"},
      {"points", kPoints, &S::duelPoints, 0.4f, "0 pts"},
      {"points", kPoints, &S::duelPoints, -0.4f, "0 pts"},
      {"points", kPoints, &S::duelPoints, -0.5f, "0 pts"},
      {"points", kPoints, &S::duelPoints, -3.2f, "0 pts"},
      {"bounty", kBounty, &S::bounty, 1999.99f, "1,999"},
      {"bounty", kBounty, &S::bounty, -0.5f, "-1"},
      {"bounty", kBounty, &S::bounty, 2500000.75f, "2,500,000"},
      {"cost to state", kCostToState, &S::costToState, 1999.99f, "1,999"},
      {"cost to state", kCostToState, &S::costToState, -0.5f, "-1"},
      {"completion", kCompletion, &S::completion, 99.5f, "Completion: 100%"},
      {"completion", kCompletion, &S::completion, 57.49f, "Completion: 57%"},
      {"completion", kCompletion, &S::completion, 0.5f, "Completion: 1%"},
      {"time left", kTimeLeft, &S::timeLeft, 61.5f, "1:01.50"},
      {"time left", kTimeLeft, &S::timeLeft, 1.15f, "1.14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.given);
    sim::ResetHost();
    sim::Host().*c.value = c.given;
    EXPECT_EQ(Run(c.readout), c.text);
  }

  sim::ResetHost();
  sim::Host().copsDisabled = 1234567;
  EXPECT_EQ(Run(kCopsDisabled), "1,234,567");
  sim::Host().copsDisabled = -12345;
  // Negative numbers get no thousands separators.
  EXPECT_EQ(Run(kCopsDisabled), "-12345");
}

TEST_F(ReadoutsTest, OnlyUnitsOneIsMetric) {
  struct Case {
    // 257 has a low byte of 1, so a comparison on one byte alone would take it for metric.
    // Unwritten units give feet and MPH.
    std::optional<int32_t> units;
    float distance, speed;
    const char* distanceText;
    const char* speedText;
    int32_t distanceResult;
  };
  const Case cases[] = {
      {1, 12.5f, 88.4f, "13 meters", "88 KM/H", 13},
      {0, -12.6f, 88.5f, "-13 feet", "89 MPH", -13},
      {2, 12.5f, 88.5f, "13 feet", "89 MPH", 13},
      {-1, 0.5f, 0.0f, "1 feet", "0 MPH", 1},
      {257, 1.0f, 1.0f, "1 feet", "1 MPH", 1},
      {std::nullopt, 4.0f, 4.0f, "4 feet", "4 MPH", 4},
      // A distance just short of zero rounds to negative zero: shown with its sign, yet not
      // negative as a number, so the duel does not count it as passed.
      {0, -0.3f, -0.3f, "-0 feet", "-0 MPH", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "units " << c.units.value_or(-999) << " distance " << c.distance);
    sim::ResetHost();
    sim::Host().units = c.units;
    sim::Host().duelDistance = c.distance;
    sim::Host().speed = c.speed;
    int32_t result = 12345;
    EXPECT_EQ(Distance(&result), c.distanceText);
    EXPECT_EQ(result, c.distanceResult);
    EXPECT_EQ(Run(kSpeed), c.speedText);
  }
}

TEST_F(ReadoutsTest, NotANumberInfinitiesAndHugeValuesStayDefined) {
  // Every readout converts through the explicit rule, so these give INT32_MIN where an integer
  // is needed and never reach an undefined cast.
  for (const float bad : {kNaN, -kNaN, kInf, -kInf, 3e9f, -3e9f, FLT_MAX}) {
    // 3e9 is finite but larger than INT32_MAX, 2147483647, so it is treated like the infinities.
    SCOPED_TRACE(bad);
    sim::ResetHost();
    sim::Host().duelPoints = bad;
    sim::Host().bounty = bad;
    sim::Host().costToState = bad;
    sim::Host().duelDistance = bad;
    // Points first become INT32_MIN and are then raised to zero, as other negative points are.
    EXPECT_EQ(Run(kPoints), "0 pts");
    EXPECT_EQ(Run(kBounty), "-2147483648");
    EXPECT_EQ(Run(kCostToState), "-2147483648");
    int32_t result = 0;
    Distance(&result);
    EXPECT_EQ(result, INT32_MIN);
  }

  sim::Host().duelDistance = 3e9f;
  sim::Host().speed = kInf;
  sim::Host().completion = -kInf;
  sim::Host().timeLeft = kNaN;
  int32_t result = 0;
  // The text is formatted from the float, so it can show a distance that does not fit the integer
  // result.
  EXPECT_EQ(Distance(&result), "3000000000 feet");
  EXPECT_EQ(Run(kSpeed), "inf MPH");
  EXPECT_EQ(Run(kCompletion), "Completion: -inf%");
  EXPECT_EQ(Run(kTimeLeft), "-2147483648:-8:-8.-2147483648");
}

TEST_F(ReadoutsTest, TheWidestCompletionFitsWhole) {
  // The longest number a finite float can give: a sign and 39 digits. With the label and the
  // percent sign the text is 53 characters long.
  sim::Host().completion = -FLT_MAX;
  const std::string text = Run(kCompletion);
  EXPECT_EQ(text, "Completion: -340282346638528859811704183484516925440%");
}

}  // namespace
}  // namespace tarvesk
