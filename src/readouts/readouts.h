// Single numbers fetched from the game and written as display text. Each readout calls its host
// routines in a fixed order and appends to a text being written.
#pragma once

#include <cstdint>

#include "text/text_writer.h"

namespace tarvesk {

void PointsReadout(TextWriter& text, int32_t phase);
// Also gives the rounded distance, whose sign the canyon duel tests.
int32_t DistanceReadout(TextWriter& text);
void SpeedReadout(TextWriter& text);
void CompletionReadout(TextWriter& text);
void TimeLeftReadout(TextWriter& text);
void BountyReadout(TextWriter& text);
void CopsDisabledReadout(TextWriter& text);
void CostToStateReadout(TextWriter& text);

}  // namespace tarvesk
