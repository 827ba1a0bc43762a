// The fixed image keys the Discord application must provide besides the track maps and the
// car makes. One list, so the asset tool and the composer cannot drift apart.
#pragma once

namespace tarvesk {

inline constexpr const char kGameLogoKey[] = "game_logo";
// The text shown with the logo wherever the presence names the game itself.
inline constexpr const char kGameTitle[] = "Need for Speed: Carbon";
inline constexpr const char kWorldFreeRoamKey[] = "world_freeroam";
inline constexpr const char kWorldPursuitKey[] = "world_pursuit";
inline constexpr const char kWorldSafehouseKey[] = "world_safehouse";
inline constexpr const char kWorldCarLotKey[] = "world_carlot";

inline constexpr const char kRaceCircuitKey[] = "race_circuit";
inline constexpr const char kRaceRaceWarsKey[] = "race_racewars";
inline constexpr const char kRaceSprintKey[] = "race_sprint";
inline constexpr const char kRaceDriftKey[] = "race_drift";
inline constexpr const char kRaceCheckpointKey[] = "race_checkpoint";
inline constexpr const char kRaceSpeedtrapKey[] = "race_speedtrap";
inline constexpr const char kRaceCanyonKey[] = "race_canyon";
inline constexpr const char kRacePursuitTagKey[] = "race_pursuit_tag";
inline constexpr const char kRacePursuitKnockoutKey[] = "race_pursuit_knockout";
inline constexpr const char kRaceRandomEncounterKey[] = "race_random_encounter";

inline constexpr const char* const kFixedImageKeys[] = {
    kGameLogoKey,       kWorldFreeRoamKey,       kWorldPursuitKey,        kWorldSafehouseKey,
    kWorldCarLotKey,    kRaceCircuitKey,         kRaceRaceWarsKey,        kRaceSprintKey,
    kRaceDriftKey,      kRaceCheckpointKey,      kRaceSpeedtrapKey,       kRaceCanyonKey,
    kRacePursuitTagKey, kRacePursuitKnockoutKey, kRaceRandomEncounterKey,
};

// The car image key is this prefix and the make's brand key.
inline constexpr const char kCarImageKeyPrefix[] = "car_";

}  // namespace tarvesk
