// One log file, two writers in one process: the recording discord-rpc.dll and the simulated
// game. Wine's append-only handles are not atomic across handles (each write finds the end and
// then writes there), so a worker thread's first line could overwrite the game's "load ok"
// written at the same moment. Every line therefore goes out under one mutex named after the
// process, which both modules open by that name.
#pragma once

#include <stdio.h>
#include <windows.h>

namespace tarvesk::logtext {

inline void AppendWhole(HANDLE file, const char* text, DWORD length) {
  if (file == INVALID_HANDLE_VALUE) return;
  static HANDLE mutex = [] {
    char name[64];
    snprintf(name, sizeof name, "Local\\tarvesk-log-%lu",
             static_cast<unsigned long>(GetCurrentProcessId()));
    return CreateMutexA(nullptr, FALSE, name);
  }();
  if (mutex != nullptr) WaitForSingleObject(mutex, INFINITE);
  DWORD written = 0;
  WriteFile(file, text, length, &written, nullptr);
  if (mutex != nullptr) ReleaseMutex(mutex);
}

}  // namespace tarvesk::logtext
