#include "readouts/readouts.h"

#include "host/tick_reads.h"
#include "readouts/text_rules.h"

namespace tarvesk {

namespace {

// The game's measurement setting: only 1 is metric.
bool MetricUnits() {
  int32_t units = 0;
  reads::GetUnits(&units);
  return units == 1;
}

}  // namespace

void PointsReadout(TextWriter& text, int32_t phase) {
  float points = 0.0f;
  reads::GetDuelPoints(&points, 0, phase);
  const int32_t whole = RoundedInt32(points);
  // A duel's points never show below zero; NaN and values beyond the 32-bit range convert
  // to INT32_MIN and read "0 pts" as well.
  GroupThousands(text, whole < 0 ? 0 : whole, GroupVariant::kPoints);
}

int32_t DistanceReadout(TextWriter& text) {
  float distance = 0.0f;
  reads::GetDuelDistance(&distance, 3);
  const bool metric = MetricUnits();
  // Printed from the double, so a distance just short of zero reads "-0" while its integer is 0.
  const double rounded = RoundedValue(distance);
  text.PutWhole(rounded);
  if (metric) {
    text.PutLiteral(" meters");
  } else {
    text.PutLiteral(" feet");
  }
  return ToInt32(rounded);
}

void SpeedReadout(TextWriter& text) {
  float speed = 0.0f;
  reads::GetSpeed(&speed, 0);
  const bool metric = MetricUnits();
  text.PutWhole(RoundedValue(speed));
  if (metric) {
    text.PutLiteral(" KM/H");
  } else {
    text.PutLiteral(" MPH");
  }
}

void CompletionReadout(TextWriter& text) {
  float completion = 0.0f;
  reads::GetCompletion(&completion, 0);
  text.PutLiteral("Completion: ");
  text.PutWhole(RoundedValue(completion));
  text.Put('%');
}

void TimeLeftReadout(TextWriter& text) {
  float seconds = 0.0f;
  reads::GetTimeLeft(&seconds, 0);
  FormatRaceClock(text, seconds);
}

void BountyReadout(TextWriter& text) {
  float bounty = 0.0f;
  reads::GetBounty(&bounty);
  GroupThousands(text, FlooredInt32(bounty), GroupVariant::kPlain);
}

void CopsDisabledReadout(TextWriter& text) {
  int32_t count = 0;
  reads::GetCopsDisabled(&count);
  GroupThousands(text, count, GroupVariant::kPlain);
}

void CostToStateReadout(TextWriter& text) {
  float cost = 0.0f;
  reads::GetCostToState(&cost);
  GroupThousands(text, FlooredInt32(cost), GroupVariant::kPlain);
}

}  // namespace tarvesk
