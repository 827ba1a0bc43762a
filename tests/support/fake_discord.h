// A recording stand-in for the two discord-rpc functions, for the native tests: every call is
// kept with a copy of every field as it stood during the call (null apart from "").
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

}  // namespace tarvesk::fake
