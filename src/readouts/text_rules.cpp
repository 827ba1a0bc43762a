#include "readouts/text_rules.h"

namespace tarvesk {

void GroupThousands(TextBuffer& text, int32_t value, GroupVariant variant) {
  const char* prefix = variant == GroupVariant::kCash ? "Cash: " : "";
  const char* suffix = variant == GroupVariant::kPoints ? " pts" : "";
  // The digits from the last one back, a comma before each group of three from 1000 up; every
  // negative value is written plain, as "%d" would. One pass over the digits instead of a
  // conversion per group: INT32_MIN's digits, a sign and a terminator fit.
  char number[16];
  char* first = number + sizeof number;
  *--first = '\0';
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) magnitude = 0u - magnitude;
  for (int digits = 0;; ++digits) {
    if (digits != 0 && digits % 3 == 0 && value >= 1000) *--first = ',';
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    if (magnitude == 0) break;
  }
  if (value < 0) *--first = '-';
  PrintText(text, "%s%s%s", prefix, first, suffix);
}

namespace {

// Only 11, 12 and 13 themselves count as teens (111 reads "111st"), and a negative number's
// remainder is never 1, 2 or 3, so it always takes "th".
const char* OrdinalSuffix(int32_t number) {
  const int32_t lastDigit = number % 10;
  if (lastDigit == 1 && number != 11) return "st";
  if (lastDigit == 2 && number != 12) return "nd";
  if (lastDigit == 3 && number != 13) return "rd";
  return "th";
}

}  // namespace

void PlaceOrdinal(TextBuffer& text, int32_t place) {
  PrintText(text, "%d%s Place", place, OrdinalSuffix(place));
}

void LapOrdinal(TextBuffer& text, int32_t lap, int32_t totalLaps) {
  if (lap == totalLaps) {
    PrintText(text, "Final Lap");
    return;
  }
  PrintText(text, "%d%s Lap", lap, OrdinalSuffix(lap));
}

void FormatRaceClock(TextBuffer& text, float seconds) {
  // The minute and hour divisions are single precision, each result stored as a float, so the
  // clock turns over exactly where the game's own arithmetic does.
  const float minutesExact = seconds / 60.0f;
  const float hoursExact = minutesExact / 60.0f;
  const int32_t minutes = ToInt32(minutesExact);
  const int32_t hours = ToInt32(hoursExact);
  const double wholeSeconds = FlooredValue(seconds);
  const int32_t secondsOfMinute = ToInt32(wholeSeconds) % 60;
  // Truncated, never rounded: a float just below .15 shows .14.
  const int32_t hundredths = ToInt32((static_cast<double>(seconds) - wholeSeconds) * 100.0);
  if (hours != 0) {
    PrintText(text, "%d:%02d:%02d.%02d", hours, minutes % 60, secondsOfMinute, hundredths);
  } else if (minutes != 0) {
    PrintText(text, "%d:%02d.%02d", minutes, secondsOfMinute, hundredths);
  } else {
    PrintText(text, "%d.%02d", secondsOfMinute, hundredths);
  }
}

void TitleCaseName(char* text) {
  if (text[0] == '\0') return;
  // Position 1 is lowered whatever precedes it; later capitals only inside a word. Only the
  // space separates words, so letters after apostrophes and hyphens are lowered too.
  for (int i = 1; text[i] != '\0'; ++i) {
    const char c = text[i];
    if (c >= 'A' && c <= 'Z' && (i == 1 || text[i - 1] != ' ')) text[i] = static_cast<char>(c + 32);
  }
}

}  // namespace tarvesk
