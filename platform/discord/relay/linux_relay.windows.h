// Under Wine, discord-rpc.dll looks for Discord on the Windows pipe \\.\pipe\discord-ipc-0,
// while the player runs the Linux Discord on a Unix socket. When nothing on the Windows side
// serves that pipe, the plug-in serves it and carries each connection's bytes, unchanged, to
// the Linux Discord's socket and back. On Windows none of this runs.
#pragma once

namespace tarvesk::relay {

enum class RelayStart {
  kStarted,        // the pipe exists and the relay's thread serves it
  kNotWine,        // Windows itself: nothing to do
  kPipeExists,     // a Discord (or another bridge) already serves one of the pipes
  kPipeRefused,    // the pipe could not be created
  kThreadRefused,  // the relay's thread could not be started; the pipe is gone again
};

// Whether the ntdll.dll module given is Wine's: it exports wine_get_version, Windows' does not.
bool RunsUnderWine(void* ntdll);

// Run on the worker thread before Discord_Initialize, so that the library finds the pipe on
// its first try (a pipe that appears later costs seconds of its reconnect backoff). Returns at
// once; the relay's own threads do the rest, and Wine ends them with the process.
RelayStart StartLinuxRelay(void* ntdll);

}  // namespace tarvesk::relay
