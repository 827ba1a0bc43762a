// The one lock around the presence cache: the worker thread's start-up against the game
// thread's publishes. The game's thread only ever tries it, never waits for it, and once the
// start-up is over publishes do without it (presence.cpp says why that is safe). A plain system
// lock on Windows (an SRWLOCK, which needs no start-up code and keeps nothing on the heap),
// std::mutex where the native tests run.
#pragma once

namespace tarvesk {

void LockPresence();
// Takes the lock only if it is free at once; false when another thread holds it.
bool TryLockPresence();
void UnlockPresence();

// Holds the lock for a scope.
class PresenceLockHold {
 public:
  PresenceLockHold() { LockPresence(); }
  ~PresenceLockHold() { UnlockPresence(); }
  PresenceLockHold(const PresenceLockHold&) = delete;
  PresenceLockHold& operator=(const PresenceLockHold&) = delete;
};

}  // namespace tarvesk
