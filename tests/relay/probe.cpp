// The relay tests' helper program, run under Wine beside the simulated game.
//   relay-probe.exe detection
//       The Wine check on its own: true for this process's ntdll.dll, false for a module
//       without wine_get_version (kernel32.dll stands in for Windows' ntdll.dll) and for none;
//       given such a module, StartLinuxRelay creates no pipe and starts no thread.
//       Prints one line per check, "ok ..." or "FAIL ..."; exit code 1 on a failure.
//   relay-probe.exe hold-pipe N SECONDS
//       Another bridge: serves \\.\pipe\discord-ipc-N for that long, printing "ready" once the
//       pipe exists and then "client" and the bytes in hex that a client sent.
#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "linux_relay.windows.h"

namespace {

using tarvesk::relay::RelayStart;

int failures = 0;

void Check(bool held, const char* what) {
  printf("%s %s\n", held ? "ok" : "FAIL", what);
  if (!held) ++failures;
}

int ThreadsOfThisProcess() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

bool PipeAbsent(const char* name) {
  return !WaitNamedPipeA(name, 1) && GetLastError() == ERROR_FILE_NOT_FOUND;
}

int Detection() {
  using tarvesk::relay::RunsUnderWine;
  using tarvesk::relay::StartLinuxRelay;
  Check(RunsUnderWine(GetModuleHandleA("ntdll.dll")), "Wine's ntdll.dll is Wine's");
  Check(!RunsUnderWine(GetModuleHandleA("kernel32.dll")),
        "a module without wine_get_version is not Wine");
  Check(!RunsUnderWine(nullptr), "no module is not Wine");

  const int threadsBefore = ThreadsOfThisProcess();
  Check(StartLinuxRelay(GetModuleHandleA("kernel32.dll")) == RelayStart::kNotWine,
        "off without Wine");
  Sleep(100);
  Check(PipeAbsent("\\\\.\\pipe\\discord-ipc-0"), "off without Wine: no pipe");
  Check(ThreadsOfThisProcess() == threadsBefore, "off without Wine: no thread");
  return failures == 0 ? 0 : 1;
}

int HoldPipe(int number, int seconds) {
  char name[64];
  snprintf(name, sizeof name, "\\\\.\\pipe\\discord-ipc-%d", number);
  HANDLE pipe = CreateNamedPipeA(name, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE,
                                 PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) {
    printf("FAIL CreateNamedPipe %lu\n", GetLastError());
    return 1;
  }
  printf("ready\n");
  fflush(stdout);
  OVERLAPPED overlapped = {};
  overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  const DWORD deadline = GetTickCount() + seconds * 1000;
  ConnectNamedPipe(pipe, &overlapped);
  if (WaitForSingleObject(overlapped.hEvent, seconds * 1000) == WAIT_OBJECT_0) {
    printf("client ");
    char buffer[256];
    DWORD got = 0;
    ResetEvent(overlapped.hEvent);
    ReadFile(pipe, buffer, sizeof buffer, nullptr, &overlapped);
    const DWORD now = GetTickCount();
    if (WaitForSingleObject(overlapped.hEvent, deadline > now ? deadline - now : 0) ==
            WAIT_OBJECT_0 &&
        GetOverlappedResult(pipe, &overlapped, &got, FALSE)) {
      for (DWORD i = 0; i < got; ++i) printf("%02x", static_cast<unsigned char>(buffer[i]));
    }
    printf("\n");
    fflush(stdout);
  }
  const DWORD now = GetTickCount();
  if (deadline > now) Sleep(deadline - now);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "detection") == 0) return Detection();
  if (argc == 4 && strcmp(argv[1], "hold-pipe") == 0) {
    return HoldPipe(atoi(argv[2]), atoi(argv[3]));
  }
  fprintf(stderr, "usage: relay-probe.exe detection | hold-pipe N SECONDS\n");
  return 2;
}
