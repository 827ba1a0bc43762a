#include "presence/presence.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "fake_discord.h"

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

}  // namespace
}  // namespace tarvesk
