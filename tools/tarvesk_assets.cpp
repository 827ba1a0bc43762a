// Prints every image key the Discord application must provide, one a line, sorted and unique,
// so the application's art can be checked against what the presence may name.
#include <cstdio>
#include <iterator>
#include <set>
#include <string>

#include "command_line.h"
#include "tables/car_tables.h"
#include "tables/image_keys.h"
#include "tables/track_image_tables.h"

int main(int argc, char** argv) {
  const int answered = AnswerCommandLine(
      argc, argv,
      "usage: tarvesk-assets\n"
      "Prints every image key the Discord application must provide, one a line, sorted.\n"
      "tools/assets/image_keys turns the list into docs/image-keys.md and image-keys.txt.\n");
  if (answered >= 0) return answered;
  std::set<std::string> keys(std::begin(tarvesk::kFixedImageKeys),
                             std::end(tarvesk::kFixedImageKeys));
  // Every track table, including the two for pursuit events, so art exists whichever the
  // race activities consult.
  for (const tarvesk::TrackTableRows& table : tarvesk::TrackImageTables) {
    for (std::size_t row = 0; row < table.count; ++row) keys.insert(table.rows[row].value);
  }
  for (const tarvesk::TextRow& row : tarvesk::CarBrandKeys.rows) {
    keys.insert(std::string(tarvesk::kCarImageKeyPrefix) + row.value);
  }
  for (const std::string& key : keys) std::printf("%s\n", key.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}
