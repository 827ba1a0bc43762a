/*
 * Keeps one log handle, its path and a failure count for the whole process. OpenLog comes first,
 * because WriteLine appends through the handle it stores. Fail raises the count, then sends its
 * formatted reason through WriteLine and repeats it on stderr.
 */
#include "sim_log.h"

#include <stdarg.h>
#include <stdio.h>
#include <windows.h>

#include "log_append.h"

namespace simgame {
namespace {

HANDLE logFile = INVALID_HANDLE_VALUE;
char logPath[MAX_PATH];
volatile LONG failures = 0;

}  // namespace

bool OpenLog(const char* path) {
  // The terminator needs room too, so 259 characters are the longest path that lstrcpyA can copy
  // into the 260 bytes of logPath.
  if (lstrlenA(path) >= static_cast<int>(sizeof logPath)) return false;
  lstrcpyA(logPath, path);
  HANDLE created = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (created == INVALID_HANDLE_VALUE) return false;
  CloseHandle(created);
  // Append-only, like the recorder's handle: every line lands at the end, whole.
  logFile = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return logFile != INVALID_HANDLE_VALUE;
}

const char* LogPath() { return logPath; }

void WriteLine(tarvesk::logtext::Line& line) {
  tarvesk::logtext::End(line);
  tarvesk::logtext::AppendWhole(logFile, line.text, static_cast<DWORD>(line.length));
}

void Fail(const char* format, ...) {
  // Counted atomically, so failures reported by several threads at once are not lost.
  InterlockedIncrement(&failures);
  char reason[1024];
  va_list arguments;
  va_start(arguments, format);
  // Cuts a reason at 1023 characters and still terminates it.
  vsnprintf(reason, sizeof reason, format, arguments);
  va_end(arguments);
  tarvesk::logtext::Line line;
  tarvesk::logtext::Begin(line);
  tarvesk::logtext::Put(line, "FAIL ");
  tarvesk::logtext::Put(line, reason);
  WriteLine(line);
  fprintf(stderr, "nfsc-sim: FAIL %s\n", reason);
}

int FailureCount() { return static_cast<int>(failures); }

}  // namespace simgame
