// The cost of one tick per path, against the simulated game: with nothing changed (the
// steady state, almost every frame of a real session), with the texts changing every tick
// (the cooldown clock does that), and the simulated game's own share of a steady tick alone,
// to subtract.
#include <benchmark/benchmark.h>

#include <string>

#include "activity/activity.h"
#include "host_replay.h"
#include "scenes.h"
#include "sim_host.h"

namespace tarvesk::bench {
namespace {

void SteadyTick(benchmark::State& state, const Scene* scene) {
  StartScene(*scene);
  for (auto _ : state) benchmark::DoNotOptimize(ActivityTick(0.016f));
}

void ChangingTick(benchmark::State& state, const Scene* scene) {
  StartScene(*scene);
  sim::HostState& host = sim::Host();
  int tick = 0;
  for (auto _ : state) {
    scene->change(host, ++tick);
    benchmark::DoNotOptimize(ActivityTick(0.016f));
  }
}

void SimulatedGameAlone(benchmark::State& state, const Scene* scene) {
  StartScene(*scene);
  sim::HostState& host = sim::Host();
  host.recordCalls = true;
  host.calls.clear();
  ActivityTick(0.016f);
  const std::vector<sim::HostCall> calls = host.calls;
  host.recordCalls = false;
  const std::vector<HostReplay> replays = ReplaysOf(calls);
  for (std::size_t at = 0; at < replays.size(); ++at) {
    if (replays[at] == nullptr) {
      state.SkipWithError((std::string("no replay for ") + calls[at].routine).c_str());
      return;
    }
  }
  for (auto _ : state) {
    for (std::size_t at = 0; at < replays.size(); ++at) replays[at](calls[at]);
  }
  state.counters["host_calls"] = static_cast<double>(replays.size());
}

}  // namespace
}  // namespace tarvesk::bench

int main(int argc, char** argv) {
  using namespace tarvesk::bench;
  for (const Scene& scene : Scenes()) {
    benchmark::RegisterBenchmark((std::string("steady/") + scene.name).c_str(), SteadyTick, &scene);
    benchmark::RegisterBenchmark((std::string("changing/") + scene.name).c_str(), ChangingTick,
                                 &scene);
    benchmark::RegisterBenchmark((std::string("sim alone/") + scene.name).c_str(),
                                 SimulatedGameAlone, &scene);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
