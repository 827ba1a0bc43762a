// Single numbers the game gave, written as display text: each readout appends its text to one
// being written.
#pragma once

#include <cstdint>

#include "text/text_writer.h"

namespace tarvesk {

// The canyon duel's points, rounded; below 0 (also NaN and beyond the 32-bit range) "0 pts".
void PointsReadout(TextWriter& text, float points);
// The distance rounded, in meters or feet by the game's measurement setting (units 1 is
// metric). Also gives the rounded distance, whose sign the canyon duel tests.
int32_t DistanceReadout(TextWriter& text, float distance, int32_t units);
void SpeedReadout(TextWriter& text, float speed, int32_t units);
void CompletionReadout(TextWriter& text, float completion);
void TimeLeftReadout(TextWriter& text, float seconds);
void BountyReadout(TextWriter& text, float bounty);
void CopsDisabledReadout(TextWriter& text, int32_t count);
void CostToStateReadout(TextWriter& text, float cost);

}  // namespace tarvesk
