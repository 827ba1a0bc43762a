// Where the Linux Discord client listens: the Unix socket discord-ipc-0 ... -9 in
// $XDG_RUNTIME_DIR, else $TMPDIR, $TMP, $TEMP or /tmp, the Flatpak build's in the
// app/com.discordapp.Discord/ folder there and the Snap build's in snap.discord/. Every folder
// that is set is tried, in that order, since a Discord started from another shell may have seen
// another variable than the game. Game and platform independent, so that the native tests
// check it.
#pragma once

#include <cstddef>

namespace tarvesk::relay {

// sockaddr_un's sun_path, its NUL included: a longer path is not used, never cut.
inline constexpr std::size_t kSocketPathSize = 108;

enum SocketFolderVariable : int {
  kXdgRuntimeDir,
  kTmpDir,
  kTmp,
  kTemp,
  kSocketFolderVariables,
};
inline constexpr const char* kSocketFolderVariableNames[kSocketFolderVariables] = {
    "XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP"};

// The values of the four variables, each empty when unset or too long to lead to a path.
struct SocketFolders {
  char value[kSocketFolderVariables][kSocketPathSize];
};

// Picks the four variables out of a process's environment block as /proc/PID/environ gives it
// ("NAME=value", each ended by a NUL), fed in pieces of any size. The first entry of a name
// counts, as for getenv.
class EnvironmentScan {
 public:
  EnvironmentScan();
  void Feed(const char* bytes, std::size_t size);
  // Ends an entry the block left unterminated; the folders found.
  const SocketFolders& Finish();

 private:
  void EndEntry();

  SocketFolders folders_;
  bool seen_[kSocketFolderVariables];
  // The entry being read, as far as it can matter: a name, '=' and a value that still fits.
  // What goes past its end is not kept.
  char entry_[32 + kSocketPathSize];
  std::size_t length_;
};

// Every place the socket may be, in the order they are tried.
inline constexpr int kSocketSubfolders = 3;
inline constexpr int kSocketNumbers = 10;
inline constexpr int kSocketCandidates =
    (kSocketFolderVariables + 1) * kSocketSubfolders * kSocketNumbers;

// Writes candidate `index` (0 to kSocketCandidates - 1) into `path` and gives true, or gives
// false when there is none at that index: its variable is unset, not an absolute Unix path
// or a folder an earlier variable named, or the path would not fit in sun_path.
bool SocketCandidate(const SocketFolders& folders, int index, char (&path)[kSocketPathSize]);

}  // namespace tarvesk::relay
