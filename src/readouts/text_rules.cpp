#include "readouts/text_rules.h"

namespace tarvesk {

void GroupThousands(TextWriter& text, int32_t value, GroupVariant variant) {
  if (variant == GroupVariant::kCash) text.PutLiteral("Cash: ");
  text.PutGrouped(value);
  if (variant == GroupVariant::kPoints) text.PutLiteral(" pts");
}

void GroupThousands(TextBuffer& text, int32_t value, GroupVariant variant) {
  TextWriter writer(text);
  GroupThousands(writer, value, variant);
}

namespace {

// Only 11, 12 and 13 themselves count as teens (111 reads "111st"), and a negative number's
// remainder is never 1, 2 or 3, so it always takes "th".
Literal OrdinalSuffix(int32_t number) {
  const int32_t lastDigit = number % 10;
  if (lastDigit == 1 && number != 11) return "st";
  if (lastDigit == 2 && number != 12) return "nd";
  if (lastDigit == 3 && number != 13) return "rd";
  return "th";
}

}  // namespace

void PlaceOrdinal(TextWriter& text, int32_t place) {
  text.PutInteger(place);
  text.PutLiteral(OrdinalSuffix(place));
  text.PutLiteral(" Place");
}

void PlaceOrdinal(TextBuffer& text, int32_t place) {
  TextWriter writer(text);
  PlaceOrdinal(writer, place);
}

void LapOrdinal(TextWriter& text, int32_t lap, int32_t totalLaps) {
  if (lap == totalLaps) {
    text.PutLiteral("Final Lap");
    return;
  }
  text.PutInteger(lap);
  text.PutLiteral(OrdinalSuffix(lap));
  text.PutLiteral(" Lap");
}

void LapOrdinal(TextBuffer& text, int32_t lap, int32_t totalLaps) {
  TextWriter writer(text);
  LapOrdinal(writer, lap, totalLaps);
}

void FormatRaceClock(TextWriter& text, float seconds) {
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
  // As "%d:%02d:%02d.%02d", "%d:%02d.%02d" or "%d.%02d".
  if (hours != 0) {
    text.PutInteger(hours);
    text.Put(':');
    text.PutInteger(minutes % 60, 2);
    text.Put(':');
    text.PutInteger(secondsOfMinute, 2);
  } else if (minutes != 0) {
    text.PutInteger(minutes);
    text.Put(':');
    text.PutInteger(secondsOfMinute, 2);
  } else {
    text.PutInteger(secondsOfMinute);
  }
  text.Put('.');
  text.PutInteger(hundredths, 2);
}

void FormatRaceClock(TextBuffer& text, float seconds) {
  TextWriter writer(text);
  FormatRaceClock(writer, seconds);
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
