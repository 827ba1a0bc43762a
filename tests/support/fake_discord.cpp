/*
 * Stands in for the discord-rpc library by recording calls into one log, which tests fetch as a
 * copy. A mutex guards that log, while the switches, the counter and the observer are atomics that
 * can be set or read without it. Discord_Initialize keeps a flag raised while it runs, and an
 * update that finds the flag up marks the log, so an overlap of the two calls shows afterwards.
 */
#include "fake_discord.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "discord_rpc.h"

namespace tarvesk::fake {
namespace {

// The fake's own lock is independent of the one under test: it only keeps the log intact.
std::mutex logLock;
DiscordLog log;
std::atomic<bool> initializing{false};
std::atomic<int> initializeDelay{0};
std::atomic<bool> recordUpdates{true};
std::atomic<size_t> updateCount{0};
std::atomic<UpdateObserver> updateObserver{nullptr};

// Keeps a null pointer distinct from an empty string: null gives no value, "" gives a value of
// length 0.
std::optional<std::string> Copy(const char* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(text);
}

}  // namespace

DiscordLog Log() {
  std::lock_guard<std::mutex> hold(logLock);
  return log;
}

size_t UpdateCount() { return updateCount; }

// The initializing flag is left as it is, because a Discord_Initialize still running lowers it
// itself.
void ResetDiscord() {
  std::lock_guard<std::mutex> hold(logLock);
  log = DiscordLog{};
  initializeDelay = 0;
  recordUpdates = true;
  updateCount = 0;
  updateObserver = nullptr;
}

void SetInitializeDelayMicroseconds(int microseconds) { initializeDelay = microseconds; }

bool Initializing() { return initializing; }

void SetRecordUpdates(bool record) { recordUpdates = record; }

void SetUpdateObserver(UpdateObserver observer) { updateObserver = observer; }

}  // namespace tarvesk::fake

using namespace tarvesk::fake;

extern "C" void Discord_Initialize(const char* applicationId, DiscordEventHandlers* handlers,
                                   int autoRegister, const char* optionalSteamId) {
  initializing = true;
  // The sleep comes after the flag is raised and before the lock is taken, so an update arriving
  // during the delay is logged at once instead of waiting.
  if (initializeDelay > 0) std::this_thread::sleep_for(std::chrono::microseconds(initializeDelay));
  {
    std::lock_guard<std::mutex> hold(logLock);
    log.initializes.push_back(RecordedInitialize{applicationId ? applicationId : "",
                                                 handlers == nullptr, autoRegister,
                                                 optionalSteamId == nullptr});
  }
  initializing = false;
}

extern "C" void Discord_UpdatePresence(const DiscordRichPresence* presence) {
  // The observer is loaded once into a local, so a reset between the test and the call cannot turn
  // it null. No lock is held here, which lets an observer call Log() without deadlock.
  if (const UpdateObserver observer = updateObserver) observer(*presence);
  if (!recordUpdates) {
    // The lock is taken just for an overlap, so plain counting neither blocks nor allocates.
    if (initializing) {
      std::lock_guard<std::mutex> hold(logLock);
      log.updateDuringInitialize = true;
    }
    ++updateCount;
    return;
  }
  RecordedPresence copy;
  copy.state = Copy(presence->state);
  copy.details = Copy(presence->details);
  copy.largeImageKey = Copy(presence->largeImageKey);
  copy.largeImageText = Copy(presence->largeImageText);
  copy.smallImageKey = Copy(presence->smallImageKey);
  copy.smallImageText = Copy(presence->smallImageText);
  copy.partyId = Copy(presence->partyId);
  copy.matchSecret = Copy(presence->matchSecret);
  copy.joinSecret = Copy(presence->joinSecret);
  copy.spectateSecret = Copy(presence->spectateSecret);
  copy.startTimestamp = presence->startTimestamp;
  copy.endTimestamp = presence->endTimestamp;
  copy.partySize = presence->partySize;
  copy.partyMax = presence->partyMax;
  copy.instance = presence->instance;
  std::lock_guard<std::mutex> hold(logLock);
  if (initializing) log.updateDuringInitialize = true;
  log.updates.push_back(std::move(copy));
  // Counted after the push and under the same lock: while recording stays on, a thread that sees a
  // count of 3 finds at least three updates in Log().
  ++updateCount;
}
