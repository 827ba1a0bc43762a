#include "linux_relay.windows.h"

#include <windows.h>

#include <cstdint>

#include "linux_calls.windows.h"
#include "socket_paths.h"

namespace tarvesk::relay {
namespace {

namespace lc = linux_calls;

// The library tries -0 first, so serving -0 is enough; any of the ten served by someone else
// means a Discord or another bridge is there on the Windows side.
constexpr char kPipeName[] = "\\\\.\\pipe\\discord-ipc-0";
constexpr int kPipeNumbers = 10;

// One buffer per direction, on that direction's thread.
constexpr DWORD kRelayBufferSize = 4096;
constexpr SIZE_T kThreadStack = 64 * 1024;

constexpr char kEnvironmentFile[] = "/proc/self/environ";

bool PipeExists(int number) {
  char name[sizeof kPipeName];
  for (std::size_t i = 0; i < sizeof name; ++i) name[i] = kPipeName[i];
  name[sizeof name - 2] = static_cast<char>('0' + number);
  // Waits for a free instance without taking one (opening it would take a client's place).
  if (WaitNamedPipeA(name, 1)) return true;
  return GetLastError() != ERROR_FILE_NOT_FOUND;
}

HANDLE CreatePipeInstance(bool first) {
  const DWORD openMode =
      PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
  return CreateNamedPipeA(
      kPipeName, openMode,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
      PIPE_UNLIMITED_INSTANCES, kRelayBufferSize, kRelayBufferSize, 0, nullptr);
}

// Waits for an overlapped pipe operation that ReadFile, WriteFile or ConnectNamedPipe began.
bool Finish(HANDLE pipe, OVERLAPPED& overlapped, BOOL began, DWORD* bytes) {
  if (!began && GetLastError() != ERROR_IO_PENDING) return false;
  return GetOverlappedResult(pipe, &overlapped, bytes, TRUE) != FALSE;
}

bool AwaitClient(HANDLE pipe) {
  OVERLAPPED overlapped = {};
  overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (overlapped.hEvent == nullptr) return false;
  const BOOL began = ConnectNamedPipe(pipe, &overlapped);
  DWORD unused = 0;
  const bool connected = (!began && GetLastError() == ERROR_PIPE_CONNECTED) ||
                         Finish(pipe, overlapped, began, &unused);
  CloseHandle(overlapped.hEvent);
  return connected;
}

// The Unix environment the game was started with: under Wine, TMP and TEMP of the Windows
// environment are Windows folders and HOME is gone, while /proc/self/environ keeps what the
// shell, Steam or Lutris set. The two variables Wine passes through unchanged are also taken
// from the Windows environment when /proc has none (no /proc, or set in Wine's registry).
SocketFolders FindSocketFolders() {
  EnvironmentScan scan;
  const int32_t fd = lc::OpenForReading(kEnvironmentFile);
  if (fd >= 0) {
    char piece[512];
    int32_t got;
    while ((got = lc::Read(fd, piece, sizeof piece)) > 0) scan.Feed(piece, got);
    lc::Close(fd);
  }
  SocketFolders folders = scan.Finish();
  constexpr SocketFolderVariable kPassedThrough[] = {kXdgRuntimeDir, kTmpDir};
  for (const SocketFolderVariable variable : kPassedThrough) {
    char* value = folders.value[variable];
    if (value[0] != '\0') continue;
    const DWORD length =
        GetEnvironmentVariableA(kSocketFolderVariableNames[variable], value, kSocketPathSize);
    if (length == 0 || length >= kSocketPathSize) value[0] = '\0';
  }
  return folders;
}

// The first candidate that accepts a connection from a process of the player's own user, or
// -1. Looked up again for every pipe connection, so a Discord started after the game is found.
int32_t ConnectDiscordSocket() {
  const SocketFolders folders = FindSocketFolders();
  const uint32_t self = lc::UserId();
  for (int index = 0; index < kSocketCandidates; ++index) {
    char path[kSocketPathSize];
    if (!SocketCandidate(folders, index, path)) continue;
    const int32_t fd = lc::ConnectUnixSocket(path);
    if (fd < 0) continue;
    uint32_t peer = 0;
    if (lc::PeerUserId(fd, &peer) == 0 && peer == self) return fd;
    lc::Close(fd);
  }
  return -1;
}

struct Connection {
  HANDLE pipe;
  int32_t socket;
  HANDLE socketEnded;  // set when the Discord side has closed or failed
};

// Discord to the game: socket to pipe, on a thread of its own, as the socket can only be waited
// on by a blocking receive.
DWORD WINAPI SocketToPipe(LPVOID parameter) {
  Connection& connection = *static_cast<Connection*>(parameter);
  char buffer[kRelayBufferSize];
  OVERLAPPED overlapped = {};
  overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  int32_t got;
  while (overlapped.hEvent != nullptr &&
         (got = lc::Receive(connection.socket, buffer, sizeof buffer)) > 0) {
    DWORD written = 0;
    const BOOL began = WriteFile(connection.pipe, buffer, got, nullptr, &overlapped);
    if (!Finish(connection.pipe, overlapped, began, &written) ||
        written != static_cast<DWORD>(got)) {
      break;
    }
  }
  // What Discord said last reaches the library before its pipe is closed.
  FlushFileBuffers(connection.pipe);
  if (overlapped.hEvent != nullptr) CloseHandle(overlapped.hEvent);
  SetEvent(connection.socketEnded);
  return 0;
}

// The game to Discord: pipe to socket, on the relay's thread, until either side ends.
void PipeToSocket(Connection& connection) {
  char buffer[kRelayBufferSize];
  OVERLAPPED overlapped = {};
  overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (overlapped.hEvent == nullptr) return;
  for (;;) {
    const BOOL began = ReadFile(connection.pipe, buffer, sizeof buffer, nullptr, &overlapped);
    if (!began && GetLastError() != ERROR_IO_PENDING) break;
    const HANDLE waits[2] = {overlapped.hEvent, connection.socketEnded};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
      DWORD unused = 0;
      CancelIo(connection.pipe);
      GetOverlappedResult(connection.pipe, &overlapped, &unused, TRUE);
      break;
    }
    DWORD got = 0;
    if (!GetOverlappedResult(connection.pipe, &overlapped, &got, FALSE) || got == 0) break;
    if (lc::SendAll(connection.socket, buffer, got) < 0) break;
  }
  CloseHandle(overlapped.hEvent);
}

// One pipe client's connection. Without a Discord socket it is closed at once: the library
// then reconnects after its backoff, and that connection looks for the socket again.
void Serve(HANDLE pipe) {
  Connection connection = {pipe, ConnectDiscordSocket(), nullptr};
  if (connection.socket < 0) return;
  connection.socketEnded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE back = connection.socketEnded == nullptr
                    ? nullptr
                    : CreateThread(nullptr, kThreadStack, SocketToPipe, &connection,
                                   STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (back != nullptr) {
    PipeToSocket(connection);
    // Wakes the receive of the other direction if the game's side ended first.
    lc::ShutDown(connection.socket);
    WaitForSingleObject(back, INFINITE);
    CloseHandle(back);
  }
  if (connection.socketEnded != nullptr) CloseHandle(connection.socketEnded);
  lc::Close(connection.socket);
}

// Serves one connection at a time, as the library opens one; the next instance is made as
// soon as a client takes the current one, so the pipe's name never goes away in between.
DWORD WINAPI RelayThread(LPVOID parameter) {
  HANDLE pipe = parameter;
  for (;;) {
    const bool connected = AwaitClient(pipe);
    HANDLE next = CreatePipeInstance(false);
    if (connected) Serve(pipe);
    DisconnectNamedPipe(pipe);
    CloseHandle(pipe);
    if (next == INVALID_HANDLE_VALUE) next = CreatePipeInstance(false);
    if (next == INVALID_HANDLE_VALUE) return 0;
    pipe = next;
  }
}

}  // namespace

bool RunsUnderWine(void* ntdll) {
  return ntdll != nullptr &&
         GetProcAddress(static_cast<HMODULE>(ntdll), "wine_get_version") != nullptr;
}

RelayStart StartLinuxRelay(void* ntdll) {
  if (!RunsUnderWine(ntdll)) return RelayStart::kNotWine;
  for (int number = 0; number < kPipeNumbers; ++number) {
    if (PipeExists(number)) return RelayStart::kPipeExists;
  }
  // Wine hands a client the first-created instance of a name, so ours is made only now that
  // none exists.
  HANDLE pipe = CreatePipeInstance(true);
  if (pipe == INVALID_HANDLE_VALUE) return RelayStart::kPipeRefused;
  HANDLE thread = CreateThread(nullptr, kThreadStack, RelayThread, pipe,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    CloseHandle(pipe);
    return RelayStart::kThreadRefused;
  }
  CloseHandle(thread);
  return RelayStart::kStarted;
}

}  // namespace tarvesk::relay
