// Single numbers fetched from the game and written as display text. Each readout calls its host
// routines in a fixed order and either appends to a text being written or fills a buffer whole.
#pragma once

#include <cstdint>

#include "text/text_buffer.h"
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

void PointsReadout(TextBuffer& text, int32_t phase);
int32_t DistanceReadout(TextBuffer& text);
void SpeedReadout(TextBuffer& text);
void CompletionReadout(TextBuffer& text);
void TimeLeftReadout(TextBuffer& text);
void BountyReadout(TextBuffer& text);
void CopsDisabledReadout(TextBuffer& text);
void CostToStateReadout(TextBuffer& text);

}  // namespace tarvesk
