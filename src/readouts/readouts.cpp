#include "readouts/readouts.h"

#include "readouts/text_rules.h"

namespace tarvesk {

namespace {

// The game's measurement setting: only 1 is metric.
bool MetricUnits(int32_t units) { return units == 1; }

}  // namespace

void PointsReadout(TextWriter& text, float points) {
  const int32_t whole = RoundedInt32(points);
  // A duel's points never show below zero; NaN and values beyond the 32-bit range convert
  // to INT32_MIN and read "0 pts" as well.
  GroupThousands(text, whole < 0 ? 0 : whole, GroupVariant::kPoints);
}

int32_t DistanceReadout(TextWriter& text, float distance, int32_t units) {
  // Printed from the double, so a distance just short of zero reads "-0" while its integer is 0.
  const double rounded = RoundedValue(distance);
  text.PutWhole(rounded);
  if (MetricUnits(units)) {
    text.PutLiteral(" meters");
  } else {
    text.PutLiteral(" feet");
  }
  return ToInt32(rounded);
}

void SpeedReadout(TextWriter& text, float speed, int32_t units) {
  text.PutWhole(RoundedValue(speed));
  if (MetricUnits(units)) {
    text.PutLiteral(" KM/H");
  } else {
    text.PutLiteral(" MPH");
  }
}

void CompletionReadout(TextWriter& text, float completion) {
  text.PutLiteral("Completion: ");
  text.PutWhole(RoundedValue(completion));
  text.Put('%');
}

void TimeLeftReadout(TextWriter& text, float seconds) { FormatRaceClock(text, seconds); }

void BountyReadout(TextWriter& text, float bounty) {
  GroupThousands(text, FlooredInt32(bounty), GroupVariant::kPlain);
}

void CopsDisabledReadout(TextWriter& text, int32_t count) {
  GroupThousands(text, count, GroupVariant::kPlain);
}

void CostToStateReadout(TextWriter& text, float cost) {
  GroupThousands(text, FlooredInt32(cost), GroupVariant::kPlain);
}

}  // namespace tarvesk
