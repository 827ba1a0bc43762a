// Single numbers fetched from the game and written as display text. Each readout writes into a
// buffer the caller has cleared and calls its host routines in a fixed order.
#pragma once

#include <cstdint>

#include "text/text_buffer.h"

namespace tarvesk {

void PointsReadout(TextBuffer& text, int32_t phase);
// Also gives the rounded distance, whose sign the canyon duel tests.
int32_t DistanceReadout(TextBuffer& text);
void SpeedReadout(TextBuffer& text);
void CompletionReadout(TextBuffer& text);
void TimeLeftReadout(TextBuffer& text);
void BountyReadout(TextBuffer& text);
void CopsDisabledReadout(TextBuffer& text);
void CostToStateReadout(TextBuffer& text);

}  // namespace tarvesk
