// std::mutex would bring in the C++ runtime's exception machinery (its lock can throw), and
// with it an emergency allocation pool the runtime keeps on the heap from load on.
#include "presence/presence_lock.h"

#include <windows.h>

namespace tarvesk {
namespace {

SRWLOCK presenceLock = SRWLOCK_INIT;

}  // namespace

void LockPresence() { AcquireSRWLockExclusive(&presenceLock); }
bool TryLockPresence() { return TryAcquireSRWLockExclusive(&presenceLock) != 0; }
void UnlockPresence() { ReleaseSRWLockExclusive(&presenceLock); }

}  // namespace tarvesk
