// The state a composer test starts from: a game that writes nothing, nothing captured by the
// hooks, and the boot presence already sent (so updates compare against bound slots), with the
// Discord log emptied.
#pragma once

#include <vector>

#include "fake_discord.h"

namespace tarvesk::sim {

void StartBootedSession();
// What Discord received since.
std::vector<fake::RecordedPresence> DiscordUpdates();

}  // namespace tarvesk::sim
