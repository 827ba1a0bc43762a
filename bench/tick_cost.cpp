// Runs one path's ticks for callgrind: a few ticks to settle, then the measured ones between
// client requests, so that the dump holds those ticks and nothing else. scripts/bench runs it
// with collection toggled on inside ActivityTick and off again inside every simulated-game
// routine and the stand-in Discord, which leaves the instructions of Tarvesk alone.
//   tarvesk_tick_cost --list
//   tarvesk_tick_cost SCENE-NUMBER steady|changing TICKS
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "activity/activity.h"
#include "scenes.h"
#include "sim_host.h"

int main(int argc, char** argv) {
  using namespace tarvesk;
  const std::vector<bench::Scene>& scenes = bench::Scenes();
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (std::size_t at = 0; at < scenes.size(); ++at)
      std::printf("%zu\t%s\n", at, scenes[at].name);
    return 0;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s --list | SCENE-NUMBER steady|changing TICKS\n", argv[0]);
    return 2;
  }
  const std::size_t number = std::strtoul(argv[1], nullptr, 10);
  const bool changing = std::strcmp(argv[2], "changing") == 0;
  const int ticks = std::atoi(argv[3]);
  if (number >= scenes.size() || ticks <= 0) return 2;
  const bench::Scene& scene = scenes[number];

  bench::StartScene(scene);
  sim::HostState& host = sim::Host();
  int tick = 0;
  for (; tick < 10; ++tick) {
    if (changing) scene.change(host, tick);
    ActivityTick(0.016f);
  }
  CALLGRIND_ZERO_STATS;
  for (int measured = 0; measured < ticks; ++measured, ++tick) {
    if (changing) scene.change(host, tick);
    ActivityTick(0.016f);
  }
  CALLGRIND_DUMP_STATS_AT("measured");
  return 0;
}
