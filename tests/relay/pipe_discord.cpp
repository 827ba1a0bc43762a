// The relay tests' discord-rpc.dll: it records every call as the recorder does and, like the
// real library, talks to Discord on \\?\pipe\discord-ipc-0 ... -9 from a thread of its own: the
// handshake, then the READY dispatch, then one SET_ACTIVITY frame with a nonce for the newest
// presence, whose reply must echo that nonce. A connection that fails is opened again after a
// short pause (the real library's backoff is seconds). Every frame it sends and receives is
// written in hex to the file named by TARVESK_PIPE_LOG, so a test can compare them byte for
// byte with what the Linux Discord stand-in got and sent. Test tool only.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "discord_rpc.h"
#include "log_append.h"

namespace {

constexpr DWORD kReconnectPause = 250;
constexpr uint32_t kMaxFrame = 16 * 1024;

SRWLOCK presenceLock = SRWLOCK_INIT;
HANDLE presenceQueued = nullptr;
char clientId[64];
char newest[4096];         // the newest presence's activity object, "" for none yet
uint32_t queuedCount = 0;  // presences given so far
uint32_t sentCount = 0;    // of those, the ones whose newest has been sent
uint32_t nonce = 0;

HANDLE pipeLog = INVALID_HANDLE_VALUE;

void Log(const char* what, uint32_t opcode, const char* bytes, uint32_t size) {
  static char line[2 * (8 + kMaxFrame) + 64];
  int length = snprintf(line, sizeof line, "%s %u ", what, static_cast<unsigned>(opcode));
  for (uint32_t i = 0; i < size && length + 3 < static_cast<int>(sizeof line); ++i) {
    length += snprintf(line + length, 3, "%02x", static_cast<unsigned char>(bytes[i]));
  }
  line[length++] = '\n';
  tarvesk::logtext::AppendWhole(pipeLog, line, static_cast<DWORD>(length));
}

void LogWord(const char* what) { Log(what, 0, nullptr, 0); }

bool WriteAll(HANDLE pipe, const char* bytes, DWORD size) {
  DWORD written = 0;
  return WriteFile(pipe, bytes, size, &written, nullptr) && written == size;
}

bool ReadAll(HANDLE pipe, char* bytes, DWORD size) {
  while (size > 0) {
    DWORD got = 0;
    if (!ReadFile(pipe, bytes, size, &got, nullptr) || got == 0) return false;
    bytes += got;
    size -= got;
  }
  return true;
}

// A frame: little-endian opcode and length, then the JSON.
bool SendFrame(HANDLE pipe, uint32_t opcode, const char* json) {
  static char frame[8 + kMaxFrame];
  const uint32_t length = static_cast<uint32_t>(strlen(json));
  memcpy(frame, &opcode, 4);
  memcpy(frame + 4, &length, 4);
  memcpy(frame + 8, json, length);
  Log("sent", opcode, frame, 8 + length);
  return WriteAll(pipe, frame, 8 + length);
}

bool ReceiveFrame(HANDLE pipe, uint32_t* opcode, char* json) {
  static char frame[8 + kMaxFrame];
  uint32_t length = 0;
  if (!ReadAll(pipe, frame, 8)) return false;
  memcpy(opcode, frame, 4);
  memcpy(&length, frame + 4, 4);
  if (length >= kMaxFrame || !ReadAll(pipe, frame + 8, length)) return false;
  Log("received", *opcode, frame, 8 + length);
  memcpy(json, frame + 8, length);
  json[length] = '\0';
  return true;
}

HANDLE OpenDiscordPipe() {
  wchar_t name[] = L"\\\\?\\pipe\\discord-ipc-0";
  for (wchar_t number = L'0'; number <= L'9'; ++number) {
    name[wcslen(name) - 1] = number;
    HANDLE pipe =
        CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) return pipe;
  }
  return nullptr;
}

// One connection: handshake, READY, then the presences as they come. False when it broke.
bool Talk(HANDLE pipe) {
  static char json[kMaxFrame];
  static char message[kMaxFrame];
  snprintf(message, sizeof message, "{\"v\":1,\"client_id\":\"%s\"}", clientId);
  uint32_t opcode = 0;
  if (!SendFrame(pipe, 0, message) || !ReceiveFrame(pipe, &opcode, json)) return false;
  if (opcode != 1 || strstr(json, "\"evt\":\"READY\"") == nullptr) return false;
  LogWord("ready");
  for (;;) {
    WaitForSingleObject(presenceQueued, 50);
    AcquireSRWLockExclusive(&presenceLock);
    const bool send = queuedCount != sentCount;
    const uint32_t sending = queuedCount;
    if (send) {
      snprintf(message, sizeof message,
               "{\"cmd\":\"SET_ACTIVITY\",\"args\":{\"pid\":%lu,\"activity\":%s},"
               "\"nonce\":\"%u\"}",
               GetCurrentProcessId(), newest, static_cast<unsigned>(++nonce));
    }
    const uint32_t sentNonce = nonce;
    ReleaseSRWLockExclusive(&presenceLock);
    if (!send) {
      // Idle: a closed pipe shows here, and what Discord says unasked (CLOSE ends it).
      DWORD available = 0;
      if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
      if (available > 0 && (!ReceiveFrame(pipe, &opcode, json) || opcode == 2)) return false;
      continue;
    }
    if (!SendFrame(pipe, 1, message) || !ReceiveFrame(pipe, &opcode, json)) return false;
    char expected[32];
    snprintf(expected, sizeof expected, "\"nonce\":\"%u\"", static_cast<unsigned>(sentNonce));
    LogWord(strstr(json, expected) != nullptr ? "reply-echoes-nonce" : "reply-lost-nonce");
    AcquireSRWLockExclusive(&presenceLock);
    sentCount = sending;
    ReleaseSRWLockExclusive(&presenceLock);
  }
}

DWORD WINAPI Connection(LPVOID) {
  for (;;) {
    HANDLE pipe = OpenDiscordPipe();
    if (pipe != nullptr) {
      LogWord("connected");
      Talk(pipe);
      CloseHandle(pipe);
      LogWord("disconnected");
    }
    Sleep(kReconnectPause);
  }
}

// JSON text: quotes, backslashes and control bytes escaped; other bytes as they are.
void PutJsonText(char*& out, const char* end, const char* name, const char* text, bool& first) {
  if (text == nullptr || text[0] == '\0') return;
  out += snprintf(out, end - out, "%s\"%s\":\"", first ? "" : ",", name);
  first = false;
  for (const char* c = text; *c != '\0' && out + 8 < end; ++c) {
    const unsigned char byte = static_cast<unsigned char>(*c);
    if (byte == '"' || byte == '\\') {
      *out++ = '\\';
      *out++ = static_cast<char>(byte);
    } else if (byte < 0x20) {
      out += snprintf(out, end - out, "\\u%04x", byte);
    } else {
      *out++ = static_cast<char>(byte);
    }
  }
  if (out + 1 < end) *out++ = '"';
  *out = '\0';
}

}  // namespace

// Called by the recorder after it has logged the call.
void ForwardInitialize(const char* applicationId) {
  char path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA("TARVESK_PIPE_LOG", path, sizeof path);
  if (length > 0 && length < sizeof path) {
    pipeLog = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  // The real library's first look for the pipe comes right after this; a pipe made later costs
  // seconds of its reconnect backoff.
  LogWord(WaitNamedPipeA("\\\\.\\pipe\\discord-ipc-0", 1) ? "pipe-at-initialize"
                                                          : "no-pipe-at-initialize");
  lstrcpynA(clientId, applicationId != nullptr ? applicationId : "", sizeof clientId);
  presenceQueued = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  CreateThread(nullptr, 0, Connection, nullptr, 0, nullptr);
}

void ForwardPresence(const DiscordRichPresence* presence) {
  if (presence == nullptr) return;
  AcquireSRWLockExclusive(&presenceLock);
  char* out = newest;
  const char* end = newest + sizeof newest;
  bool first = true;
  *out++ = '{';
  PutJsonText(out, end, "state", presence->state, first);
  PutJsonText(out, end, "details", presence->details, first);
  if (presence->startTimestamp != 0) {
    out += snprintf(out, end - out, "%s\"timestamps\":{\"start\":%lld}", first ? "" : ",",
                    static_cast<long long>(presence->startTimestamp));
    first = false;
  }
  out += snprintf(out, end - out, "%s\"assets\":{", first ? "" : ",");
  bool firstAsset = true;
  PutJsonText(out, end, "large_image", presence->largeImageKey, firstAsset);
  PutJsonText(out, end, "large_text", presence->largeImageText, firstAsset);
  PutJsonText(out, end, "small_image", presence->smallImageKey, firstAsset);
  PutJsonText(out, end, "small_text", presence->smallImageText, firstAsset);
  snprintf(out, end - out, "},\"instance\":false}");
  ++queuedCount;
  ReleaseSRWLockExclusive(&presenceLock);
  if (presenceQueued != nullptr) SetEvent(presenceQueued);
}
