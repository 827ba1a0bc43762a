// Replays the calls a tick made into the simulated game, without Tarvesk around them, so
// that the simulated game's own share of a measured tick can be told apart.
#pragma once

#include <vector>

#include "sim_host.h"

namespace tarvesk::bench {

using HostReplay = void (*)(const sim::HostCall& call);

// The replay of each recorded call, in order; null for a routine it does not know.
std::vector<HostReplay> ReplaysOf(const std::vector<sim::HostCall>& calls);

}  // namespace tarvesk::bench
