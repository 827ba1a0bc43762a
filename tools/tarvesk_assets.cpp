// Prints every image key the Discord application must provide, one a line, sorted and unique,
// so the application's art can be checked against what the presence may name.
#include <cstdio>
#include <iterator>
#include <set>
#include <string>

#include "tables/car_tables.h"
#include "tables/image_keys.h"
#include "tables/track_image_tables.h"

namespace {

using tarvesk::TextTable;

template <std::size_t N>
void AddValues(std::set<std::string>& keys, const TextTable<N>& table, const char* prefix = "") {
  for (const tarvesk::TextRow& row : table.rows) keys.insert(std::string(prefix) + row.value);
}

}  // namespace

int main() {
  std::set<std::string> keys(std::begin(tarvesk::kFixedImageKeys),
                             std::end(tarvesk::kFixedImageKeys));
  // Every track table, including the two for pursuit events, so art exists whichever the
  // race activities consult.
  AddValues(keys, tarvesk::CircuitTrackKeys.table);
  AddValues(keys, tarvesk::SprintTrackKeys.table);
  AddValues(keys, tarvesk::DriftTrackKeys.table);
  AddValues(keys, tarvesk::CheckpointTrackKeys.table);
  AddValues(keys, tarvesk::SpeedtrapTrackKeys.table);
  AddValues(keys, tarvesk::CanyonTrackKeys.table);
  AddValues(keys, tarvesk::TagTrackKeys.table);
  AddValues(keys, tarvesk::KnockoutTrackKeys.table);
  AddValues(keys, tarvesk::CarBrandKeys, tarvesk::kCarImageKeyPrefix);
  for (const std::string& key : keys) std::printf("%s\n", key.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}
