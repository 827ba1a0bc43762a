#include "socket_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tarvesk::relay {
namespace {

SocketFolders Folders(const char* xdg, const char* tmpdir = "", const char* tmp = "",
                      const char* temp = "") {
  SocketFolders folders = {};
  const char* values[kSocketFolderVariables] = {xdg, tmpdir, tmp, temp};
  for (int i = 0; i < kSocketFolderVariables; ++i) {
    std::strncpy(folders.value[i], values[i], kSocketPathSize - 1);
  }
  return folders;
}

std::vector<std::string> Candidates(const SocketFolders& folders) {
  std::vector<std::string> paths;
  for (int index = -1; index <= kSocketCandidates; ++index) {
    char path[kSocketPathSize];
    if (SocketCandidate(folders, index, path)) paths.push_back(path);
  }
  return paths;
}

TEST(SocketCandidate, TriesEachFolderDirectlyThenFlatpakThenSnapNumbersInOrderThenTmp) {
  const std::vector<std::string> paths = Candidates(Folders("/run/user/1000", "/var/tmp"));
  ASSERT_EQ(paths.size(), 3u * 3u * 10u);
  struct {
    std::size_t at;
    const char* path;
  } const expected[] = {
      {0, "/run/user/1000/discord-ipc-0"},
      {9, "/run/user/1000/discord-ipc-9"},
      {10, "/run/user/1000/app/com.discordapp.Discord/discord-ipc-0"},
      {20, "/run/user/1000/snap.discord/discord-ipc-0"},
      {29, "/run/user/1000/snap.discord/discord-ipc-9"},
      {30, "/var/tmp/discord-ipc-0"},
      {60, "/tmp/discord-ipc-0"},
      {89, "/tmp/snap.discord/discord-ipc-9"},
  };
  for (const auto& [at, path] : expected) EXPECT_EQ(paths[at], path) << "candidate " << at;
}

TEST(SocketCandidate, LeavesOutFoldersThatAreUnsetRelativeWindowsOrRepeated) {
  struct {
    SocketFolders folders;
    std::vector<std::string> firstOfEachFolder;
  } const cases[] = {
      {Folders(""), {"/tmp/discord-ipc-0"}},
      {Folders("relative/dir", "C:\\users\\player\\Temp", "Z:\\tmp"), {"/tmp/discord-ipc-0"}},
      // The same folder, spelt with trailing slashes, and /tmp named by a variable.
      {Folders("/run/user/1000/", "/run/user/1000", "/tmp//", "/run/user/1000//"),
       {"/run/user/1000/discord-ipc-0", "/tmp/discord-ipc-0"}},
      {Folders("", "", "/home/player/tmp", "/"),
       {"/home/player/tmp/discord-ipc-0", "/discord-ipc-0", "/tmp/discord-ipc-0"}},
  };
  for (const auto& testCase : cases) {
    std::vector<std::string> firsts;
    for (const std::string& path : Candidates(testCase.folders)) {
      if (path.ends_with("/discord-ipc-0") && path.find("app/") == std::string::npos &&
          path.find("snap.") == std::string::npos) {
        firsts.push_back(path);
      }
    }
    EXPECT_EQ(firsts, testCase.firstOfEachFolder) << testCase.folders.value[0];
    EXPECT_EQ(Candidates(testCase.folders).size(), firsts.size() * 30u);
  }
}

TEST(SocketCandidate, RefusesAPathLongerThanSunPathRatherThanCuttingIt) {
  // "/" + folder + "/discord-ipc-0" (14 bytes) at 107 bytes fits with its NUL; 108 does not.
  const std::string fits = "/" + std::string(107 - 14 - 1, 'f');
  const std::string tooLong = "/" + std::string(108 - 14 - 1, 'f');
  const std::vector<std::string> fitting = Candidates(Folders(fits.c_str()));
  ASSERT_EQ(fitting.size(), 10u + 30u) << "the Flatpak and Snap paths of it are longer";
  EXPECT_EQ(fitting[0].size(), 107u);
  EXPECT_EQ(fitting[0], fits + "/discord-ipc-0");
  const std::vector<std::string> refused = Candidates(Folders(tooLong.c_str()));
  ASSERT_EQ(refused.size(), 30u);
  EXPECT_EQ(refused[0], "/tmp/discord-ipc-0");
}

SocketFolders Scan(const std::string& block, std::size_t piece) {
  EnvironmentScan scan;
  for (std::size_t at = 0; at < block.size(); at += piece) {
    scan.Feed(block.data() + at, std::min(piece, block.size() - at));
  }
  return scan.Finish();
}

TEST(EnvironmentScan, FindsTheFourVariablesInABlockFedInPiecesOfAnySize) {
  const std::string longValue(200, 'x');
  // Names that only start or end like ours, a value too long for a path, an entry longer than
  // the scan keeps (which must not run into the next one), a repeated name, and an
  // unterminated last entry.
  const std::string block =
      std::string("HOME=/home/player\0TMPDIRX=/no\0XTMP=/no\0TMP_=/no\0", 49) + "TEMP=/" +
      longValue + std::string("\0", 1) + "PATH=" + longValue + "XDG_RUNTIME_DIR=/no" +
      std::string("\0", 1) +
      std::string("XDG_RUNTIME_DIR=/run/user/1000\0TMP=/home/player/tmp\0", 52) +
      std::string("TMP=/second\0", 12) + "TMPDIR=/var/tmp";
  for (std::size_t piece = 1; piece <= block.size(); ++piece) {
    const SocketFolders folders = Scan(block, piece);
    EXPECT_STREQ(folders.value[kXdgRuntimeDir], "/run/user/1000") << piece;
    EXPECT_STREQ(folders.value[kTmpDir], "/var/tmp") << piece;
    EXPECT_STREQ(folders.value[kTmp], "/home/player/tmp") << piece;
    EXPECT_STREQ(folders.value[kTemp], "") << piece;
  }
}

TEST(EnvironmentScan, KeepsAValueThatFitsAPathAndDropsOneThatCannot) {
  const std::string fits(kSocketPathSize - 1, 'a');
  const std::string tooLong(kSocketPathSize, 'a');
  const std::string block = "TMP=" + fits + std::string("\0", 1) + "TEMP=" + tooLong;
  const SocketFolders folders = Scan(block, block.size());
  EXPECT_EQ(folders.value[kTmp], fits);
  EXPECT_STREQ(folders.value[kTemp], "");
}

}  // namespace
}  // namespace tarvesk::relay
