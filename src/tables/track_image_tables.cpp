/*
 * Holds the map image key for each event name, in eight tables, one per family of races. A caller
 * chooses the table first and then looks the name up in it. The tables cannot be merged: names
 * such as "LOOKOUT POINT" recur with different maps, and SortedTable refuses a repeated key. It
 * also sorts the rows while compiling, so they may be written in any order. At the end the tables
 * are gathered, without their sizes in the type, into one list for code that must walk them all.
 */
#include "tables/track_image_tables.h"

namespace tarvesk {

// The keys are the game's event names as it writes them, misspellings included ("LOFTHY",
// "CREAK"): a corrected key would never match.
constexpr TrackImageTable<24> CircuitTrackKeys = {SortedTable(TextTable<24>{{
    {"STEYNE AQUEDUCT", "map_cc_rw_steyne_aqueduct"},
    {"BEACHFRONT", "map_cc_beachfront"},
    {"KEMPTON DOCKS", "map_br_cc_kempton_docks"},
    {"DOVER STREET", "map_cc_dover_street"},
    {"BROOKS STREET", "map_cc_brooks_street"},
    {"NORTH BROADWAY", "map_cc_north_broadway"},
    {"SAVANNAH STREET", "map_cc_savannah_street"},
    {"PARADISE HOTEL", "map_cc_paradise_hotel"},
    {"UNIVERSITY WAY", "map_cc_university_way"},
    {"LIBRARY SQUARE", "map_cc_rw_library_square"},
    {"SKYLINE AVENUE", "map_br_cc_skyline_avenue"},
    {"OCEAN VIEW", "map_cc_ocean_view"},
    {"CONDO ROW", "map_cc_condo_row"},
    {"MAIN STREET", "map_cc_main_street"},
    {"SUTHERDEN BELL TOWER", "map_cc_rw_sutherden_bell_tower"},
    {"SILK ROAD", "map_cc_silk_road"},
    {"NORTH ROAD", "map_br_cc_north_road"},
    {"GARDEN BOULEVARD", "map_cc_garden_boulevard"},
    {"SALAZAR STREET", "map_cc_salazar_street"},
    {"ROYAL AVENUE", "map_cc_royal_avenue"},
    {"SOUTH FORTUNA", "map_cc_south_fortuna"},
    {"LUCKY TOWERS", "map_cc_lucky_towers"},
    {"CAMPBELL TUNNEL", "map_cc_campbell_tunnel"},
    {"ROBINSON BAY", "map_cc_robinson_bay"},
}})};

// The number in the type must match both the rows written and the header's declaration. A row too
// many does not compile, and neither does one too few: the unfilled row has a null key, which the
// sort cannot read while compiling. A lookup among these 29 rows takes at most 5 probes.
constexpr TrackImageTable<29> SprintTrackKeys = {SortedTable(TextTable<29>{{
    {"DOVER AND LEPUS", "map_sp_dover_and_lepus"},
    {"PETERSBURG DAM", "map_sp_petersburg_dam"},
    {"MISSION STREET", "map_sp_mission_street"},
    {"WATERFRONT ROAD", "map_sp_waterfront_road"},
    {"DESPERATION RIDGE", "map_sp_desperation_ridge"},
    {"SILVERTON WAY", "map_sp_silverton_way"},
    {"DEADFALL JUNCTION", "map_cn_dt_sp_deadfall_junction"},
    {"STARLIGHT STREET", "map_sp_starlight_street"},
    {"EAGLE DRIVE", "map_sp_eagle_drive"},
    {"SPADE STREET", "map_sp_spade_street"},
    {"VERONA TUNNEL", "map_sp_verona_tunnel"},
    {"YORK ROAD", "map_sp_york_road"},
    {"AGOSTINI AVENUE", "map_sp_agostini_avenue"},
    {"NORTH BELLEZZA", "map_sp_north_bellezza"},
    {"LOFTHY HEIGHTS DOWNHILL", "map_sp_lofthy_heights_downhill"},
    {"LINCOLN BOULEVARD", "map_sp_lincoln_boulevard"},
    {"CHINATOWN TRAM", "map_sp_chinatown_tram"},
    {"GOLD VALLEY RUN", "map_cn_sp_gold_valley_run"},
    {"DEVIL'S CREEK PASS", "map_sp_devils_creek_pass"},
    {"MASON STREET", "map_sp_mason_street"},
    {"COPPER RIDGE", "map_sp_copper_ridge"},
    {"MASON ST BRIDGE", "map_sp_mason_st_bridge"},
    {"FRANCIS TUNNEL", "map_sp_francis_tunnel"},
    {"ETERNITY PASS", "map_sp_eternity_pass"},
    {"JOURNEYMAN'S BANE", "map_sp_journeymans_bane"},
    {"KNIFE'S EDGE", "map_sp_knifes_edge"},
    {"MESA BRIDGE", "map_sp_mesa_bridge"},
    {"BLACKWELL BRIDGE", "map_sp_blackwell_bridge"},
    {"LOOKOUT POINT", "map_dt_sp_lookout_point"},
}})};

// Spellings differ between tables and must be kept per table: this one has "LOFTY HEIGHTS
// DOWNHILL" and "DEVIL'S CREAK PASS", where the sprint table has "LOFTHY" and "CREEK". Copying a
// row from one table to another can therefore give a key that never matches.
constexpr TrackImageTable<22> DriftTrackKeys = {SortedTable(TextTable<22>{{
    {"KNIFE'S EDGE", "map_cn_dt_knifes_edge"},
    {"DEVIL'S CREAK PASS", "map_dt_devils_creak_pass"},
    {"JOURNEYMAN'S BANE", "map_dt_journeymans_bane"},
    {"CITY COURTHOUSE", "map_dt_city_courthouse"},
    {"LOFTY HEIGHTS DOWNHILL", "map_dt_lofty_heights_downhill"},
    {"KIMEI TEMPLE", "map_dt_kimei_temple"},
    {"KINGS PARK", "map_dt_kings_park"},
    {"LOOKOUT POINT", "map_dt_lookout_point"},
    {"STARLIGHT STRIP", "map_dt_starlight_strip"},
    {"OLD QUARTER", "map_dt_old_quarter"},
    {"GOLD VALLEY RUN", "map_dt_gold_valley_run"},
    {"NEWPORT IRONWORKS", "map_dt_newport_ironworks"},
    {"FORTUNA HEIGHTS", "map_dt_fortuna_heights"},
    {"PALMONT UNIVERSITY", "map_dt_palmont_university"},
    {"BILLINGS DISTRICT", "map_dt_billings_district"},
    {"DESPERATION RIDGE", "map_dt_desperation_ridge"},
    {"PARK DRIVE DRIFT", "map_dt_park_drive_drift"},
    {"DEADFALL JUNCTION", "map_cn_dt_sp_deadfall_junction"},
    {"SHADY PINE", "map_dt_shady_pine"},
    {"COPPER RIDGE", "map_cn_dt_copper_ridge"},
    {"MAIN STREET DRIFT", "map_dt_main_street_drift"},
    {"ETERNITY PASS", "map_cn_dt_eternity_pass"},
}})};

// The whole name must match, and case counts: neither "Troy" nor "TROY " would find the row
// "TROY".
constexpr TrackImageTable<10> CheckpointTrackKeys = {SortedTable(TextTable<10>{{
    {"MORGAN BEACH OFFRAMP", "map_cp_morgan_beach_offramp"},
    {"ESKURI PLAZA", "map_cp_eskuri_plaza"},
    {"BLACKWALL ROAD", "map_cp_blackwall_road"},
    {"THE NEON MILE", "map_cp_the_neon_mile"},
    {"TROY", "map_cp_troy"},
    {"GRAY STREET", "map_cp_gray_street"},
    {"UNIVERSITY AVENUE", "map_cp_university_avenue"},
    {"RABINOWITZ DRIVE", "map_cp_rabinowitz_drive"},
    {"HILLS BOROUGH PARKWAY", "map_cp_hills_borough_parkway"},
    {"KNIGHT STREET", "map_cp_knight_street"},
}})};

// A name that only begins like a key is not found: "PARK DRIVE" is a row here, while "PARK DRIVE
// DRIFT" is a separate row of the drift table.
constexpr TrackImageTable<10> SpeedtrapTrackKeys = {SortedTable(TextTable<10>{{
    {"ESKURI WAY", "map_st_eskuri_way"},
    {"STONEWALL TUNNEL", "map_st_stonewall_tunnel"},
    {"NEWPORT TRAINYARD", "map_st_newport_trainyard"},
    {"FOUNDRY ROAD", "map_st_foundry_road"},
    {"CANMOR ROAD", "map_st_canmor_road"},
    {"OLYMPIC BOULEVARD", "map_st_olympic_boulevard"},
    {"BOWEN AVENUE", "map_st_bowen_avenue"},
    {"MILLION DOLLAR DRIVE", "map_st_million_dollar_drive"},
    {"PARK DRIVE", "map_st_park_drive"},
    {"MASON FOUNTAIN", "map_st_mason_fountain"},
}})};

// Some maps serve several families, so an image key may recur across tables: "DEADFALL JUNCTION"
// has the same one here, in the sprint table and in the drift table. "DESPERATION RIDGE" has a
// different one in each of the three.
constexpr TrackImageTable<10> CanyonTrackKeys = {SortedTable(TextTable<10>{{
    {"DEADFALL JUNCTION", "map_cn_dt_sp_deadfall_junction"},
    {"DESPERATION RIDGE", "map_cn_desperation_ridge"},
    {"JOURNEYMAN'S BANE", "map_cn_journeymans_bane"},
    {"COPPER RIDGE", "map_cn_dt_copper_ridge"},
    {"GOLD VALLEY RUN", "map_cn_sp_gold_valley_run"},
    {"KNIFE'S EDGE", "map_cn_dt_knifes_edge"},
    {"DEVIL'S CREEK PASS", "map_cn_devils_creek_pass"},
    {"ETERNITY PASS", "map_cn_dt_eternity_pass"},
    {"LOOKOUT POINT", "map_cn_lookout_point"},
    {"LOFTY HEIGHTS DOWNHILL", "map_cn_lofty_heights_downhill"},
}})};

// The pursuit tag and knockout events are named by region, not by track.
constexpr TrackImageTable<5> TagTrackKeys = {SortedTable(TextTable<5>{{
    {"FORTUNA", "map_pt_fortuna"},
    {"KEMPTON", "map_pt_kempton"},
    {"DOWNTOWN", "map_pt_downtown"},
    {"SAN JUAN", "map_pt_san_juan"},
    {"SILVERTON", "map_pt_silverton"},
}})};

// Has the same five regions as the tag table but other images, so the two stay apart. Only keys
// must be unique; here two regions share one image. Sorted, the rows are DOWNTOWN, FORTUNA,
// KEMPTON, SAN JUAN, SILVERTON: a search for "SILVERTON" probes place 2, then place 4, and finds
// it.
constexpr TrackImageTable<5> KnockoutTrackKeys = {SortedTable(TextTable<5>{{
    {"FORTUNA", "map_pk_fortuna"},
    {"KEMPTON", "map_pk_kempton"},
    {"DOWNTOWN", "map_pt_downtown_silverton"},
    {"SAN JUAN", "map_pk_san_juan"},
    {"SILVERTON", "map_pt_downtown_silverton"},
}})};

// Takes the table by reference because the result points into it; a pointer into a by-value copy
// would dangle. The count must travel along, since a plain row pointer no longer knows its length.
template <std::size_t N>
constexpr TrackTableRows RowsOf(const TrackImageTable<N>& table) {
  return {table.table.rows, N};
}

// Keep the header's order, and raise kTrackTableCount with each table added. An entry too many
// does not compile, but one too few does, leaving a last entry with a null pointer and count 0.
// The rows behind each entry are in sorted order, not as written above, and a walk over all of
// them meets some image keys more than once.
constexpr TrackTableRows TrackImageTables[kTrackTableCount] = {
    RowsOf(CircuitTrackKeys),    RowsOf(SprintTrackKeys),    RowsOf(DriftTrackKeys),
    RowsOf(CheckpointTrackKeys), RowsOf(SpeedtrapTrackKeys), RowsOf(CanyonTrackKeys),
    RowsOf(TagTrackKeys),        RowsOf(KnockoutTrackKeys),
};

}  // namespace tarvesk
