/*
 * Turns a raw environment block into the Unix socket paths to try, one per index. Feed gathers
 * bytes into entry_ across calls, and each NUL has EndEntry match the entry against the four names
 * and store its value in folders_. Finish must follow the last Feed, because it closes an entry
 * still open. SocketCandidate keeps no state: it splits an index into folder, subfolder and
 * number, and builds that path from the folders found.
 */
#include "socket_paths.h"

#include <cstring>

namespace tarvesk::relay {
namespace {

// The folder without the slashes it may end in, "/" standing for itself; 0 for one that is
// unset or not an absolute Unix path (under Wine a variable may hold a Windows path).
std::size_t FolderLength(const char* folder) {
  if (folder[0] != '/') return 0;
  std::size_t length = std::strlen(folder);
  while (length > 1 && folder[length - 1] == '/') --length;
  return length;
}

bool SameFolder(const char* a, std::size_t aLength, const char* b) {
  return FolderLength(b) == aLength && std::memcmp(a, b, aLength) == 0;
}

constexpr const char* kSubfolders[kSocketSubfolders] = {"", "app/com.discordapp.Discord/",
                                                        "snap.discord/"};
constexpr char kFallbackFolder[] = "/tmp";
constexpr char kSocketName[] = "discord-ipc-";

}  // namespace

EnvironmentScan::EnvironmentScan() : folders_{}, seen_{}, entry_{}, length_(0) {}

void EnvironmentScan::Feed(const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] == '\0') {
      EndEntry();
    } else if (length_ < sizeof entry_) {
      entry_[length_++] = bytes[i];
    }
  }
}

const SocketFolders& EnvironmentScan::Finish() {
  if (length_ > 0) EndEntry();
  return folders_;
}

void EnvironmentScan::EndEntry() {
  for (int variable = 0; variable < kSocketFolderVariables; ++variable) {
    const char* name = kSocketFolderVariableNames[variable];
    const std::size_t nameLength = std::strlen(name);
    // The length test comes first, so entry_[nameLength] is a byte of this entry and not a
    // leftover of a longer one. The '=' test keeps TMP from matching "TMPDIR=/x", where byte 3 is
    // 'D'.
    if (length_ <= nameLength || entry_[nameLength] != '=' ||
        std::memcmp(entry_, name, nameLength) != 0) {
      continue;
    }
    if (seen_[variable]) break;
    // Set before the length check, so a first value too long to keep still blocks later entries of
    // that name.
    seen_[variable] = true;
    const std::size_t valueLength = length_ - nameLength - 1;
    // A value cut short by entry_'s end is longer than any path that fits, and dropped too.
    if (valueLength < kSocketPathSize) {
      std::memcpy(folders_.value[variable], entry_ + nameLength + 1, valueLength);
      folders_.value[variable][valueLength] = '\0';
    }
    break;
  }
  length_ = 0;
}

bool SocketCandidate(const SocketFolders& folders, int index, char (&path)[kSocketPathSize]) {
  if (index < 0 || index >= kSocketCandidates) return false;
  // The number varies fastest, then the subfolder, then the folder: index 47 gives number 7,
  // subfolder 1 and variable 1, so $TMPDIR/app/com.discordapp.Discord/discord-ipc-7.
  const int number = index % kSocketNumbers;
  const int subfolder = index / kSocketNumbers % kSocketSubfolders;
  const int variable = index / (kSocketNumbers * kSocketSubfolders);

  const char* folder =
      variable < kSocketFolderVariables ? folders.value[variable] : kFallbackFolder;
  const std::size_t folderLength = FolderLength(folder);
  if (folderLength == 0) return false;
  // For the fallback this covers all four variables, so a TMPDIR of "/tmp/" already rules out
  // "/tmp".
  for (int earlier = 0; earlier < variable; ++earlier) {
    if (SameFolder(folder, folderLength, folders.value[earlier])) return false;
  }

  const char* sub = kSubfolders[subfolder];
  const bool root = folderLength == 1;  // "/": no second slash
  const std::size_t subLength = std::strlen(sub);
  const std::size_t length =
      folderLength + (root ? 0 : 1) + subLength + (sizeof kSocketName - 1) + 1;
  // The length leaves out the NUL, so 107 is the longest that fits.
  if (length >= kSocketPathSize) return false;

  char* out = path;
  std::memcpy(out, folder, folderLength);
  out += folderLength;
  if (!root) *out++ = '/';
  std::memcpy(out, sub, subLength);
  out += subLength;
  std::memcpy(out, kSocketName, sizeof kSocketName - 1);
  out += sizeof kSocketName - 1;
  *out++ = static_cast<char>('0' + number);
  *out = '\0';
  return true;
}

}  // namespace tarvesk::relay
