/*
 * Holds the list of simulated-game states that the benchmarks run, each paired with a function
 * that moves what its path shows. Helpers fill the fields a group of paths needs, and the entries
 * choose the world mode, race type or track table. StartScene has to run before a scene's change
 * function, which writes just the moving part and relies on the rest being in place. The scenes
 * share one simulated host, so starting one replaces the previous.
 */
#include "scenes.h"

#include <cstring>

#include "activity/activity.h"
#include "activity/location_hooks.h"
#include "booted_session.h"
#include "fake_discord.h"
#include "presence/presence.h"
#include "tables/car_tables.h"
#include "tables/track_image_tables.h"

namespace tarvesk::bench {
namespace {

// Writes the plug-in's LocationName directly, so a place is present before the location hook has
// run.
void Driving(sim::HostState& host) {
  host.inWorld = 1;
  host.worldCarName = CarBrandKeys.rows[0].key;
  CopyText(LocationName, "Steyne Aqueduct");
}

void FrontEnd(sim::HostState& host, int32_t worldMode) {
  host.playerName = "Rival";
  host.cash = 125000;
  host.frontEndObject = 0x00C0FFEE;
  host.worldMode = worldMode;
  host.careerCompletion = 0.456f;
  host.challengeSeriesCompletion = 37.9f;
  host.gameCompletion = 0.5f;
}

template <std::size_t N>
void Race(sim::HostState& host, int32_t raceType, const TrackImageTable<N>& tracks) {
  // Fills the readings of all race types at once, and raceType decides which are used. The gate
  // must not be negative and the status must be positive as a signed number, or a tick skips
  // readings.
  host.raceHandle = 0x1234;
  host.raceType = raceType;
  host.raceGate = 0;
  host.eventName = tracks.table.rows[0].key;
  host.playerRaceStatus = 0x00A00000;
  host.playerPlace = 2;
  host.playerLapsCompleted = 1;
  host.lapCount = 3;
  host.raceCarIsWorldCar = 1;
  host.worldCarName = CarBrandKeys.rows[1].key;
  host.completion = 42.0f;
  host.driftScore = 123456;
  host.timeLeft = 61.5f;
  host.checkpointCounter = 3;
  host.speed = 88.5f;
  host.units = 1;
  host.duelPhase = 1;
  host.duelPoints = 1500.0f;
  host.duelDistance = 42.0f;
  // The timers lie 14.5 apart, which puts a type 13 race on the cooldown branch.
  host.escapeTimer = 75.5f;
  host.escapeTimerReference = 90.0f;
}

// Climbs by 0.01 from 10.00 to 59.99 and wraps: tick 4999 gives 59.99 and tick 5000 gives 10.00.
// It stays well below the reference of 90, so a moving escape timer does not leave the cooldown.
float Moving(int tick) { return 10.0f + 0.01f * static_cast<float>(tick % 5000); }

// An entry's position is the scene number that tick_cost takes, so reordering the list changes
// what a given number measures.
const std::vector<Scene> scenes = {
    {"front end, safehouse", [](sim::HostState& h) { FrontEnd(h, 3); },
     [](sim::HostState& h, int tick) { h.cash = 125000 + tick; }},
    {"front end, car lot", [](sim::HostState& h) { FrontEnd(h, 4); },
     [](sim::HostState& h, int tick) { h.cash = 125000 + tick; }},
    {"front end, main menu", [](sim::HostState& h) { FrontEnd(h, 8); },
     [](sim::HostState& h, int tick) { h.challengeSeriesCompletion = Moving(tick); }},
    {"front end, neutral", [](sim::HostState& h) { FrontEnd(h, 0); },
     [](sim::HostState& h, int tick) { h.worldMode = tick % 2 == 0 ? 0 : 10; }},
    {"free roam", Driving,
     // The game hands a new place over through the location hook.
     [](sim::HostState& h, int tick) {
       // Must be set before the hook is called, or the hook would hand over the previous tick's
       // place.
       h.locationName = tick % 2 == 0 ? "STEYNE AQUEDUCT" : "TEYNE AQUEDUCT";
       LocationNameHook(nullptr);
     }},
    {"world chase, cooldown",
     [](sim::HostState& h) {
       Driving(h);
       h.pursuitPresent = 1;
       h.escapeTimer = 75.5f;
       h.escapeTimerReference = 90.0f;
     },
     [](sim::HostState& h, int tick) { h.escapeTimer = Moving(tick); }},
    {"race, circuit (1)", [](sim::HostState& h) { Race(h, 1, CircuitTrackKeys); },
     [](sim::HostState& h, int tick) { h.playerPlace = 1 + tick % 2; }},
    {"race, sprint (2)", [](sim::HostState& h) { Race(h, 2, SprintTrackKeys); },
     [](sim::HostState& h, int tick) { h.completion = Moving(tick); }},
    {"race, drift (5)", [](sim::HostState& h) { Race(h, 5, DriftTrackKeys); },
     [](sim::HostState& h, int tick) { h.driftScore = 123456 + tick; }},
    {"race, checkpoint (7)", [](sim::HostState& h) { Race(h, 7, CheckpointTrackKeys); },
     [](sim::HostState& h, int tick) { h.timeLeft = Moving(tick); }},
    {"race, speedtrap (8)", [](sim::HostState& h) { Race(h, 8, SpeedtrapTrackKeys); },
     [](sim::HostState& h, int tick) { h.speed = 1.0f + static_cast<float>(tick % 300); }},
    {"race, canyon duel (9)", [](sim::HostState& h) { Race(h, 9, CanyonTrackKeys); },
     [](sim::HostState& h, int tick) { h.duelDistance = Moving(tick); }},
    {"race, pursuit tag (10)", [](sim::HostState& h) { Race(h, 10, TagTrackKeys); },
     [](sim::HostState& h, int tick) { h.playerPlace = 1 + tick % 2; }},
    {"race, pursuit challenge (13)", [](sim::HostState& h) { Race(h, 13, CircuitTrackKeys); },
     [](sim::HostState& h, int tick) { h.escapeTimer = Moving(tick); }},
};

}  // namespace

// Returns the list itself, so pointers to its scenes stay valid for the whole run, as benchmark
// registration needs. The list is built during static initialization, so call this from main
// onwards.
const std::vector<Scene>& Scenes() { return scenes; }

void StartScene(const Scene& scene) {
  sim::StartBootedSession();
  // Recording is switched off after the session boots and before the settling tick, so that tick
  // leaves no recorded calls.
  sim::Host().recordCalls = false;
  fake::SetRecordUpdates(false);
  scene.setUp(sim::Host());
  ActivityTick(0.016f);
}

}  // namespace tarvesk::bench
