// Number and name rules shared by the readouts and the composer.
#pragma once

#include <cstdint>

#include "text/text_buffer.h"

namespace tarvesk {

enum class GroupVariant { kPlain, kPoints, kCash };

void GroupThousands(TextBuffer& text, int32_t value, GroupVariant variant);
void PlaceOrdinal(TextBuffer& text, int32_t place);
void LapOrdinal(TextBuffer& text, int32_t lap, int32_t totalLaps);
void FormatRaceClock(TextBuffer& text, float seconds);
// Rewrites a name the game gives in capitals into its display form, in place.
void TitleCaseName(char* text);

// Halves away from zero, on the float widened to double.
double RoundedValue(float value);
double FlooredValue(float value);
// Truncates toward zero; a value outside the 32-bit range or not a number gives INT32_MIN.
int32_t ToInt32(double value);

}  // namespace tarvesk
