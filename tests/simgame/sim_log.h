// The simulated game's side of the session log: the same file the recording discord-rpc.dll
// appends to, in the same notation (log_text.h), so one file shows the game's steps and the
// presences they caused in the order they happened.
#pragma once

#include <stdint.h>

#include "log_text.h"

namespace simgame {

// Creates (or empties) the log at path; false if it cannot be written.
bool OpenLog(const char* path);
const char* LogPath();
void WriteLine(tarvesk::logtext::Line& line);
// A check of the game that did not hold: "FAIL " and the reason. The run ends with exit 1.
void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
int FailureCount();

}  // namespace simgame
