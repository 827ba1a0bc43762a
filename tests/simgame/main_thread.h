// The game's main thread: it loads the plug-in and runs every step of the session. Its id
// is also published in TARVESK_MAIN_THREAD, so the recording discord-rpc.dll names it too.
#pragma once

namespace simgame {

void PublishMainThread();
bool OnMainThread();

}  // namespace simgame
