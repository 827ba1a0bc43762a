/*
 * Resets the simulated game, the fake Discord and the plug-in's captured state, then starts a
 * session and drops what the fake recorded meanwhile.
 */
#include "booted_session.h"

#include <cstring>

#include "activity/location_hooks.h"
#include "presence/presence.h"
#include "sim_host.h"

namespace tarvesk::sim {

void StartBootedSession() {
  ResetHost();
  fake::ResetDiscord();
  ResetPresenceCache();
  std::memset(LocationName, 0, sizeof LocationName);
  HoldFlag = 0;
  StartDiscordSession();
  fake::ResetDiscord();
}

std::vector<fake::RecordedPresence> DiscordUpdates() { return fake::Log().updates; }

}  // namespace tarvesk::sim
