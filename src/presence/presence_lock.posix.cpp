/*
 * Forwards the lock calls to one shared std::mutex.
 */
#include "presence/presence_lock.h"

#include <mutex>

namespace tarvesk {
namespace {

// Not recursive: the holding thread must neither lock nor try again.
std::mutex presenceLock;

}  // namespace

void LockPresence() { presenceLock.lock(); }
bool TryLockPresence() { return presenceLock.try_lock(); }
void UnlockPresence() { presenceLock.unlock(); }

}  // namespace tarvesk
