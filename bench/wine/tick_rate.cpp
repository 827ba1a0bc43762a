// The simulated game's tick rate, without the plug-in and then with tarvesk.asi loaded, per
// path: the game calls its per-tick routine as it does every frame, first with
// nothing in between, then through the plug-in's hook. The difference is what the plug-in
// costs the game per tick. One line per path on stdout:
//   NAME <tab> TICKS-PER-SECOND-WITHOUT <tab> TICKS-PER-SECOND-WITH
//   tick_rate.exe TICKS [PLUGIN.asi]   (default: tarvesk.asi beside it)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "game_image.h"
#include "game_routines.h"
#include "game_state.h"
#include "host/game_interface.h"
#include "sim_log.h"

namespace {

using simgame::GameState;

void SetText(simgame::OptionalText& text, const char* value) {
  text.set = true;
  lstrcpynA(text.text, value, sizeof text.text);
}
void SetInt(simgame::OptionalInt& value, int32_t number) { value = {true, number}; }
void SetFloat(simgame::OptionalFloat& value, float number) { value = {true, number}; }

void Driving(GameState& game) {
  game.inWorld = 1;
  SetText(game.worldCarName, "BMW M3 GTR");
}

void Race(GameState& game, int32_t raceType, const char* track) {
  SetInt(game.raceHandle, 0x1234);
  SetInt(game.raceType, raceType);
  SetInt(game.raceGate, 0);
  SetText(game.eventName, track);
  game.playerRaceStatus.valid = true;
  game.playerPlace = 2;
  game.playerLapsCompleted = 1;
  SetInt(game.lapCount, 3);
  SetInt(game.raceCarIsWorldCar, 1);
  SetText(game.worldCarName, "BMW M3 GTR");
  SetFloat(game.completion, 42.0f);
  SetInt(game.driftScore, 123456);
  SetFloat(game.timeLeft, 61.5f);
  SetInt(game.checkpointCounter, 3);
  SetFloat(game.speed, 88.5f);
  SetInt(game.units, 1);
  SetInt(game.duelPhase, 1);
  SetFloat(game.duelPoints, 1500.0f);
  SetFloat(game.duelDistance, 42.0f);
  SetFloat(game.escapeTimer, 75.5f);
  SetFloat(game.escapeTimerReference, 90.0f);
}

struct Scene {
  const char* name;
  void (*setUp)(GameState& game);
};

// The same paths as the native benchmarks, in the steady state: nothing changes between ticks.
const Scene kScenes[] = {
    {"front end, safehouse",
     [](GameState& g) {
       SetText(g.playerName, "Rival");
       SetInt(g.cash, 125000);
       g.frontEndObject.valid = true;
       g.worldMode = 3;
       SetFloat(g.careerCompletion, 0.456f);
     }},
    {"free roam", Driving},
    {"world chase, cooldown",
     [](GameState& g) {
       Driving(g);
       SetInt(g.pursuitPresent, 1);
       SetFloat(g.escapeTimer, 75.5f);
       SetFloat(g.escapeTimerReference, 90.0f);
     }},
    {"race, circuit (1)", [](GameState& g) { Race(g, 1, "STEYNE AQUEDUCT"); }},
    {"race, sprint (2)", [](GameState& g) { Race(g, 2, "STEYNE AQUEDUCT"); }},
    {"race, drift (5)", [](GameState& g) { Race(g, 5, "STEYNE AQUEDUCT"); }},
    {"race, checkpoint (7)", [](GameState& g) { Race(g, 7, "STEYNE AQUEDUCT"); }},
    {"race, speedtrap (8)", [](GameState& g) { Race(g, 8, "STEYNE AQUEDUCT"); }},
    {"race, canyon duel (9)", [](GameState& g) { Race(g, 9, "STEYNE AQUEDUCT"); }},
    {"race, pursuit tag (10)", [](GameState& g) { Race(g, 10, "STEYNE AQUEDUCT"); }},
    {"race, pursuit challenge (13)", [](GameState& g) { Race(g, 13, "STEYNE AQUEDUCT"); }},
};
constexpr int kSceneCount = sizeof kScenes / sizeof kScenes[0];

using TickRoutine = int32_t(__attribute__((cdecl)) *)(float);

// The best of a few runs, in ticks per second: the least disturbed by the rest of the machine.
double TicksPerSecond(const Scene& scene, int ticks) {
  GameState& game = simgame::Game();
  memset(&game, 0, sizeof game);
  scene.setUp(game);
  simgame::UpdateGlobals();
  const TickRoutine tick = reinterpret_cast<TickRoutine>(
      static_cast<uintptr_t>(simgame::HookedRoutineAddress(simgame::kTick)));
  for (int warm = 0; warm < 1000; ++warm) tick(0.016f);

  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  double best = 0;
  for (int run = 0; run < 5; ++run) {
    LARGE_INTEGER begin, end;
    QueryPerformanceCounter(&begin);
    for (int at = 0; at < ticks; ++at) tick(0.016f);
    QueryPerformanceCounter(&end);
    const double seconds = static_cast<double>(end.QuadPart - begin.QuadPart) /
                           static_cast<double>(frequency.QuadPart);
    const double rate = ticks / seconds;
    if (rate > best) best = rate;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? atoi(argv[1]) : 100000;
  const char* const plugin = argc > 2 ? argv[2] : "tarvesk.asi";
  if (ticks <= 0) return 2;
  if (!simgame::OpenGameRange()) return 1;
  simgame::PlaceGameRoutines(simgame::kHookedRoutines);
  simgame::SetEntryPointField(tarvesk::host_address::kSupportedEntryPoint);

  double without[kSceneCount];
  for (int at = 0; at < kSceneCount; ++at) without[at] = TicksPerSecond(kScenes[at], ticks);

  if (LoadLibraryA(plugin) == nullptr) {
    fprintf(stderr, "tick_rate: %s did not load (%lu)\n", plugin, GetLastError());
    return 1;
  }
  // Let the worker thread post the boot presence before measuring.
  Sleep(500);

  for (int at = 0; at < kSceneCount; ++at) {
    const double with = TicksPerSecond(kScenes[at], ticks);
    printf("%s\t%.0f\t%.0f\n", kScenes[at].name, without[at], with);
  }
  if (simgame::FailureCount() != 0) {
    fprintf(stderr, "tick_rate: the simulated game saw %d failures\n", simgame::FailureCount());
    return 1;
  }
  return 0;
}
