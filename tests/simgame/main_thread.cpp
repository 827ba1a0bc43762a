/*
 * Remembers the id of the thread that calls PublishMainThread, so OnMainThread answers false until
 * that call has been made.
 */
#include "main_thread.h"

#include <stdio.h>
#include <windows.h>

namespace simgame {
namespace {

DWORD mainThread = 0;

}  // namespace

void PublishMainThread() {
  mainThread = GetCurrentThreadId();
  char id[16];
  snprintf(id, sizeof id, "%lu", mainThread);
  SetEnvironmentVariableA("TARVESK_MAIN_THREAD", id);
}

bool OnMainThread() { return GetCurrentThreadId() == mainThread; }

}  // namespace simgame
