// Track name (as the game writes it, in capitals) -> map image key, one table per family of
// race types, since one name stands for different maps in different kinds of race.
#pragma once

#include <cstddef>

#include "tables/lookup_table.h"

namespace tarvesk {

template <std::size_t N>
struct TrackImageTable {
  TextTable<N> table;
  bool Contains(const char* trackName) const { return table.Contains(trackName); }
  const char* ImageKey(const char* trackName) const { return table.Value(trackName); }
  // The map's key, or null for a track the table does not know.
  const char* FindImageKey(const char* trackName) const { return table.Find(trackName); }
};

extern const TrackImageTable<24> CircuitTrackKeys;
extern const TrackImageTable<29> SprintTrackKeys;
extern const TrackImageTable<22> DriftTrackKeys;
extern const TrackImageTable<10> CheckpointTrackKeys;
extern const TrackImageTable<10> SpeedtrapTrackKeys;
extern const TrackImageTable<10> CanyonTrackKeys;
extern const TrackImageTable<5> TagTrackKeys;
extern const TrackImageTable<5> KnockoutTrackKeys;

// The rows of one track table, whatever its size.
struct TrackTableRows {
  const TextRow* rows;
  std::size_t count;
};

// Every track table above, in the order they are declared, for what must see all of them: the
// asset list, the fuzzer's choice of real track names.
inline constexpr std::size_t kTrackTableCount = 8;
extern const TrackTableRows TrackImageTables[kTrackTableCount];

}  // namespace tarvesk
