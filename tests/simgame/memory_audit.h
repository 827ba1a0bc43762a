// Whether loading the plug-in left memory that is writable and executable at once: its own
// image, its hooking kit's trampolines, or anything else it allocated. The simulated game's
// own range is like that by design, so the pages that were so before the load are left out.
#pragma once

#include "game_image.h"

namespace simgame {

// Remembers which committed pages are writable and executable now.
void NoteWritableCode();
// Logs a failure for each run of committed pages that is writable and executable now and
// was not when NoteWritableCode ran, or that lies in `plugin`.
void CheckNoNewWritableCode(const ModuleRange& plugin);

}  // namespace simgame
