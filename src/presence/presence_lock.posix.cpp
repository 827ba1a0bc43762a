/*
 * Locks and unlocks one non-recursive mutex, so a holder must never relock.
 */
#include "presence/presence_lock.h"

#include <mutex>

namespace tarvesk {
namespace {

std::mutex presenceLock;

}  // namespace

void LockPresence() { presenceLock.lock(); }
void UnlockPresence() { presenceLock.unlock(); }

}  // namespace tarvesk
