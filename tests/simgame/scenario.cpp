/*
 * Turns a scenario script, one step per line, into a list of steps, prints that list back, and
 * writes a set or unset step into the simulated game's state. ReadScenario copies each line into a
 * buffer and hands it through a Cursor to ParseStep, whose helpers consume words from left to
 * right and leave a message in the cursor when they fail. The variable table, built from the same
 * macro list as GameState, ties a name in the script to a kind and a byte offset; steps keep an
 * index into it. ApplyAssignment and PrintScenario look that index up again, so they accept only
 * steps that parsed successfully. Range and length checks happen while parsing, and the later
 * stages rely on them.
 */
#include "scenario.h"

#include <errno.h>
#include <math.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "log_text.h"

namespace simgame {
namespace {

// The kind decides the syntax ParseAssignment accepts, the field type ApplyAssignment writes and
// the form PrintScenario shows. A new kind needs a case in the first two; PrintScenario's default
// would print it as a plain integer.
enum class VariableKind {
  kInt,      // a routine's signed 32-bit answer; unset: writes nothing
  kHandle,   // the race handle, 32 bits written either signed or unsigned; unset: writes nothing
  kFloat,    // a routine's float answer; unset: writes nothing
  kText,     // a routine that fills a buffer; unset: writes nothing
  kCarName,  // a car name the game owns; unset: its pointer global holds 0
  kPointer,  // a pointer global: valid (an object the simulated game owns) or a raw value
  kValue,    // always has a value: a result, a returned number, an object field
  kByte,     // the answer in AL, 0 to 255
};

// The name is both the word used in the script and the GameState member's own name, since the
// macros below stringize the member. The offset is only meaningful together with the kind, which
// says what type lies there.
struct Variable {
  const char* name;
  VariableKind kind;
  size_t offset;
};

// The kind of a routine's value, by the type it writes.
template <typename Type>
constexpr VariableKind KindOf();
// The general template has no body, so a game value written through a type without a
// specialization fails the build instead of getting a wrong kind.
template <>
constexpr VariableKind KindOf<int32_t>() {
  return VariableKind::kInt;
}
template <>
constexpr VariableKind KindOf<uint32_t>() {
  return VariableKind::kHandle;
}
template <>
constexpr VariableKind KindOf<float>() {
  return VariableKind::kFloat;
}

// The trailing comma belongs to the entry, so the list macro can put entries one after another
// without separators. The kind must fit the member's type: kValue is later written as an int32_t
// and kByte as a uint8_t.
#define SIM_VARIABLE(name, kind) {#name, VariableKind::kind, offsetof(GameState, name)},
// The game's values, in the order of TARVESK_GAME_VALUES.
#define SIM_VARIABLE_Out(Type, variable) {#variable, KindOf<Type>(), offsetof(GameState, variable)},
#define SIM_VARIABLE_OutWith SIM_VARIABLE_Out
#define SIM_VARIABLE_OutByHandle SIM_VARIABLE_Out
#define SIM_VARIABLE_OutByPhase SIM_VARIABLE_Out
#define SIM_VARIABLE_TextByHandle(Type, variable) SIM_VARIABLE(variable, kText)
#define SIM_VARIABLE_Text SIM_VARIABLE_TextByHandle
#define SIM_VARIABLE_NamePointer(Type, variable) SIM_VARIABLE(variable, kCarName)
#define SIM_VARIABLE_PointerGlobal(Type, variable) SIM_VARIABLE(variable, kPointer)
#define SIM_VARIABLE_Field(Type, variable) SIM_VARIABLE(variable, kValue)
#define SIM_VARIABLE_ObjectCall SIM_VARIABLE_Field
#define SIM_VARIABLE_LowByte(Type, variable) SIM_VARIABLE(variable, kByte)
// Pastes the Kind column onto SIM_VARIABLE_ to choose the entry's form. A kind in
// TARVESK_GAME_VALUES with no such macro here does not compile, which keeps this table in step
// with GameState.
#define SIM_GAME_VARIABLE(Kind, Name, variable, address, Type, argument, meaning) \
  SIM_VARIABLE_##Kind(Type, variable)

// clang-format off
const Variable kVariables[] = {
    // The hooked routines' own results.
    SIM_VARIABLE(tickResult, kValue)
    SIM_VARIABLE(holdSetResult, kValue)
    SIM_VARIABLE(holdClearResult, kValue)
    TARVESK_GAME_VALUES(SIM_GAME_VARIABLE)
    SIM_VARIABLE(textsFillBuffer, kValue)
    SIM_VARIABLE(worldCarObject, kPointer)
    SIM_VARIABLE(raceCarObject, kPointer)
    SIM_VARIABLE(worldCarNameUnterminated, kValue)
    SIM_VARIABLE(raceCarNameUnterminated, kValue)
};
// clang-format on

constexpr int kMaxTextLength = kTextCapacity - 24;
// The default tick value: one frame at 60 frames a second, as a float.
constexpr float kDefaultTickValue = 1.0f / 60.0f;

// The reading position within one line. The pointer leads into ReadScenario's line buffer, so it
// holds only until the next line is read; the buffer always ends in a NUL, on which the scanning
// loops stop.
struct Cursor {
  const char* path;
  int line;
  const char* at;
  char error[512];
};

// Returns false in every case, so a parser can report and fail in one return statement. The
// attribute lets the compiler check the arguments against the format, which is parameter 2, with
// the values from parameter 3 on.
bool Error(Cursor& cursor, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool Error(Cursor& cursor, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // A message may quote a word almost as long as the line buffer, so vsnprintf cuts it to 511
  // bytes and a NUL.
  vsnprintf(cursor.error, sizeof cursor.error, format, arguments);
  va_end(arguments);
  return false;
}

void SkipBlanks(Cursor& cursor) {
  while (*cursor.at == ' ' || *cursor.at == '\t') ++cursor.at;
}

// Also moves the cursor past the blanks. A # counts as the start of a comment only here and in
// Word, that is, where a word would begin.
bool AtEnd(Cursor& cursor) {
  SkipBlanks(cursor);
  return *cursor.at == '\0' || *cursor.at == '#';
}

// The next blank-separated word; empty at the end of the line.
std::string Word(Cursor& cursor) {
  SkipBlanks(cursor);
  if (*cursor.at == '#') return std::string();
  // Only a blank or the line's end stops a word, so a # inside it is kept: load-copy a#b names the
  // path a#b.
  const char* begin = cursor.at;
  while (*cursor.at != '\0' && *cursor.at != ' ' && *cursor.at != '\t') ++cursor.at;
  return std::string(begin, cursor.at);
}

// Takes an optional sign, then decimal digits or 0x and hex digits; a leading 0 alone does not
// mean octal, so 010 is 10. On malformed text the value is left as it was, but an out-of-range
// number is still stored before false is returned, so callers must look at the result first.
bool ParseInteger(const std::string& word, int64_t low, int64_t high, int64_t& value) {
  const char* c = word.c_str();
  bool negative = false;
  if (*c == '-' || *c == '+') negative = *c++ == '-';
  int base = 10;
  if (c[0] == '0' && (c[1] == 'x' || c[1] == 'X')) {
    base = 16;
    c += 2;
  }
  // A lone sign or a bare 0x has no digits and must not pass as 0.
  if (*c == '\0') return false;
  uint64_t magnitude = 0;
  for (; *c != '\0'; ++c) {
    int digit;
    if (*c >= '0' && *c <= '9') {
      digit = *c - '0';
    } else if (base == 16 && *c >= 'a' && *c <= 'f') {
      digit = *c - 'a' + 10;
    } else if (base == 16 && *c >= 'A' && *c <= 'F') {
      digit = *c - 'A' + 10;
    } else {
      return false;
    }
    magnitude = magnitude * base + digit;
    // Capping at 2^40 keeps the next multiplication by 16 well inside 64 bits however many digits
    // follow. The cap is above UINT32_MAX, the highest limit the callers pass, so a capped number
    // still fails the range test.
    if (magnitude > (1ull << 40)) magnitude = 1ull << 40;  // far out of every range
  }
  value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return value >= low && value <= high;
}

// An empty word means that the line ended early, and gets its own message so that the user does
// not see an empty pair of quotes.
bool IntegerValue(Cursor& cursor, const char* what, const std::string& word, int64_t low,
                  int64_t high, int64_t& value) {
  if (word.empty()) return Error(cursor, "%s: missing value", what);
  if (ParseInteger(word, low, high, value)) return true;
  return Error(cursor, "%s: '%s' is not an integer from %lld to %lld", what, word.c_str(),
               static_cast<long long>(low), static_cast<long long>(high));
}

// Stores a value only on success. The special spellings are tried before strtof, because that
// function accepts more forms of them than a scenario should.
bool FloatValue(Cursor& cursor, const char* what, const std::string& word, float& value) {
  if (word.empty()) return Error(cursor, "%s: missing value", what);
  const char* text = word.c_str();
  const bool negative = text[0] == '-';
  const char* unsigned_text = (text[0] == '-' || text[0] == '+') ? text + 1 : text;
  // Only lower case matches. NaN or Infinity falls through to the numeric test below, which
  // refuses it because it starts with neither a digit nor a dot.
  if (strcmp(unsigned_text, "nan") == 0) {
    value = negative ? -NAN : NAN;
    return true;
  }
  if (strcmp(unsigned_text, "inf") == 0) {
    value = negative ? -INFINITY : INFINITY;
    return true;
  }
  // The bit pattern is copied with memcpy, so a NaN keeps its payload: bits:0x7FC00001 is parsed
  // as an integer and those 32 bits become the float. The second test insists on the 0x prefix,
  // since ParseInteger alone would also take decimal digits or a sign.
  if (strncmp(text, "bits:", 5) == 0) {
    int64_t bits = 0;
    if (!ParseInteger(text + 5, 0, 0xFFFFFFFFll, bits) || strncmp(text + 5, "0x", 2) != 0) {
      return Error(cursor, "%s: '%s' is not bits:0x followed by up to 8 hex digits", what, text);
    }
    const uint32_t pattern = static_cast<uint32_t>(bits);
    memcpy(&value, &pattern, sizeof value);
    return true;
  }
  // Requiring a digit or a dot after the sign keeps strtof from skipping leading white space or
  // accepting words such as infinity.
  const bool numeric = (*unsigned_text >= '0' && *unsigned_text <= '9') || *unsigned_text == '.';
  char* end = nullptr;
  errno = 0;
  const float parsed = numeric ? strtof(text, &end) : 0.0f;
  if (!numeric || end == text || *end != '\0') {
    return Error(cursor,
                 "%s: '%s' is not a number (write e.g. 75.5, -1e-3, nan, -inf or bits:0x7FC00001)",
                 what, text);
  }
  // A literal such as 1e39 overflows to infinity in strtof, and is refused so that infinity
  // appears only when it is written as inf. Too small a number is not refused; it becomes whatever
  // strtof rounds it to.
  if (isinf(parsed)) {
    return Error(cursor, "%s: '%s' is beyond the float range (write inf for infinity)", what, text);
  }
  value = parsed;
  return true;
}

// The character a UTF-8 sequence at `at` stands for, and its length; 0 when the bytes are not
// one well-formed sequence (overlong forms and surrogates included).
int DecodeUtf8(const unsigned char* at, uint32_t& codePoint) {
  // Lead bytes C0, C1 and F5..FF start no well-formed sequence.
  const int length = at[0] >= 0xC2 && at[0] <= 0xDF   ? 2
                     : at[0] >= 0xE0 && at[0] <= 0xEF ? 3
                     : at[0] >= 0xF0 && at[0] <= 0xF4 ? 4
                                                      : 0;
  if (length == 0) return 0;
  // Indexed by the sequence length; the smallest character that needs that many bytes. A smaller
  // result means an overlong form.
  static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  const uint32_t minimum = kSmallest[length];
  // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. For C3 A9 that gives 3, and the loop makes it 3 << 6 | 0x29 = 0xE9.
  codePoint = at[0] & (0x7F >> length);
  for (int index = 1; index < length; ++index) {
    // The line's NUL is no continuation byte either, so a sequence cut off by the end of the line
    // stops here and nothing beyond the NUL is read.
    if ((at[index] & 0xC0) != 0x80) return 0;
    codePoint = codePoint << 6 | (at[index] & 0x3F);
  }
  // E0 80 80 decodes to 0, below the 0x800 a three-byte form needs, and F4 90 80 80 decodes to
  // 0x110000, above the last character.
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return 0;
  }
  return length;
}

// The game's texts are Latin-1 bytes. An editor that saves UTF-8 turns "\xE9" into the two
// bytes C3 A9, so the hint names the Latin-1 escape of the character, not of its first byte.
bool NonAsciiError(Cursor& cursor, const char* what, const char* at) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(at);
  uint32_t codePoint = 0;
  // Bytes that are not UTF-8 are taken as Latin-1 already, so the hint names the byte itself: a
  // lone E9 gives \xE9.
  if (DecodeUtf8(bytes, codePoint) == 0) {
    return Error(cursor, "%s: byte 0x%02X in the text; write it as \\x%02X", what, bytes[0],
                 bytes[0]);
  }
  if (codePoint <= 0xFF) {
    return Error(cursor,
                 "%s: UTF-8 character U+%04X in the text; the game's texts are Latin-1: "
                 "write it as \\x%02X",
                 what, static_cast<unsigned>(codePoint), static_cast<unsigned>(codePoint));
  }
  return Error(cursor,
               "%s: UTF-8 character U+%04X in the text has no Latin-1 form; the game's "
               "texts are Latin-1 (\\x20 to \\xFF)",
               what, static_cast<unsigned>(codePoint));
}

// A text in double quotes: printable ASCII as it stands, \" \\ and \xNN for the rest.
bool TextValue(Cursor& cursor, const char* what, std::string& text) {
  // Blanks before the opening quote are skipped, but those inside the quotes belong to the text,
  // and so does a #, which starts no comment there.
  SkipBlanks(cursor);
  if (*cursor.at != '"') {
    const std::string word = Word(cursor);
    if (word.empty()) return Error(cursor, "%s: missing value", what);
    return Error(cursor, "%s: expected a text in double quotes, got '%s'", what, word.c_str());
  }
  ++cursor.at;
  text.clear();
  for (;;) {
    const unsigned char c = static_cast<unsigned char>(*cursor.at);
    // ReadScenario refuses NUL bytes in a line, so a NUL here can only be the line's end.
    if (c == '\0') return Error(cursor, "%s: the text has no closing quote", what);
    ++cursor.at;
    if (c == '"') break;
    if (c == '\\') {
      // With a backslash as the last character this reads the NUL and moves the cursor past it.
      // That is harmless only because such an escape matches no branch below and returns an error
      // before the cursor is read again.
      const char escape = *cursor.at++;
      if (escape == '"' || escape == '\\') {
        text.push_back(escape);
      } else if (escape == 'x') {
        int64_t byte = 0;
        // strnlen stops at the line's end, so an escape with fewer than two characters left yields
        // a short string and an error rather than a read past the NUL.
        const std::string digits(cursor.at, strnlen(cursor.at, 2));
        if (digits.size() != 2 || !ParseInteger("0x" + digits, 0, 255, byte)) {
          return Error(cursor, "%s: \\x needs two hex digits", what);
        }
        // Texts are handled as C strings further on, where a NUL byte would silently cut the rest
        // off.
        if (byte == 0) return Error(cursor, "%s: a text cannot hold \\x00", what);
        cursor.at += 2;
        text.push_back(static_cast<char>(byte));
      } else {
        return Error(cursor, "%s: unknown escape '\\%c' (use \\\", \\\\ or \\xNN)", what,
                     escape == '\0' ? ' ' : escape);
      }
    } else if (c >= 0x80) {
      // The cursor has already moved on, so the byte before it is the start of the possible UTF-8
      // sequence.
      return NonAsciiError(cursor, what, cursor.at - 1);
    } else if (c < 0x20 || c == 0x7F) {
      return Error(cursor, "%s: byte 0x%02X in the text; write it as \\x%02X", what, c, c);
    } else {
      text.push_back(static_cast<char>(c));
    }
    // Counts bytes after escapes are resolved, so \xE9 is one. The limit is kTextCapacity - 24 =
    // 1000, and ApplyAssignment copies into its 1024-byte field with no check of its own, so this
    // test is what keeps that copy within bounds and a NUL after it.
    if (static_cast<int>(text.size()) > kMaxTextLength) {
      return Error(cursor, "%s: the text is longer than %d bytes", what, kMaxTextLength);
    }
  }
  // Without this, two texts written as "a""b" or a comment glued to the quote would be split
  // without notice.
  if (*cursor.at != '\0' && *cursor.at != ' ' && *cursor.at != '\t') {
    return Error(cursor, "%s: expected a blank after the closing quote", what);
  }
  return true;
}

// The name a misspelt word most likely meant: the same letters in another case, or at most two
// letters added, dropped, changed or swapped (and fewer than a third of the word's letters).
class Suggestion {
 public:
  explicit Suggestion(const std::string& word) : word_(word) {}

  // Call once for each candidate, then read name(), which stays null when nothing was close
  // enough. On equal distances the earlier candidate wins.
  void Consider(const char* name) {
    const int distance = Distance(name);
    // One edit needs a word of at least three letters and two edits at least six, so very short
    // words do not match unrelated names. For tcik against tick the swap costs 1, and 1 * 3 <= 4
    // lets it through. A difference in case alone has distance 0.
    if (distance <= 2 && distance * 3 <= static_cast<int>(word_.size()) && distance < best_) {
      best_ = distance;
      name_ = name;
    }
  }

  const char* name() const { return name_; }

 private:
  static constexpr int kLongest = 64;

  static char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

  // Optimal string alignment distance, letter case ignored.
  int Distance(const char* name) const {
    const int a = static_cast<int>(word_.size());
    const int b = static_cast<int>(strlen(name));
    // The rows below have a fixed size, so longer words are not compared; the value returned is
    // far above the limit of 2 in Consider.
    if (a > kLongest || b > kLongest) return kLongest;
    // Three rows of the distance table are enough: the current one, the one before for single
    // edits, and the one before that for a swap of neighbours.
    int rows[3][kLongest + 1];
    int* before = rows[0];
    int* previous = rows[1];
    int* current = rows[2];
    for (int j = 0; j <= b; ++j) previous[j] = j;
    for (int i = 1; i <= a; ++i) {
      current[0] = i;
      for (int j = 1; j <= b; ++j) {
        const bool same = Lower(word_[i - 1]) == Lower(name[j - 1]);
        int cost = previous[j - 1] + (same ? 0 : 1);
        if (previous[j] + 1 < cost) cost = previous[j] + 1;
        if (current[j - 1] + 1 < cost) cost = current[j - 1] + 1;
        // A swap looks two letters back in both words. The test i > 1 also keeps the oldest row
        // from being read before it has been filled.
        if (i > 1 && j > 1 && Lower(word_[i - 1]) == Lower(name[j - 2]) &&
            Lower(word_[i - 2]) == Lower(name[j - 1]) && before[j - 2] + 1 < cost) {
          cost = before[j - 2] + 1;
        }
        current[j] = cost;
      }
      // Rotates the row pointers instead of copying; the oldest row is overwritten next. After the
      // last turn the finished row is the previous one, which is why the result is read from
      // there.
      int* spare = before;
      before = previous;
      previous = current;
      current = spare;
    }
    return previous[b];
  }

  // A reference, not a copy: the word passed to the constructor must outlive this object, so do
  // not pass a temporary.
  const std::string& word_;
  const char* name_ = nullptr;
  int best_ = kLongest;
};

// Matches the exact spelling, case included. The pointer returned lies inside kVariables, which
// lets ParseAssignment turn it into an index; null means there is no such variable.
const Variable* FindVariable(const std::string& name) {
  for (const Variable& variable : kVariables) {
    if (name == variable.name) return &variable;
  }
  return nullptr;
}

// Reads the variable's name and, for set, a value in the syntax of its kind. The step's kind must
// be filled in before the call, because unset takes a shorter path. The value ends up in integer,
// real or text, and ApplyAssignment picks the same field by the same kind.
bool ParseAssignment(Cursor& cursor, const std::string& command, Step& step) {
  const std::string name = Word(cursor);
  if (name.empty()) return Error(cursor, "%s: missing variable name", command.c_str());
  const Variable* variable = FindVariable(name);
  if (variable == nullptr) {
    Suggestion suggestion(name);
    for (const Variable& known : kVariables) suggestion.Consider(known.name);
    if (suggestion.name() != nullptr) {
      return Error(cursor, "%s: unknown variable '%s'; did you mean '%s'?", command.c_str(),
                   name.c_str(), suggestion.name());
    }
    return Error(cursor, "%s: unknown variable '%s' (tests/simgame/README.md lists them)",
                 command.c_str(), name.c_str());
  }
  step.variable = static_cast<int>(variable - kVariables);
  const std::string what = command + " " + name;

  // An unset step reads no value. If one is written anyway, as in unset NAME 5, ParseStep finds
  // the leftover word and reports it.
  if (step.kind == StepKind::kUnset) {
    if (variable->kind == VariableKind::kValue || variable->kind == VariableKind::kByte) {
      return Error(cursor, "%s: %s always has a value; set it instead", what.c_str(), name.c_str());
    }
    return true;
  }

  switch (variable->kind) {
    case VariableKind::kInt:
    case VariableKind::kValue:
      return IntegerValue(cursor, what.c_str(), Word(cursor), INT32_MIN, INT32_MAX, step.integer);
    case VariableKind::kHandle:
      // The range spans both signed and unsigned spellings of 32 bits.
      if (!IntegerValue(cursor, what.c_str(), Word(cursor), INT32_MIN, UINT32_MAX, step.integer)) {
        return false;
      }
      // Folds both spellings into one value: 0xFFFFFFFF and -1 are each stored as -1, with the
      // same 32 bits.
      step.integer = static_cast<int32_t>(static_cast<uint32_t>(step.integer));
      return true;
    case VariableKind::kByte:
      return IntegerValue(cursor, what.c_str(), Word(cursor), 0, 255, step.integer);
    case VariableKind::kFloat:
      return FloatValue(cursor, what.c_str(), Word(cursor), step.real);
    case VariableKind::kText:
    case VariableKind::kCarName:
      return TextValue(cursor, what.c_str(), step.text);
    case VariableKind::kPointer: {
      const std::string word = Word(cursor);
      step.isNull = false;
      step.integer = 0;
      if (word == "valid") return true;
      // An unreadable page: isNull as for a raw value, which integer then names.
      if (word == "unmapped" || word == "guard") {
        // Three outcomes share these fields: valid leaves isNull false, a raw value sets isNull
        // and integer, and a page sets isNull and puts its name in text. ApplyAssignment and
        // PrintScenario look at text to tell the last two apart.
        step.isNull = true;
        step.text = word;
        return true;
      }
      if (word.empty()) return Error(cursor, "%s: missing value", what.c_str());
      // A raw value: isNull marks it as such.
      step.isNull = true;
      if (ParseInteger(word, 0, UINT32_MAX, step.integer)) return true;
      return Error(cursor,
                   "%s: expected valid, unmapped, guard or a 32-bit value such as 0, got '%s'",
                   what.c_str(), word.c_str());
    }
  }
  return false;
}

// Reads one whole step. It expects a freshly initialized step, since each branch fills only the
// fields its kind uses, and a failure may leave the step half filled.
bool ParseStep(Cursor& cursor, Step& step) {
  const std::string command = Word(cursor);
  if (command == "set" || command == "unset") {
    step.kind = command == "set" ? StepKind::kSet : StepKind::kUnset;
    if (!ParseAssignment(cursor, command, step)) return false;
  } else if (command == "tick" || command == "ticks") {
    step.kind = StepKind::kTick;
    step.integer = 1;
    step.real = kDefaultTickValue;
    // Only ticks takes a count, and it must be written. So tick 0.5 is one tick with the value
    // 0.5, while ticks 3 0.5 is three ticks with that value.
    if (command == "ticks" &&
        !IntegerValue(cursor, "ticks", Word(cursor), 1, 1000000, step.integer)) {
      return false;
    }
    if (!AtEnd(cursor) && !FloatValue(cursor, command.c_str(), Word(cursor), step.real)) {
      return false;
    }
  } else if (command == "location") {
    step.kind = StepKind::kLocation;
    SkipBlanks(cursor);
    // Remembered so that the argument can be read a second time as a quoted text.
    const char* start = cursor.at;
    const std::string word = Word(cursor);
    step.answer = LocationForm::kText;
    if (word == "null") {
      step.isNull = true;
      step.answer = LocationForm::kNull;
    } else if (word == "unmapped") {
      step.answer = LocationForm::kUnmapped;
    } else if (word == "unterminated") {
      step.answer = LocationForm::kUnterminated;
      if (!TextValue(cursor, "location", step.text)) return false;
    } else if (!word.empty() && word[0] >= '0' && word[0] <= '9') {
      step.answer = LocationForm::kRaw;
      if (!ParseInteger(word, 0, UINT32_MAX, step.integer)) {
        return Error(cursor, "location: expected a 32-bit value such as 0x80001000, got '%s'",
                     word.c_str());
      }
    } else {
      // Word stops at the first blank, so for "Old Town" it took only the part up to Old. Going
      // back to the start lets TextValue read the full quoted text, or report a missing or
      // unquoted one.
      cursor.at = start;
      if (!TextValue(cursor, "location", step.text)) return false;
    }
  } else if (command == "holdset" || command == "holdclear") {
    step.kind = command == "holdset" ? StepKind::kHoldSet : StepKind::kHoldClear;
    if (!AtEnd(cursor) &&
        !IntegerValue(cursor, command.c_str(), Word(cursor), INT32_MIN, INT32_MAX, step.integer)) {
      return false;
    }
  } else if (command == "wait-boot") {
    step.kind = StepKind::kWaitBoot;
  } else if (command == "spawn-thread") {
    step.kind = StepKind::kSpawnThread;
  } else if (command == "sleep") {
    step.kind = StepKind::kSleep;
    if (!IntegerValue(cursor, "sleep", Word(cursor), 0, 60000, step.integer)) return false;
  } else if (command == "fpu") {
    step.kind = StepKind::kFloatingPoint;
    // The x87 control word goes into integer and the MXCSR into mxcsr. The || evaluates from left
    // to right, so the words are consumed in the order they are written.
    if (!IntegerValue(cursor, "fpu", Word(cursor), 0, 0xFFFF, step.integer) ||
        !IntegerValue(cursor, "fpu", Word(cursor), 0, 0xFFFF, step.mxcsr)) {
      return false;
    }
  } else if (command == "thread-locations") {
    step.kind = StepKind::kThreadLocations;
    // Uses the same two fields as fpu for the floating-point state, then two quoted texts, both
    // required.
    if (!IntegerValue(cursor, "thread-locations", Word(cursor), 0, 0xFFFF, step.integer) ||
        !IntegerValue(cursor, "thread-locations", Word(cursor), 0, 0xFFFF, step.mxcsr) ||
        !TextValue(cursor, "thread-locations", step.text) ||
        !TextValue(cursor, "thread-locations", step.secondText)) {
      return false;
    }
  } else if (command == "join-thread") {
    step.kind = StepKind::kJoinThread;
  } else if (command == "free-plugin") {
    step.kind = StepKind::kFreePlugin;
  } else if (command == "load-copy") {
    step.kind = StepKind::kLoadCopy;
    step.text = Word(cursor);
    if (step.text.empty()) return Error(cursor, "load-copy: missing path (e.g. scripts\\x.asi)");
  } else if (command == "frame-limit") {
    step.kind = StepKind::kFrameLimit;
    if (!IntegerValue(cursor, "frame-limit", Word(cursor), 0, 60000, step.integer)) return false;
  } else {
    // Used only for suggestions. A new step has to be added to the chain above, to this list and
    // to the message below.
    static const char* const kSteps[] = {
        "set",         "unset",       "tick",      "ticks",        "location", "holdset",
        "holdclear",   "wait-boot",   "sleep",     "spawn-thread", "fpu",      "thread-locations",
        "join-thread", "free-plugin", "load-copy", "frame-limit"};
    Suggestion suggestion(command);
    for (const char* known : kSteps) suggestion.Consider(known);
    if (suggestion.name() != nullptr) {
      return Error(cursor, "unknown step '%s'; did you mean '%s'?", command.c_str(),
                   suggestion.name());
    }
    return Error(cursor,
                 "unknown step '%s' (steps: set, unset, tick, ticks, location, holdset, "
                 "holdclear, wait-boot, sleep, spawn-thread, fpu, thread-locations, "
                 "join-thread, free-plugin, load-copy, frame-limit)",
                 command.c_str());
  }
  // Checked once for all steps, so no branch has to look for surplus words itself: wait-boot 5
  // fails here. A trailing comment is allowed.
  if (!AtEnd(cursor)) {
    const std::string extra = Word(cursor);
    return Error(cursor, "%s: unexpected '%s' at the end of the step", command.c_str(),
                 extra.c_str());
  }
  return true;
}

// Reaches a GameState member through its table offset. Nothing checks the type, so Field must be
// the one that belongs to the variable's kind, as in ApplyAssignment's cases.
template <typename Field>
Field& FieldOf(GameState& game, const Variable& variable) {
  return *reinterpret_cast<Field*>(reinterpret_cast<char*>(&game) + variable.offset);
}

void PrintFloat(FILE* out, float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  if (isnan(value)) {
    fprintf(out, "%snan", signbit(value) ? "-" : "");
  } else if (isinf(value)) {
    fprintf(out, "%sinf", signbit(value) ? "-" : "");
  } else {
    // Nine significant digits are enough to identify any float. The default tick prints as
    // 0.0166666675 (bits:0x3C888889); the bits also show a NaN's payload, which the word nan
    // cannot.
    fprintf(out, "%.9g", static_cast<double>(value));
  }
  fprintf(out, " (bits:0x%08X)", static_cast<unsigned>(bits));
}

void PrintText(FILE* out, const std::string& text) {
  tarvesk::logtext::Line line;
  tarvesk::logtext::Begin(line);
  // Passing a C string loses nothing, since TextValue lets no NUL into a text.
  tarvesk::logtext::PutQuoted(line, text.c_str());
  fputs(line.text, out);
}

// A tick before the boot presence has been sent meets a plug-in that is still starting: its
// presence is blank and the boot presence comes after it. Sometimes that is the test; mostly
// the scenario forgot wait-boot.
void WarnOfTicksBeforeBoot(const char* path, const Scenario& scenario) {
  // Stops at whichever comes first, a wait-boot or a tick, so there is at most one warning. It
  // does not make reading fail.
  for (const Step& step : scenario.steps) {
    if (step.kind == StepKind::kWaitBoot) return;
    if (step.kind == StepKind::kTick) {
      fprintf(stderr,
              "%s:%d: warning: a tick before wait-boot; the plug-in may not have sent its boot "
              "presence yet (put wait-boot first unless that is the point)\n",
              path, step.line);
      return;
    }
  }
}

// tools/game_folder.py says the same before Wine sees the name.
constexpr char kDeviceNameProblem[] =
    "named like a Windows device (CON, PRN, AUX, NUL, COM1, LPT1, ...), which Windows opens "
    "instead of the file; rename the scenario";

// A message names what the file holds, and a binary file holds terminal controls: every byte
// outside printable ASCII is shown as \xNN. The path keeps its bytes from 0x80 on (a folder
// name in another script reads as it is) but not its control bytes.
void PutEscaped(FILE* out, const char* text, bool keepHighBytes) {
  // Reading the bytes as unsigned keeps those from 0x80 on from turning negative in the
  // comparisons and in the hex output. A backslash is printed as it is, so a hint such as \xE9 in
  // a message stays readable.
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
    if ((*c >= 0x20 && *c < 0x7F) || (keepHighBytes && *c >= 0x80)) {
      fputc(*c, out);
    } else {
      fprintf(out, "\\x%02X", *c);
    }
  }
}

void PutPath(FILE* out, const char* path) { PutEscaped(out, path, true); }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Windows opens a device, not a file, for a name whose part before the first dot is one of
// its device names, in any case and with trailing blanks, in any folder: AUX waits for a
// serial line forever, NUL reads as empty.
bool IsWindowsDeviceName(const char* path) {
  // Leaves only the last path component, also after a drive colon: scenarios/aux.txt becomes
  // aux.txt and C:nul becomes nul.
  const char* name = path;
  for (const char* c = path; *c != '\0'; ++c) {
    if (*c == '/' || *c == '\\' || *c == ':') name = c + 1;
  }
  // Cuts at the first dot and then drops trailing blanks, so "aux .old.txt" is compared as aux.
  size_t length = 0;
  while (name[length] != '\0' && name[length] != '.') ++length;
  while (length > 0 && name[length - 1] == ' ') --length;
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : kDevices) {
    size_t index = 0;
    while (index < length && device[index] != '\0' && Upper(name[index]) == device[index]) {
      ++index;
    }
    // Both must end together: NULL is longer than the device name and NU is shorter, so neither
    // matches.
    if (index == length && device[index] == '\0') return true;
  }
  // COM and LPT with a digit, or with the Latin-1 superscripts 1, 2 and 3.
  if (length == 4) {
    // The length test before this guarantees four characters to read. The digit is taken as
    // unsigned so that it can equal 0xB9, 0xB2 or 0xB3.
    const char prefix[] = {Upper(name[0]), Upper(name[1]), Upper(name[2]), '\0'};
    const unsigned char digit = static_cast<unsigned char>(name[3]);
    const bool isDigit =
        (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
    if (isDigit && (strcmp(prefix, "COM") == 0 || strcmp(prefix, "LPT") == 0)) return true;
  }
  return false;
}

}  // namespace

// Stops at the first error, reports it to stderr with path and line, and returns false with no
// steps left in the scenario. A file with only blanks and comments succeeds with no steps.
bool ReadScenario(const char* path, Scenario& scenario) {
  if (IsWindowsDeviceName(path)) {
    PutPath(stderr, path);
    fprintf(stderr, ": %s\n", kDeviceNameProblem);
    return false;
  }
  // Binary mode hands over every byte as it is; in Windows text mode a 0x1A byte could end the
  // file early. Carriage returns are therefore removed by hand below.
  FILE* file = fopen(path, "rb");
  if (file == nullptr) {
    PutPath(stderr, path);
    fputs(": cannot open the scenario\n", stderr);
    return false;
  }
  char text[8192];
  Cursor cursor{path, 0, nullptr, {}};
  bool ok = true;
  int c = 0;
  // c keeps the last character read, so a final line without a newline is still parsed before EOF
  // ends the loop.
  while (ok && c != EOF) {
    size_t length = 0;
    ++cursor.line;
    while ((c = fgetc(file)) != EOF && c != '\n') {
      if (c == '\0') {
        ok = Error(cursor, "the line holds a NUL byte");
        break;
      }
      // Keeps one byte of the buffer for the NUL added after the loop.
      if (length + 1 >= sizeof text) {
        ok = Error(cursor, "the line is longer than %d bytes", static_cast<int>(sizeof text) - 2);
        break;
      }
      text[length++] = static_cast<char>(c);
    }
    // The breaks above leave only the inner loop; this one keeps a partly read line from being
    // parsed.
    if (!ok) break;
    if (length > 0 && text[length - 1] == '\r') --length;
    text[length] = '\0';
    cursor.at = text;
    if (AtEnd(cursor)) continue;
    // A new step for each line, so that no text or flag from the line before carries over.
    Step step{};
    step.line = cursor.line;
    ok = ParseStep(cursor, step);
    if (ok) scenario.steps.push_back(step);
  }
  fclose(file);
  if (!ok) {
    PutPath(stderr, path);
    fprintf(stderr, ":%d: ", cursor.line);
    // The message may quote the file, so its high bytes are escaped too, unlike those of the path.
    PutEscaped(stderr, cursor.error, false);
    fputc('\n', stderr);
    scenario.steps.clear();
    return false;
  }
  WarnOfTicksBeforeBoot(path, scenario);
  return true;
}

// Takes only set and unset steps that ReadScenario accepted; the variable index and the value are
// used without another check. Unset also clears the stored value, so nothing old remains behind a
// false set flag.
void ApplyAssignment(const Step& step, GameState& game) {
  const Variable& variable = kVariables[step.variable];
  const bool set = step.kind == StepKind::kSet;
  switch (variable.kind) {
    case VariableKind::kInt:
    case VariableKind::kHandle: {
      OptionalInt& field = FieldOf<OptionalInt>(game, variable);
      field.set = set;
      field.value = set ? static_cast<int32_t>(step.integer) : 0;
      break;
    }
    case VariableKind::kFloat: {
      OptionalFloat& field = FieldOf<OptionalFloat>(game, variable);
      field.set = set;
      field.value = set ? step.real : 0.0f;
      break;
    }
    case VariableKind::kText:
    case VariableKind::kCarName: {
      OptionalText& field = FieldOf<OptionalText>(game, variable);
      field.set = set;
      // Clearing the whole field first supplies the NUL that the copy does not write, and removes
      // the tail of a longer earlier text.
      memset(field.text, 0, sizeof field.text);
      if (set) memcpy(field.text, step.text.data(), step.text.size());
      break;
    }
    case VariableKind::kPointer: {
      PointerGlobal& field = FieldOf<PointerGlobal>(game, variable);
      // For example, valid gives valid = true, raw = 0 and no page; 0x1000 gives raw = 0x1000;
      // guard gives raw = 0 and kGuard. Unset gives a raw 0 with no page, the null pointer.
      field.valid = set && !step.isNull;
      field.raw = set && step.isNull ? static_cast<uint32_t>(step.integer) : 0;
      field.page = !set || step.text.empty() ? Unreadable::kNone
                   : step.text == "guard"    ? Unreadable::kGuard
                                             : Unreadable::kUnmapped;
      break;
    }
    // This kind and kByte ignore the set flag, because ParseAssignment refuses to unset them.
    case VariableKind::kValue:
      FieldOf<int32_t>(game, variable) = static_cast<int32_t>(step.integer);
      break;
    case VariableKind::kByte:
      FieldOf<uint8_t>(game, variable) = static_cast<uint8_t>(step.integer);
      break;
  }
}

// Shows each step as it was understood, with defaults filled in and numbers in one fixed form, so
// the output is close to the script's syntax but not meant to be read back: tick and ticks both
// print as tick xN.
void PrintScenario(const Scenario& scenario, FILE* out) {
  for (const Step& step : scenario.steps) {
    fprintf(out, "%d: ", step.line);
    switch (step.kind) {
      case StepKind::kSet:
      case StepKind::kUnset: {
        const Variable& variable = kVariables[step.variable];
        fprintf(out, "%s %s", step.kind == StepKind::kSet ? "set" : "unset", variable.name);
        // Leaves only the outer switch's case, so the newline after the switch is still printed.
        if (step.kind == StepKind::kUnset) break;
        fputc(' ', out);
        switch (variable.kind) {
          case VariableKind::kHandle:
            // The stored value is signed; the cast shows a handle of -1 as 0xFFFFFFFF.
            fprintf(out, "0x%08X", static_cast<unsigned>(step.integer));
            break;
          case VariableKind::kFloat:
            PrintFloat(out, step.real);
            break;
          case VariableKind::kText:
          case VariableKind::kCarName:
            PrintText(out, step.text);
            break;
          case VariableKind::kPointer:
            // Tested before isNull, which is set for a page as well and would print it as
            // 0x00000000.
            if (!step.text.empty()) {
              fputs(step.text.c_str(), out);
            } else if (step.isNull) {
              fprintf(out, "0x%08X", static_cast<unsigned>(step.integer));
            } else {
              fputs("valid", out);
            }
            break;
          // Plain integers, results and byte answers, all kept in integer.
          default:
            fprintf(out, "%lld", static_cast<long long>(step.integer));
            break;
        }
        break;
      }
      case StepKind::kTick:
        fprintf(out, "tick x%lld ", static_cast<long long>(step.integer));
        PrintFloat(out, step.real);
        break;
      case StepKind::kLocation:
        fputs("location ", out);
        if (step.answer == LocationForm::kNull) {
          fputs("null", out);
        } else if (step.answer == LocationForm::kRaw) {
          fprintf(out, "0x%08llX", static_cast<unsigned long long>(step.integer));
        } else if (step.answer == LocationForm::kUnmapped) {
          fputs("unmapped", out);
        } else {
          // The quoted and the unterminated form differ only in this word; both print the text.
          if (step.answer == LocationForm::kUnterminated) fputs("unterminated ", out);
          PrintText(out, step.text);
        }
        break;
      case StepKind::kHoldSet:
      case StepKind::kHoldClear:
        fprintf(out, "%s %lld", step.kind == StepKind::kHoldSet ? "holdset" : "holdclear",
                static_cast<long long>(step.integer));
        break;
      case StepKind::kWaitBoot:
        fputs("wait-boot", out);
        break;
      case StepKind::kSleep:
        fprintf(out, "sleep %lld", static_cast<long long>(step.integer));
        break;
      case StepKind::kSpawnThread:
        fputs("spawn-thread", out);
        break;
      case StepKind::kFloatingPoint:
        fprintf(out, "fpu 0x%04llX 0x%04llX", static_cast<unsigned long long>(step.integer),
                static_cast<unsigned long long>(step.mxcsr));
        break;
      case StepKind::kThreadLocations:
        fprintf(out, "thread-locations 0x%04llX 0x%04llX ",
                static_cast<unsigned long long>(step.integer),
                static_cast<unsigned long long>(step.mxcsr));
        PrintText(out, step.text);
        fputc(' ', out);
        PrintText(out, step.secondText);
        break;
      case StepKind::kJoinThread:
        fputs("join-thread", out);
        break;
      case StepKind::kFreePlugin:
        fputs("free-plugin", out);
        break;
      case StepKind::kLoadCopy:
        fprintf(out, "load-copy %s", step.text.c_str());
        break;
      case StepKind::kFrameLimit:
        fprintf(out, "frame-limit %lld", static_cast<long long>(step.integer));
        break;
    }
    fputc('\n', out);
  }
}

}  // namespace simgame
