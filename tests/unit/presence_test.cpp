#include "presence/presence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fake_discord.h"
#include "page_end_bytes.h"
#include "tables/image_keys.h"

namespace tarvesk {
namespace {

using fake::RecordedPresence;

class PresenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPresenceCache();
    fake::ResetDiscord();
  }
  static std::vector<RecordedPresence> Updates() { return fake::Log().updates; }
  static void Boot() {
    StartDiscordSession();
    fake::ResetDiscord();
  }
};

TEST_F(PresenceTest, BootConnectsOnceThenSendsTextsAndStartTimeAsTwoUpdates) {
  const int64_t before = static_cast<int64_t>(std::time(nullptr));
  StartDiscordSession();
  const int64_t after = static_cast<int64_t>(std::time(nullptr));

  const fake::DiscordLog log = fake::Log();
  ASSERT_EQ(log.initializes.size(), 1u);
  EXPECT_EQ(log.initializes[0].applicationId, kDiscordApplicationId);
  EXPECT_EQ(log.initializes[0].applicationId.size(), 18u);
  EXPECT_TRUE(log.initializes[0].handlersNull);
  EXPECT_EQ(log.initializes[0].autoRegister, 1);
  EXPECT_TRUE(log.initializes[0].steamIdNull);

  ASSERT_EQ(log.updates.size(), 2u);
  for (const RecordedPresence& update : log.updates) {
    EXPECT_EQ(update.state, "");
    EXPECT_EQ(update.details, "Booting up...");
    EXPECT_EQ(update.largeImageKey, "game_logo");
    EXPECT_EQ(update.largeImageText, "Need for Speed: Carbon");
    EXPECT_EQ(update.smallImageKey, "");
    EXPECT_EQ(update.smallImageText, "");
    EXPECT_EQ(update.partyId, std::nullopt);
    EXPECT_EQ(update.matchSecret, std::nullopt);
    EXPECT_EQ(update.joinSecret, std::nullopt);
    EXPECT_EQ(update.spectateSecret, std::nullopt);
    EXPECT_EQ(update.endTimestamp, 0);
    EXPECT_EQ(update.partySize, 0);
    EXPECT_EQ(update.partyMax, 0);
    EXPECT_EQ(update.instance, 0);
  }
  EXPECT_EQ(log.updates[0].startTimestamp, 0);
  EXPECT_GE(log.updates[1].startTimestamp, before);
  EXPECT_LE(log.updates[1].startTimestamp, after);
}

TEST_F(PresenceTest, NothingGivenSendsNothing) {
  Boot();
  SetPresence(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  EXPECT_TRUE(Updates().empty());
}

TEST_F(PresenceTest, SameTextsTwiceSendOnce) {
  Boot();
  SetPresence("1st Place", "Circuit (Final Lap)", "race_circuit", "Beachfront", nullptr, nullptr,
              0);
  SetPresence("1st Place", "Circuit (Final Lap)", "race_circuit", "Beachfront", nullptr, nullptr,
              0);
  ASSERT_EQ(Updates().size(), 1u);
  EXPECT_EQ(Updates()[0].largeImageText, "Beachfront");
}

TEST_F(PresenceTest, OnlyTheLastDifferingStillCopiesEveryGivenText) {
  Boot();
  SetPresence("a", "b", nullptr, nullptr, "car_bmw", "BMW M3 GTR", 0);
  fake::ResetDiscord();
  // The first five given texts are equal; the last differs. Absent ones stay untouched.
  SetPresence("a", "b", nullptr, nullptr, "car_bmw", "BMW M3 GTR ", 0);
  const auto updates = Updates();
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].state, "a");
  EXPECT_EQ(updates[0].details, "b");
  EXPECT_EQ(updates[0].largeImageKey, "game_logo");
  EXPECT_EQ(updates[0].smallImageText, "BMW M3 GTR ");
}

TEST_F(PresenceTest, EmptyTextClearsTheCar) {
  Boot();
  SetPresence(nullptr, nullptr, nullptr, nullptr, "car_bmw", "BMW M3 GTR", 0);
  fake::ResetDiscord();
  SetPresence(nullptr, nullptr, nullptr, nullptr, "", "", 0);
  const auto updates = Updates();
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].smallImageKey, "");
  EXPECT_EQ(updates[0].smallImageText, "");
  EXPECT_EQ(updates[0].details, "Booting up...");
}

TEST_F(PresenceTest, LetterCaseCounts) {
  Boot();
  SetPresence(nullptr, "booting up...", nullptr, nullptr, nullptr, nullptr, 0);
  ASSERT_EQ(Updates().size(), 1u);
  EXPECT_EQ(Updates()[0].details, "booting up...");
}

TEST_F(PresenceTest, StartTimeAloneSendsOnceAndIsKept) {
  Boot();
  SetPresence(nullptr, "Booting up...", nullptr, nullptr, nullptr, nullptr, 1234567890);
  SetPresence("x", nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  const auto updates = Updates();
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0].startTimestamp, 1234567890);
  EXPECT_EQ(updates[0].details, "Booting up...");
  EXPECT_EQ(updates[1].startTimestamp, 1234567890);
}

TEST_F(PresenceTest, OverlongTextIsCutTo127BytesAndComparedCut) {
  Boot();
  const std::string longText(300, 'x');
  SetPresence(longText.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  ASSERT_EQ(Updates().size(), 1u);
  EXPECT_EQ(Updates()[0].state, std::string(127, 'x'));
  const PresenceCache& cache = CurrentPresenceCache();
  EXPECT_EQ(cache.current[kStateSlot][127], '\0');
  EXPECT_EQ(cache.current[kDetailsSlot], std::string("Booting up..."));

  // The same over-long text, and one that differs only past byte 127, send nothing more.
  SetPresence(longText.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  const std::string otherTail = std::string(127, 'x') + "yyyy";
  SetPresence(otherTail.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(Updates().size(), 1u);
}

// Discord reads UTF-8: the slots hold the game's Latin-1 texts converted, and a text is
// compared with what was sent in that form, so a converted text is not new on the next tick.
TEST_F(PresenceTest, TextsAreSentAndComparedInUtf8) {
  Boot();
  SetPresence(nullptr, nullptr, nullptr, nullptr, "car_lamborghini", "Lamborghini Murci\xE9lago",
              0);
  SetPresence(nullptr, nullptr, nullptr, nullptr, "car_lamborghini", "Lamborghini Murci\xE9lago",
              0);
  ASSERT_EQ(Updates().size(), 1u);
  EXPECT_EQ(Updates()[0].smallImageText, "Lamborghini Murci\xC3\xA9lago");
  EXPECT_STREQ(CurrentPresenceCache().current[kSmallImageTextSlot],
               "Lamborghini Murci\xC3\xA9lago");

  // The slot's own bytes read as Latin-1 are another text ("Ã©"), not the one sent.
  SetPresence(nullptr, nullptr, nullptr, nullptr, nullptr, "Lamborghini Murci\xC3\xA9lago", 0);
  ASSERT_EQ(Updates().size(), 2u);
  EXPECT_EQ(Updates()[1].smallImageText, "Lamborghini Murci\xC3\x83\xC2\xA9lago");

  // A high byte after a differing ASCII start, and one that differs only in the high byte.
  SetPresence(nullptr, nullptr, nullptr, nullptr, nullptr, "Lamborghini Murci\xE9lago", 0);
  SetPresence(nullptr, nullptr, nullptr, nullptr, nullptr, "Lamborghini Murci\xE8lago", 0);
  ASSERT_EQ(Updates().size(), 4u);
  EXPECT_EQ(Updates()[3].smallImageText, "Lamborghini Murci\xC3\xA8lago");
}

TEST_F(PresenceTest, TextCutInConversionIsTheSameTextNextTime) {
  Boot();
  // 126 bytes and an accented letter that no longer fits: sent as the 126 bytes.
  const std::string cut = std::string(126, 'x') + "\xE9";
  SetPresence(nullptr, cut.c_str(), nullptr, nullptr, nullptr, nullptr, 0);
  ASSERT_EQ(Updates().size(), 1u);
  EXPECT_EQ(Updates()[0].details, std::string(126, 'x'));

  // The same text, the 126 bytes alone, and another cut-off tail: all what was sent.
  SetPresence(nullptr, cut.c_str(), nullptr, nullptr, nullptr, nullptr, 0);
  SetPresence(nullptr, std::string(126, 'x').c_str(), nullptr, nullptr, nullptr, nullptr, 0);
  SetPresence(nullptr, (std::string(126, 'x') + "\xFF\xFF").c_str(), nullptr, nullptr, nullptr,
              nullptr, 0);
  EXPECT_EQ(Updates().size(), 1u);

  // One byte shorter in front, and the letter fits: a new text.
  const std::string fits = std::string(125, 'x') + "\xE9";
  SetPresence(nullptr, fits.c_str(), nullptr, nullptr, nullptr, nullptr, 0);
  SetPresence(nullptr, fits.c_str(), nullptr, nullptr, nullptr, nullptr, 0);
  ASSERT_EQ(Updates().size(), 2u);
  EXPECT_EQ(Updates()[1].details, std::string(125, 'x') + "\xC3\xA9");
}

TEST_F(PresenceTest, BeforeBindingSendsUnboundRecordThenBootComparesWithSlots) {
  // The game may tick before the worker thread has run.
  SetPresence("", "Currently Exploring", "world_freeroam", "Free Roam", nullptr, nullptr, 0);
  auto updates = Updates();
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].state, std::nullopt);
  EXPECT_EQ(updates[0].details, std::nullopt);
  EXPECT_EQ(updates[0].largeImageKey, std::nullopt);

  // Unbound, the last-sent copies stay empty, so the same texts count as changed again.
  SetPresence("", "Currently Exploring", "world_freeroam", "Free Roam", nullptr, nullptr, 0);
  EXPECT_EQ(Updates().size(), 2u);

  fake::ResetDiscord();
  StartDiscordSession();
  updates = Updates();
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0].state, "");
  EXPECT_EQ(updates[0].details, "Booting up...");
  EXPECT_EQ(updates[0].largeImageKey, "game_logo");

  // Now bound: the next publish compares with the boot texts as the slots hold them.
  fake::ResetDiscord();
  SetPresence("", "Booting up...", "game_logo", "Need for Speed: Carbon", nullptr, nullptr, 0);
  EXPECT_TRUE(Updates().empty());
  SetPresence("", "Currently Exploring", "world_freeroam", "Free Roam", nullptr, nullptr, 0);
  ASSERT_EQ(Updates().size(), 1u);
  EXPECT_EQ(Updates()[0].details, "Currently Exploring");
}

TEST_F(PresenceTest, BootTextsAlreadyShownSendOnlyTheStartTime) {
  SetPresence(nullptr, "Booting up...", "game_logo", "Need for Speed: Carbon", nullptr, nullptr, 0);
  // Binding makes the snapshot see the texts just stored, so only the start time goes out.
  fake::ResetDiscord();
  StartDiscordSession();
  const auto updates = Updates();
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_NE(updates[0].startTimestamp, 0);
}

// Texts are compared in blocks, but a text that ends right before a page that cannot be read
// is read only up to its end, whether it is new, the same, or the slot's text cut short.
TEST_F(PresenceTest, TextsEndingAtAnUnreadablePageAreComparedUpToTheirEnd) {
  Boot();
  for (std::size_t length = 0; length <= 130; length += length < 40 ? 1 : 9) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('A' + i % 26);
    const std::string shown = text.substr(0, 127);
    SCOPED_TRACE(length);
    fake::ResetDiscord();
    SetPresence(nullptr, "a longer text than the one at the page's end, by far; a longer one",
                nullptr, nullptr, nullptr, nullptr, 0);
    const test::PageEndBytes placed(length < 127 ? text + '\0' : text);
    SetPresence(nullptr, placed.data(), nullptr, nullptr, nullptr, nullptr, 0);
    SetPresence(nullptr, placed.data(), nullptr, nullptr, nullptr, nullptr, 0);
    ASSERT_EQ(Updates().size(), 2u);
    EXPECT_EQ(Updates()[1].details, shown);

    // The slot holds more than the text: equal up to the text's end, then different.
    const std::string longer = shown + "Z";
    if (shown.size() < 127) {
      SetPresence(nullptr, longer.c_str(), nullptr, nullptr, nullptr, nullptr, 0);
      SetPresence(nullptr, placed.data(), nullptr, nullptr, nullptr, nullptr, 0);
      ASSERT_EQ(Updates().size(), 4u);
      EXPECT_EQ(Updates()[3].details, shown);
    }
  }
}

// The model's own conversion, apart from the one under test: Latin-1 to UTF-8 byte by byte, the
// text cut before the first character that would not fit whole in kTextSize - 1 bytes.
std::string PlainUtf8(const char* latin1) {
  std::string utf8;
  for (const char* at = latin1; *at != '\0'; ++at) {
    const auto byte = static_cast<unsigned char>(*at);
    if (byte < 0x80) {
      if (utf8.size() + 1 > kTextSize - 1) break;
      utf8 += *at;
    } else {
      if (utf8.size() + 2 > kTextSize - 1) break;
      utf8 += static_cast<char>(0xC0 | byte >> 6);
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

// A plain model of the publish: each given text converted on its own, the update sent when any
// of them differs from its slot. Texts drift by small edits at any place, so that they share
// long starts with what was sent, in all the block positions and alignments; now and then a
// slot is given one of a few literals instead, the same pointer again and again, between
// buffers that may hold the same text or another.
TEST_F(PresenceTest, AnySequenceOfTextsSendsWhatAPlainComparisonSends) {
  static const char* const kLiterals[] = {
      "",
      "Pursuit",
      "world_pursuit",
      "Booting up...",
      "Lamborghini Murci\xE9lago",
      "A literal longer than any slot holds: it is cut at byte 127 when it is sent, and the "
      "comparison of it with its slot stops there as well, whatever follows it.",
  };
  Boot();
  std::mt19937 random(7);
  std::string texts[kPresenceSlots] = {
      "", "Booting up...", "game_logo", "Need for Speed: Carbon", "", ""};
  std::string model[kPresenceSlots] = {
      "", "Booting up...", "game_logo", "Need for Speed: Carbon", "", ""};
  const auto edit = [&](std::string& text) {
    const std::size_t at = random() % 150;
    switch (random() % 6) {
      case 0:  // keep
        break;
      case 1:  // cut
        if (at < text.size()) text.resize(at);
        break;
      case 2:  // a plain byte
        if (at < text.size()) text[at] = static_cast<char>(' ' + random() % 95);
        break;
      case 3:  // a byte to convert
        if (at < text.size()) text[at] = static_cast<char>(0x80 + random() % 128);
        break;
      default:  // grow
        while (text.size() < at) text += static_cast<char>('a' + random() % 26);
        break;
    }
  };
  // Each text somewhere in its own buffer, at any alignment.
  std::vector<char> buffers[kPresenceSlots];
  for (int round = 0; round < 20000; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const char* given[kPresenceSlots] = {};
    bool changed = false;
    for (int slot = 0; slot < kPresenceSlots; ++slot) {
      if (random() % 3 == 0) continue;
      if (random() % 4 == 0) {
        given[slot] = kLiterals[random() % std::size(kLiterals)];
        texts[slot] = given[slot];
      } else {
        edit(texts[slot]);
        buffers[slot].assign(16 + texts[slot].size() + 1, '\0');
        char* at = buffers[slot].data() + random() % 16;
        std::memcpy(at, texts[slot].c_str(), texts[slot].size() + 1);
        given[slot] = at;
      }
      const std::string converted = PlainUtf8(given[slot]);
      changed = changed || model[slot] != converted;
      model[slot] = converted;
    }
    fake::ResetDiscord();
    SetPresence(given[0], given[1], given[2], given[3], given[4], given[5], 0);
    ASSERT_EQ(Updates().size(), changed ? 1u : 0u);
    const PresenceCache& cache = CurrentPresenceCache();
    for (int slot = 0; slot < kPresenceSlots; ++slot) {
      ASSERT_EQ(std::string(cache.current[slot]), model[slot]) << "slot " << slot;
    }
  }
}

// Each slot keeps the text it was last given, cut to 127 bytes, and the same text given again
// (wherever it lies, whatever follows byte 127) sends nothing.
TEST_F(PresenceTest, EachSlotKeepsItsLastGivenTextCut) {
  Boot();
  const std::string latin1(127, '\xE9');
  const std::string shorter = "Murci\xE9lago";
  const auto kept = [] {
    const char* const given = CurrentPresenceCache().given[kSmallImageTextSlot];
    EXPECT_EQ(given[kTextSize - 1], '\0');
    return std::string(given);
  };
  SetPresence(nullptr, nullptr, nullptr, nullptr, nullptr, (latin1 + "tail").c_str(), 0);
  EXPECT_EQ(kept(), latin1);
  SetPresence(nullptr, nullptr, nullptr, nullptr, nullptr, shorter.c_str(), 0);
  EXPECT_EQ(kept(), shorter);
  SetPresence(nullptr, nullptr, nullptr, nullptr, nullptr, latin1.c_str(), 0);
  ASSERT_EQ(Updates().size(), 3u);

  const test::PageEndBytes placed(latin1);
  SetPresence(nullptr, nullptr, nullptr, nullptr, nullptr, placed.data(), 0);
  SetPresence(nullptr, nullptr, nullptr, nullptr, nullptr, (latin1 + "tail").c_str(), 0);
  EXPECT_EQ(Updates().size(), 3u);
  EXPECT_EQ(kept(), latin1);
  EXPECT_EQ(CurrentPresenceCache().current[kSmallImageTextSlot], PlainUtf8(latin1.c_str()));
}

// Texts that differ in Latin-1 but not in what fits of their UTF-8: nothing new for Discord,
// whichever slot they are in and whatever comes before or after them.
TEST_F(PresenceTest, TextsDifferentOnlyPastTheUtf8CutSendNothing) {
  Boot();
  const std::string tail126(126, 'x');
  // 127 bytes of UTF-8 already: a plain letter more does not fit either.
  const std::string full = std::string(61, 'a') + std::string(33, '\xE9');
  const struct {
    const char* what;
    std::string first;
    std::string second;
  } cases[] = {
      {"a last letter that does not fit", tail126 + "\xE9", tail126 + "\xE8"},
      {"high bytes past the cut", std::string(64, '\xE9'), std::string(63, '\xE9') + "\xC0"},
      {"plain past the cut", full, full + "q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetPresence("same", c.first.c_str(), nullptr, nullptr, nullptr, "after", 0);
    fake::ResetDiscord();
    SetPresence("same", c.second.c_str(), nullptr, nullptr, nullptr, "after", 0);
    EXPECT_TRUE(Updates().empty());
    // The slot now holds the second text's form: giving it again is no change either.
    SetPresence(nullptr, c.second.c_str(), nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_TRUE(Updates().empty());
    // Any other text after it in the same publish is still seen.
    SetPresence(nullptr, c.second.c_str(), nullptr, nullptr, nullptr, "changed", 0);
    ASSERT_EQ(Updates().size(), 1u);
    EXPECT_EQ(Updates()[0].smallImageText, "changed");
    EXPECT_EQ(Updates()[0].details, PlainUtf8(c.first.c_str()));
  }
}

// One or two changed slots among unchanged ones in Latin-1 or ASCII: each changed slot is
// written and sent, wherever it stands, and the unchanged ones keep their text.
TEST_F(PresenceTest, ChangedTextsAmongUnchangedOnesAreAllSent) {
  Boot();
  const std::string car = "Lamborghini Murci\xE9lago " + std::string(100, '\xE9');
  const char* const shown[kPresenceSlots] = {"1st Place", "Circuit",         "race_circuit",
                                             car.c_str(), "car_lamborghini", car.c_str()};
  SetPresence(shown[0], shown[1], shown[2], shown[3], shown[4], shown[5], 0);
  for (int first = 0; first < kPresenceSlots; ++first) {
    for (int second = first; second < kPresenceSlots; ++second) {
      SCOPED_TRACE(testing::Message() << "slots " << first << " and " << second);
      const char* texts[kPresenceSlots];
      std::copy(std::begin(shown), std::end(shown), texts);
      texts[first] = "new \xE9";
      texts[second] = "new \xE9";
      fake::ResetDiscord();
      SetPresence(texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], 0);
      const auto updates = Updates();
      ASSERT_EQ(updates.size(), 1u);
      const RecordedPresence& sent = updates[0];
      const std::optional<std::string> fields[kPresenceSlots] = {
          sent.state,          sent.details,       sent.largeImageKey,
          sent.largeImageText, sent.smallImageKey, sent.smallImageText};
      for (int slot = 0; slot < kPresenceSlots; ++slot) {
        EXPECT_EQ(fields[slot], PlainUtf8(texts[slot])) << "slot " << slot;
      }
      // Back as it was: one more update.
      SetPresence(shown[0], shown[1], shown[2], shown[3], shown[4], shown[5], 0);
      ASSERT_EQ(Updates().size(), 2u);
      EXPECT_EQ(Updates()[1].details, PlainUtf8(shown[1]));
      EXPECT_EQ(Updates()[1].smallImageText, PlainUtf8(shown[5]));
    }
  }
}

// After a restart the slots' given texts are gone with their UTF-8: the first publish compares
// with empty slots again, and a text the slot held before the restart is new.
TEST_F(PresenceTest, ResetForgetsTheGivenTexts) {
  Boot();
  const std::string name = std::string(120, '\xE9');
  SetPresence(nullptr, name.c_str(), nullptr, nullptr, nullptr, nullptr, 0);
  ResetPresenceCache();
  fake::ResetDiscord();
  const PresenceCache& cache = CurrentPresenceCache();
  for (int slot = 0; slot < kPresenceSlots; ++slot) {
    EXPECT_EQ(std::string(cache.given[slot], kTextSize), std::string(kTextSize, '\0'));
  }
  StartDiscordSession();
  fake::ResetDiscord();
  SetPresence(nullptr, name.c_str(), nullptr, nullptr, nullptr, nullptr, 0);
  ASSERT_EQ(Updates().size(), 1u);
  EXPECT_EQ(Updates()[0].details, PlainUtf8(name.c_str()));
  EXPECT_EQ(Updates()[0].largeImageKey, "game_logo");
}

// The same pointer given again is not the same text once the slot was written from anything
// else in between, nor once the buffer behind it changed.
TEST_F(PresenceTest, ALiteralGivenAgainIsStillComparedAfterTheSlotChanged) {
  Boot();
  TextBuffer buffer;
  CopyText(buffer, "Pursuit");
  TextBuffer other;
  CopyText(other, "Escaped");
  const struct {
    const char* text;
    bool sends;
  } steps[] = {
      {"Pursuit", true}, {"Pursuit", false}, {buffer, false},    {"Pursuit", false},
      {"Escaped", true}, {"Pursuit", true},  {"Pursuit", false}, {"Pursuit ", true},
      {"Pursuit", true}, {other, true},      {"Pursuit", true},  {buffer, false},
      {nullptr, false},  {"Pursuit", false},
  };
  int step = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(step++);
    fake::ResetDiscord();
    SetPresence(nullptr, nullptr, nullptr, s.text, nullptr, nullptr, 0);
    ASSERT_EQ(Updates().size(), s.sends ? 1u : 0u);
    if (s.sends) {
      EXPECT_EQ(Updates()[0].largeImageText, s.text);
    }
  }

  // The buffer changes under the same pointer: a new text.
  CopyText(buffer, "Busted");
  SetPresence(nullptr, nullptr, nullptr, buffer, nullptr, nullptr, 0);
  SetPresence(nullptr, nullptr, nullptr, "Pursuit", nullptr, nullptr, 0);
  const auto updates = Updates();
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0].largeImageText, "Busted");
  EXPECT_EQ(updates[1].largeImageText, "Pursuit");
}

}  // namespace
}  // namespace tarvesk
