/*
 * Checks the form of the image keys the presence can name and that the asset tool prints exactly
 * those keys. One helper gathers them from the fixed list, the track tables and the car brands
 * into a set, which both tests use as their reference. The tool test exists only when
 * TARVESK_ASSETS_TOOL is defined; it runs that command and checks exit status, order and content.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "activity/compose.h"
#include "tables/car_tables.h"
#include "tables/image_keys.h"
#include "tables/track_image_tables.h"

namespace tarvesk {
namespace {

// Discord refuses longer asset keys.
constexpr std::size_t kDiscordImageKeyLimit = 32;

// Every key the presence can name: each table the composer reads, asked through its own lookup,
// and the car keys as the composer forms them.
template <std::size_t N>
void AddTrackImages(std::set<std::string>& keys, const TrackImageTable<N>& table) {
  for (const TextRow& row : table.table.rows) keys.insert(table.ImageKey(row.key));
}

// Keys shared between tables collapse in the set. A brand without an image fails the calling test
// but does not stop the gathering.
std::set<std::string> KeysThePresenceMayName() {
  std::set<std::string> keys(std::begin(kFixedImageKeys), std::end(kFixedImageKeys));
  AddTrackImages(keys, CircuitTrackKeys);
  AddTrackImages(keys, SprintTrackKeys);
  AddTrackImages(keys, DriftTrackKeys);
  AddTrackImages(keys, CheckpointTrackKeys);
  AddTrackImages(keys, SpeedtrapTrackKeys);
  AddTrackImages(keys, CanyonTrackKeys);
  AddTrackImages(keys, TagTrackKeys);
  AddTrackImages(keys, KnockoutTrackKeys);
  for (const TextRow& row : CarBrandKeys.rows) {
    const CarImage image = WorldCarImage(row.key);
    EXPECT_STRNE(image.key, "") << row.key;
    keys.insert(image.key);
  }
  return keys;
}

bool IsKeyCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

TEST(ImageKeysTest, EveryKeyFitsDiscordsLimitInLowerCaseWithUnderscores) {
  for (const std::string& key : KeysThePresenceMayName()) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(key.empty());
    EXPECT_LE(key.size(), kDiscordImageKeyLimit);
    EXPECT_TRUE(std::all_of(key.begin(), key.end(), IsKeyCharacter));
  }
}

#ifdef TARVESK_ASSETS_TOOL
// If the command cannot be started, status keeps the caller's value; the -1 passed in then fails
// the WIFEXITED check.
std::vector<std::string> ToolOutput(int* status) {
  std::vector<std::string> lines;
  FILE* tool = popen(TARVESK_ASSETS_TOOL, "r");
  if (tool == nullptr) return lines;
  std::string line;
  for (int c = std::fgetc(tool); c != EOF; c = std::fgetc(tool)) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  // A last line without its newline gets a marker no key can contain, so the comparison with the
  // expected set fails.
  if (!line.empty()) lines.push_back(line + "<no newline>");
  *status = pclose(tool);
  return lines;
}

TEST(AssetToolTest, PrintsEveryKeyOnceInByteOrder) {
  int status = -1;
  const std::vector<std::string> lines = ToolOutput(&status);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // Finds a neighbour pair whose left key is greater or equal, so a repeated key fails too. It
  // must look at the lines, since the set below hides order and duplicates.
  EXPECT_TRUE(std::adjacent_find(lines.begin(), lines.end(), std::greater_equal<>()) == lines.end())
      << "not strictly ascending";
  const std::set<std::string> printed(lines.begin(), lines.end());
  EXPECT_EQ(printed, KeysThePresenceMayName());
  for (const std::string& key : lines) EXPECT_LE(key.size(), kDiscordImageKeyLimit) << key;

  // One key of each source, among them the pursuit region maps nothing reads yet.
  for (const char* key :
       {"game_logo", "world_carlot", "race_random_encounter", "car_mclaren", "car_dodge_vintage",
        "map_cn_dt_sp_deadfall_junction", "map_pk_fortuna", "map_pt_downtown_silverton",
        "map_pt_silverton", "map_cp_troy", "map_st_mason_fountain"}) {
    // Spelled out because a key missing from both sets would pass the comparison above.
    EXPECT_EQ(printed.count(key), 1u) << key;
  }
}
#endif

}  // namespace
}  // namespace tarvesk
