// A stand-in for discord-rpc.dll that talks to no Discord client: it appends one line per call
// to the file named by TARVESK_DISCORD_LOG, with every field of what it was given, so a test
// can compare the whole sequence of presences a game session sends. Each line is written by
// one WriteFile under the log's process-wide lock (log_append.h), so it lands whole and at
// once, also when the simulated game writes its own lines into the same file between calls.
//
// Built once as it should behave, and once for each way the builds that players meet
// misbehave (TARVESK_RECORDER_MISBEHAVIOUR, one of Misbehaviour below): the tests show that
// the plug-in copes with each.
#include <windows.h>

#include "discord_rpc.h"
#include "log_append.h"
#include "log_text.h"

namespace {

enum class Misbehaviour {
  kNone,
  // A fork's record, as builds that other mods ship have it: four button texts (label and
  // address, twice) after partyId, so every later field lies further on and the record is 88
  // bytes. Every text is read, as the fork reads it to send it.
  kButtonsLayout,
  // Discord_Initialize takes 10 s (a build that waits for its connection).
  kSlowStart,
  // Discord_Initialize never returns.
  kStuckStart,
  // Discord_UpdatePresence leaves the calling thread's x87 unit at the C runtime's default
  // control word (64-bit precision, exceptions masked) and every SSE exception unmasked.
  kChangesFloatingPoint,
};

#ifndef TARVESK_RECORDER_MISBEHAVIOUR
#define TARVESK_RECORDER_MISBEHAVIOUR kNone
#endif
constexpr Misbehaviour kMisbehaviour = Misbehaviour::TARVESK_RECORDER_MISBEHAVIOUR;

constexpr DWORD kSlowStartMilliseconds = 10000;

struct ButtonsPresence {
  const char* state;
  const char* details;
  int64_t startTimestamp;
  int64_t endTimestamp;
  const char* largeImageKey;
  const char* largeImageText;
  const char* smallImageKey;
  const char* smallImageText;
  const char* partyId;
  const char* button1Label;
  const char* button1Url;
  const char* button2Label;
  const char* button2Url;
  int partySize;
  int partyMax;
  const char* matchSecret;
  const char* joinSecret;
  const char* spectateSecret;
  int8_t instance;
};
static_assert(sizeof(ButtonsPresence) == 88, "the fork's record");

using tarvesk::logtext::Line;
namespace lt = tarvesk::logtext;

SRWLOCK logLock = SRWLOCK_INIT;
HANDLE logFile = INVALID_HANDLE_VALUE;
bool logOpened = false;

// Threads are named, not numbered by the system, so logs of different runs compare equal:
// the game's main thread (the simulated game publishes its id) is "main", the others are
// "worker", "worker2", ... in the order they first call.
DWORD otherThreads[16];
int otherThreadCount = 0;

void OpenLogLocked() {
  if (logOpened) return;
  logOpened = true;
  char path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA("TARVESK_DISCORD_LOG", path, sizeof path);
  if (length == 0 || length >= sizeof path) return;
  logFile = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void PutThreadLocked(Line& line) {
  const DWORD self = GetCurrentThreadId();
  char text[16];
  const DWORD length = GetEnvironmentVariableA("TARVESK_MAIN_THREAD", text, sizeof text);
  DWORD mainThread = 0;
  if (length > 0 && length < sizeof text) {
    for (const char* c = text; *c >= '0' && *c <= '9'; ++c)
      mainThread = mainThread * 10 + (*c - '0');
  }
  lt::Put(line, " thread=");
  if (self == mainThread) {
    lt::Put(line, "main");
    return;
  }
  int index = 0;
  while (index < otherThreadCount && otherThreads[index] != self) ++index;
  if (index == otherThreadCount && otherThreadCount < 16) otherThreads[otherThreadCount++] = self;
  lt::Put(line, "worker");
  if (index > 0) lt::PutInt(line, index + 1);
}

void WriteLocked(Line& line) {
  lt::End(line);
  lt::AppendWhole(logFile, line.text, static_cast<DWORD>(line.length));
}

void PutHandler(Line& line, const char* name, const void* handler, bool first) {
  if (!first) lt::PutChar(line, ',');
  lt::Put(line, name);
  lt::Put(line, handler != nullptr ? "=set" : "=null");
}

// The fields in the library's order.
template <typename Presence>
void PutCommonHead(Line& line, const Presence* presence) {
  lt::PutField(line, "state", presence->state);
  lt::PutField(line, "details", presence->details);
  lt::PutField(line, "startTimestamp", presence->startTimestamp);
  lt::PutField(line, "endTimestamp", presence->endTimestamp);
  lt::PutField(line, "largeImageKey", presence->largeImageKey);
  lt::PutField(line, "largeImageText", presence->largeImageText);
  lt::PutField(line, "smallImageKey", presence->smallImageKey);
  lt::PutField(line, "smallImageText", presence->smallImageText);
  lt::PutField(line, "partyId", presence->partyId);
}

template <typename Presence>
void PutCommonTail(Line& line, const Presence* presence) {
  lt::PutField(line, "partySize", presence->partySize);
  lt::PutField(line, "partyMax", presence->partyMax);
  lt::PutField(line, "matchSecret", presence->matchSecret);
  lt::PutField(line, "joinSecret", presence->joinSecret);
  lt::PutField(line, "spectateSecret", presence->spectateSecret);
  lt::PutField(line, "instance", presence->instance);
}

void PutPresence(Line& line, const DiscordRichPresence* presence) {
  PutCommonHead(line, presence);
  PutCommonTail(line, presence);
}

void PutButtonsPresence(Line& line, const ButtonsPresence* presence) {
  PutCommonHead(line, presence);
  lt::PutField(line, "button1Label", presence->button1Label);
  lt::PutField(line, "button1Url", presence->button1Url);
  lt::PutField(line, "button2Label", presence->button2Label);
  lt::PutField(line, "button2Url", presence->button2Url);
  PutCommonTail(line, presence);
}

}  // namespace

#ifdef TARVESK_RECORDER_FORWARD
// The relay tests' stand-in (tests/relay) also speaks Discord's protocol on the pipe.
void ForwardInitialize(const char* applicationId);
void ForwardPresence(const DiscordRichPresence* presence);
#endif

extern "C" void DISCORD_CALL Discord_Initialize(const char* applicationId,
                                                DiscordEventHandlers* handlers, int autoRegister,
                                                const char* optionalSteamId) {
  AcquireSRWLockExclusive(&logLock);
  OpenLogLocked();
  Line line;
  lt::Begin(line);
  lt::Put(line, "init");
  PutThreadLocked(line);
  lt::PutField(line, "applicationId", applicationId);
  lt::Put(line, " handlers=");
  if (handlers == nullptr) {
    lt::Put(line, "null");
  } else {
    lt::PutChar(line, '{');
    PutHandler(line, "ready", reinterpret_cast<const void*>(handlers->ready), true);
    PutHandler(line, "disconnected", reinterpret_cast<const void*>(handlers->disconnected), false);
    PutHandler(line, "errored", reinterpret_cast<const void*>(handlers->errored), false);
    PutHandler(line, "joinGame", reinterpret_cast<const void*>(handlers->joinGame), false);
    PutHandler(line, "spectateGame", reinterpret_cast<const void*>(handlers->spectateGame), false);
    PutHandler(line, "joinRequest", reinterpret_cast<const void*>(handlers->joinRequest), false);
    lt::PutChar(line, '}');
  }
  lt::PutField(line, "autoRegister", autoRegister);
  lt::PutField(line, "optionalSteamId", optionalSteamId);
  WriteLocked(line);
  ReleaseSRWLockExclusive(&logLock);
#ifdef TARVESK_RECORDER_FORWARD
  ForwardInitialize(applicationId);
#endif
  if constexpr (kMisbehaviour == Misbehaviour::kSlowStart) Sleep(kSlowStartMilliseconds);
  if constexpr (kMisbehaviour == Misbehaviour::kStuckStart) Sleep(INFINITE);
}

extern "C" void DISCORD_CALL Discord_UpdatePresence(const DiscordRichPresence* presence) {
  AcquireSRWLockExclusive(&logLock);
  OpenLogLocked();
  Line line;
  lt::Begin(line);
  lt::Put(line, "update");
  PutThreadLocked(line);
  if (presence == nullptr) {
    lt::Put(line, " presence=null");
  } else if constexpr (kMisbehaviour == Misbehaviour::kButtonsLayout) {
    PutButtonsPresence(line, reinterpret_cast<const ButtonsPresence*>(presence));
  } else {
    PutPresence(line, presence);
  }
  WriteLocked(line);
  ReleaseSRWLockExclusive(&logLock);
#ifdef TARVESK_RECORDER_FORWARD
  ForwardPresence(presence);
#endif
  if constexpr (kMisbehaviour == Misbehaviour::kChangesFloatingPoint) {
    const uint16_t control = 0x037F;
    const uint32_t mxcsr = 0x0000;
    asm volatile("fldcw %0\n\tldmxcsr %1" : : "m"(control), "m"(mxcsr));
  }
}
