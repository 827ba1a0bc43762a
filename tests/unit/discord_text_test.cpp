#include "presence/discord_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "page_end_bytes.h"

namespace tarvesk {
namespace {

std::string Converted(const std::string& text) {
  TextBuffer target;
  std::memset(target, 0x5A, sizeof target);
  ToDiscordText(target, text.c_str());
  return target;
}

TEST(DiscordTextTest, EachHighByteBecomesItsTwoByteForm) {
  const struct {
    const char* latin1;
    const char* utf8;
  } cases[] = {
      {"", ""},
      {"Ocean View", "Ocean View"},
      {"Lamborghini Murci\xE9lago", "Lamborghini Murci\xC3\xA9lago"},
      // The edges of both lead bytes: U+0080..U+00BF start with C2, U+00C0..U+00FF with C3.
      {"\x80\xBF\xC0\xFF", "\xC2\x80\xC2\xBF\xC3\x80\xC3\xBF"},
      {"\x7F", "\x7F"},
      {"\xC3\xA9", "\xC3\x83\xC2\xA9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.latin1);
    EXPECT_EQ(Converted(c.latin1), c.utf8);
  }
}

TEST(DiscordTextTest, LongTextsAreCutAfterTheLastWholeCharacter) {
  const std::string e = "\xE9";
  const std::string eUtf8 = "\xC3\xA9";
  const struct {
    const char* what;
    std::string latin1;
    std::string utf8;
  } cases[] = {
      {"127 ASCII bytes stay", std::string(127, 'a'), std::string(127, 'a')},
      {"ASCII past 127 is cut", std::string(200, 'a'), std::string(127, 'a')},
      {"a last character that just fits", std::string(125, 'a') + e, std::string(125, 'a') + eUtf8},
      {"a character that would be split is left out", std::string(126, 'a') + e + "bc",
       std::string(126, 'a')},
      {"64 accented letters, 128 bytes: 63 of them",
       [&] {
         std::string s;
         for (int i = 0; i < 64; ++i) s += e;
         return s;
       }(),
       [&] {
         std::string s;
         for (int i = 0; i < 63; ++i) s += eUtf8;
         return s;
       }()},
      {"a one-byte character after the cut point of a two-byte one still fits",
       std::string(124, 'a') + e + "b" + e, std::string(124, 'a') + eUtf8 + "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Converted(c.latin1), c.utf8);
  }
}

std::string Repeated(const std::string& part, std::size_t times) {
  std::string whole;
  for (std::size_t i = 0; i < times; ++i) whole += part;
  return whole;
}

// Runs of high bytes, as long names of the game bring them: each character whole, across every
// block of the text, and the cut after the last one that fits. `from` bytes of plain start are
// in place already.
TEST(DiscordTextTest, RunsOfHighBytesConvertWholeAndCutAtTheLastCharacter) {
  const std::string e = "\xE9";
  const std::string eUtf8 = "\xC3\xA9";
  std::string everyHighByte;
  std::string first63Utf8;
  for (int c = 0x80; c <= 0xFF; ++c) {
    everyHighByte += static_cast<char>(c);
    if (c < 0x80 + 63) {
      first63Utf8 += static_cast<char>(0xC0 | (c >> 6));
      first63Utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  const struct {
    const char* what;
    std::string latin1;
    std::size_t from;
    std::string utf8;
  } cases[] = {
      {"127 accented letters: 63 of them", Repeated(e, 127), 0, Repeated(eUtf8, 63)},
      {"plain and accented in turn, 127 bytes: cut after a plain one", Repeated("A" + e, 63) + "A",
       0, Repeated("A" + eUtf8, 42) + "A"},
      {"accented and plain in turn: the accented one that would be split is left out",
       Repeated(e + "A", 63) + e, 0, Repeated(eUtf8 + "A", 42)},
      {"every high byte in order: the first 63", everyHighByte, 0, first63Utf8},
      {"a run of accented letters between plain runs, over block ends",
       std::string(10, 'a') + Repeated(e, 20) + std::string(100, 'b'), 0,
       std::string(10, 'a') + Repeated(eUtf8, 20) + std::string(77, 'b')},
      {"the terminator among accented letters ends the text",
       Repeated(e, 3) + std::string(1, '\0') + Repeated(e, 40), 0, Repeated(eUtf8, 3)},
      {"after a plain start in place", std::string(20, 'a') + Repeated(e, 107), 20,
       std::string(20, 'a') + Repeated(eUtf8, 53)},
      {"after a plain start in place, cut after an accented one",
       std::string(17, 'a') + Repeated(e + "b", 55), 17,
       std::string(17, 'a') + Repeated(eUtf8 + "b", 36) + eUtf8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TextBuffer target;
    std::memset(target, 0x5A, sizeof target);
    std::memcpy(target, c.latin1.data(), c.from);
    ToDiscordText(target, c.latin1.c_str(), c.from);
    EXPECT_EQ(std::string(target), c.utf8);
    for (std::size_t at = c.utf8.size() + 1; at < sizeof target; ++at) {
      ASSERT_EQ(target[at], 0x5A) << "byte " << at << " past the terminator was written";
    }
  }
}

// Resuming after an ASCII start already in place gives the same as converting it all, cut
// included (112 bytes, then room for seven of the eleven accented letters).
TEST(DiscordTextTest, ResumesAfterAnAsciiStartInPlace) {
  const std::string text =
      std::string(100, 'a') + "Murci\xE9lago \xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9";
  for (std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{105}}) {
    SCOPED_TRACE(from);
    TextBuffer target;
    std::memset(target, 0x5A, sizeof target);
    std::memcpy(target, text.data(), from);
    ToDiscordText(target, text.c_str(), from);
    EXPECT_EQ(std::string(target), Converted(text));
  }
  EXPECT_EQ(Converted(text), std::string(100, 'a') +
                                 "Murci\xC3\xA9lago \xC3\xA9\xC3\xA9\xC3\xA9"
                                 "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
}

// A game buffer of 127 bytes with no terminator: nothing past it is read (AddressSanitizer
// sees the heap block's end).
TEST(DiscordTextTest, ReadsNoMoreThan127Bytes) {
  const std::vector<char> unterminated(127, 'z');
  TextBuffer target;
  ToDiscordText(target, unterminated.data());
  EXPECT_EQ(std::string(target), std::string(127, 'z'));
}

// A text is taken in blocks, but where it ends right before a page that cannot be read, nothing
// past its end may be touched: the terminator, or the 127th byte of a longer text.
TEST(DiscordTextTest, TextsEndingAtAnUnreadablePageAreReadOnlyToTheirEnd) {
  const std::string e = "\xE9";
  struct Case {
    std::string bytes;  // as they lie before the unreadable page
    std::string utf8;
  };
  std::vector<Case> cases;
  // Every length across the first blocks and the last one, each ending in its terminator.
  for (std::size_t length = 0; length <= 127; ++length) {
    if (length > 40 && length < 95) continue;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    cases.push_back({text + '\0', text});
  }
  const std::string ascii127(127, 'q');
  cases.push_back({ascii127, ascii127});
  cases.push_back({std::string(126, 'q') + e, std::string(126, 'q')});
  cases.push_back({std::string(20, 'q') + e + '\0', std::string(20, 'q') + "\xC3\xA9"});
  cases.push_back({std::string(15, 'q') + e + std::string(20, 'r') + '\0',
                   std::string(15, 'q') + "\xC3\xA9" + std::string(20, 'r')});

  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes.size() << " bytes");
    const test::PageEndBytes placed(c.bytes);
    TextBuffer target;
    std::memset(target, 0x5A, sizeof target);
    ToDiscordText(target, placed.data());
    EXPECT_EQ(std::string(target), c.utf8);

    // Resumed after a plain start in place, as a publish does after comparing.
    const std::size_t from = std::min<std::size_t>(c.utf8.size(), 9);
    std::memset(target, 0x5A, sizeof target);
    std::memcpy(target, c.bytes.data(), from);
    ToDiscordText(target, placed.data(), from);
    EXPECT_EQ(std::string(target), c.utf8);
  }
}

// Decodes strict UTF-8 of code points up to U+00FF into their Latin-1 bytes; false on
// anything else (a cut character, an overlong form, a stray continuation byte).
bool DecodeToLatin1(const std::string& utf8, std::string& latin1) {
  latin1.clear();
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80) {
      latin1 += static_cast<char>(lead);
      continue;
    }
    if ((lead != 0xC2 && lead != 0xC3) || at + 1 == utf8.size()) return false;
    const auto next = static_cast<unsigned char>(utf8[++at]);
    if ((next & 0xC0) != 0x80) return false;
    latin1 += static_cast<char>(((lead & 0x1F) << 6) | (next & 0x3F));
  }
  return true;
}

// Any Latin-1 text: the result is valid UTF-8 of at most 127 bytes, it reads back as the
// longest start of the text that fits, and one more character would not have fitted. The
// target's bytes after the terminator stay as they were.
TEST(DiscordTextTest, AnyTextGivesValidUtf8OfTheLongestStartThatFits) {
  std::mt19937 random(12);
  for (int round = 0; round < 30000; ++round) {
    std::string text(random() % 200, '\0');
    // Mostly high bytes, any bytes, and plain ASCII with a rare high byte (long plain runs).
    const int mix = round % 3;
    for (char& c : text) {
      const uint32_t pick = random();
      if (mix == 0) {
        c = static_cast<char>(pick % 4 != 0 ? 0x80 + pick % 128 : 1 + pick % 255);
      } else if (mix == 1) {
        c = static_cast<char>(1 + pick % 255);
      } else {
        c = static_cast<char>(pick % 40 != 0 ? 1 + pick % 127 : 0x80 + pick % 128);
      }
    }
    TextBuffer target;
    std::memset(target, 0x5A, sizeof target);
    ToDiscordText(target, text.c_str());
    const std::string utf8 = target;
    for (std::size_t at = utf8.size() + 1; at < sizeof target; ++at) {
      ASSERT_EQ(target[at], 0x5A) << "round " << round << ", byte " << at;
    }
    ASSERT_LE(utf8.size(), 127u);
    std::string back;
    ASSERT_TRUE(DecodeToLatin1(utf8, back)) << "round " << round;
    ASSERT_EQ(text.compare(0, back.size(), back), 0) << "round " << round;
    if (back.size() < text.size()) {
      const std::size_t next = static_cast<unsigned char>(text[back.size()]) < 0x80 ? 1 : 2;
      ASSERT_GT(utf8.size() + next, 127u) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace tarvesk
