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

void PointsReadout(TextBuffer& text, int32_t phase) {
  float points = 0.0f;
  reads::GetDuelPoints(&points, 0, phase);
  const int32_t whole = ToInt32(RoundedValue(points));
  // A duel's points never show below zero; NaN and values beyond the 32-bit range convert
  // to INT32_MIN and read "0 pts" as well.
  if (whole < 0) {
    PrintText(text, "0 pts");
    return;
  }
  GroupThousands(text, whole, GroupVariant::kPoints);
}

int32_t DistanceReadout(TextBuffer& text) {
  float distance = 0.0f;
  reads::GetDuelDistance(&distance, 3);
  const bool metric = MetricUnits();
  // Printed from the double, so a distance just short of zero reads "-0" while its integer is 0.
  const double rounded = RoundedValue(distance);
  PrintText(text, metric ? "%.0f meters" : "%.0f feet", rounded);
  return ToInt32(rounded);
}

void SpeedReadout(TextBuffer& text) {
  float speed = 0.0f;
  reads::GetSpeed(&speed, 0);
  const bool metric = MetricUnits();
  PrintText(text, metric ? "%.0f KM/H" : "%.0f MPH", RoundedValue(speed));
}

void CompletionReadout(TextBuffer& text) {
  float completion = 0.0f;
  reads::GetCompletion(&completion, 0);
  PrintText(text, "Completion: %.0f%%", RoundedValue(completion));
}

void TimeLeftReadout(TextBuffer& text) {
  float seconds = 0.0f;
  reads::GetTimeLeft(&seconds, 0);
  FormatRaceClock(text, seconds);
}

void BountyReadout(TextBuffer& text) {
  float bounty = 0.0f;
  reads::GetBounty(&bounty);
  GroupThousands(text, ToInt32(FlooredValue(bounty)), GroupVariant::kPlain);
}

void CopsDisabledReadout(TextBuffer& text) {
  int32_t count = 0;
  reads::GetCopsDisabled(&count);
  GroupThousands(text, count, GroupVariant::kPlain);
}

void CostToStateReadout(TextBuffer& text) {
  float cost = 0.0f;
  reads::GetCostToState(&cost);
  GroupThousands(text, ToInt32(FlooredValue(cost)), GroupVariant::kPlain);
}

}  // namespace tarvesk
