// A recording stand-in for the two discord-rpc functions, for the native tests: every call is
// kept with a copy of every field as it stood during the call (null apart from "").
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "discord_rpc.h"

namespace tarvesk::fake {

struct RecordedPresence {
  std::optional<std::string> state, details, largeImageKey, largeImageText, smallImageKey,
      smallImageText, partyId, matchSecret, joinSecret, spectateSecret;
  int64_t startTimestamp = 0;
  int64_t endTimestamp = 0;
  int partySize = 0;
  int partyMax = 0;
  int instance = 0;
};

struct RecordedInitialize {
  std::string applicationId;
  bool handlersNull = false;
  int autoRegister = 0;
  bool steamIdNull = false;
};

struct DiscordLog {
  std::vector<RecordedInitialize> initializes;
  std::vector<RecordedPresence> updates;
  // Set when an update arrived while Discord_Initialize was running.
  bool updateDuringInitialize = false;
};

// Copies of what was recorded so far (thread-safe).
DiscordLog Log();
size_t UpdateCount();
void ResetDiscord();
// Makes Discord_Initialize linger, to widen the window a racing update would fall into.
void SetInitializeDelayMicroseconds(int microseconds);
// Whether a Discord_Initialize is running now.
bool Initializing();

// Off: updates are only counted (UpdateCount), nothing is copied, so an update allocates
// nothing; for allocation counts and benchmarks. ResetDiscord turns recording back on.
void SetRecordUpdates(bool record);
// Called with the record on every update, recording or not, before the update is logged;
// null for none. ResetDiscord clears it. For checks that must see the record as it stood.
using UpdateObserver = void (*)(const DiscordRichPresence& presence);
void SetUpdateObserver(UpdateObserver observer);

}  // namespace tarvesk::fake
