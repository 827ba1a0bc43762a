// The paths of a tick that the benchmarks measure, each as a simulated game in a fixed state
// and one value that moves from tick to tick when the texts are to change.
#pragma once

#include <vector>

#include "sim_host.h"

namespace tarvesk::bench {

struct Scene {
  const char* name;
  void (*setUp)(sim::HostState& host);
  // Moves what this path shows, so that the next tick publishes.
  void (*change)(sim::HostState& host, int tick);
};

const std::vector<Scene>& Scenes();

// A clean game, cache and Discord, with the boot presence sent and nothing recorded, then
// the scene set up and one tick run so that the presence already holds its texts.
void StartScene(const Scene& scene);

}  // namespace tarvesk::bench
