#include "session.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "game_call.h"
#include "game_image.h"
#include "game_routines.h"
#include "hook_watch.h"
#include "main_thread.h"
#include "memory_audit.h"
#include "message_box.h"
#include "sim_log.h"

namespace simgame {
namespace {

namespace lt = tarvesk::logtext;

// How long wait-boot waits for the worker thread's boot presence.
constexpr DWORD kBootTimeoutMilliseconds = 10000;
// ECX when the game calls a routine that takes no object: whatever was left there.
constexpr uint32_t kStaleEcx = 0x7C7C7C7C;

// The host objects the game calls its thiscall routines on.
alignas(16) uint8_t locationObject[0x40];
alignas(16) uint8_t holdObject[0x40];
// The location routine's text, owned by the game.
char locationText[kTextCapacity];

ModuleRange pluginRange = {0, 0};
HMODULE pluginModule = nullptr;
bool pluginLoaded = false;
int unhookable = kHookedRoutines;
int tickNumber = 0;
thread_local int gameCalls = 0;
// frame-limit: the longest a call into a hooked routine may keep the game, 0 for no limit.
int frameLimitMilliseconds = 0;

uint32_t AddressOf(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

// Runs on the thread that faulted, which is why OnMainThread can tell the two cases apart.
// ExitProcess does not come back, so the return only satisfies the signature, and the log of a
// crashed session has no "end" line.
LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD* record = exception->ExceptionRecord;
  Fail("exception 0x%08X at 0x%08X on the %s thread", static_cast<unsigned>(record->ExceptionCode),
       AddressOf(record->ExceptionAddress), OnMainThread() ? "main" : "other");
  ExitProcess(3);
  return EXCEPTION_EXECUTE_HANDLER;
}

bool InPlugin(uintptr_t address) {
  return address >= pluginRange.begin && address < pluginRange.end;
}

// Where the first instruction at address jumps to (jmp rel32, jmp rel8, jmp [abs32]), or 0.
uintptr_t JumpTarget(uint32_t address) {
  const auto* code = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
  int32_t relative = 0;
  // The displacement counts from the end of the five-byte instruction. Unsigned wrap-around
  // handles backward jumps: at 0x401000 a displacement of -0x10 gives 0x400FF5.
  if (code[0] == 0xE9) {
    memcpy(&relative, code + 1, sizeof relative);
    return address + 5 + static_cast<uint32_t>(relative);
  }
  // The one-byte displacement must be sign-extended before the addition: 0xFE is -2, which leads
  // back to address itself.
  if (code[0] == 0xEB) return address + 2 + static_cast<uint32_t>(static_cast<int8_t>(code[1]));
  // The operand is the address of a slot that holds the target, so this form takes one more read
  // than the relative ones.
  if (code[0] == 0xFF && code[1] == 0x25) {
    uint32_t slot = 0;
    memcpy(&slot, code + 2, sizeof slot);
    return *reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(slot));
  }
  return 0;
}

// object matters only when thiscall is set; other calls get kStaleEcx in its place. There is room
// for a single argument word, so argumentCount is 0 or 1.
struct HookedCall {
  HookedRoutine routine;
  bool thiscall;
  uint32_t object;
  uint32_t argument;
  int argumentCount;
};

// The game calls a hooked routine at its address and checks what came back: its own
// routine ran once, on its object with its argument, by way of the plug-in once the plug-in
// is loaded, and the value the game receives is exactly what its routine returned.
void CallHooked(const HookedCall& call, const char* label) {
  ResetRecords();
  const uint32_t address = HookedRoutineAddress(call.routine);
  LARGE_INTEGER frequency, before, after;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&before);
  const GameCallOutcome outcome =
      CallAsGame(address, call.thiscall ? call.object : kStaleEcx, &call.argument,
                 call.argumentCount, (gameCalls++ % 4) * 4);
  QueryPerformanceCounter(&after);
  const long long took = (after.QuadPart - before.QuadPart) * 1000 / frequency.QuadPart;
  if (frameLimitMilliseconds > 0 && took > frameLimitMilliseconds) {
    Fail("%s: the call of 0x%06X kept the game for %lld ms, more than a frame (%d ms)", label,
         address, took, frameLimitMilliseconds);
  }
  const HookedRoutineRecord& record = RecordOf(call.routine);
  if (record.calls != 1) {
    Fail("%s: the game's routine 0x%06X ran %d times, not once", label, address, record.calls);
  } else {
    if (call.thiscall && record.object != call.object) {
      Fail("%s: 0x%06X ran on object 0x%08X, the game called it on 0x%08X", label, address,
           record.object, call.object);
    }
    if (call.argumentCount > 0 && record.argument != call.argument) {
      Fail("%s: 0x%06X received argument 0x%08X, the game passed 0x%08X", label, address,
           record.argument, call.argument);
    }
    if (outcome.eax != record.result) {
      Fail("%s: the game got 0x%08X back, its routine 0x%06X returned 0x%08X", label, outcome.eax,
           address, record.result);
    }
    // The routine now starts with a jump into the plug-in, or the plug-in called it (a
    // handler may also end in a jump to the trampoline, leaving the game's return address).
    const bool throughPlugin = InPlugin(JumpTarget(address)) || InPlugin(record.returnAddress);
    const bool hooked = pluginLoaded && call.routine != unhookable;
    if (throughPlugin != hooked) {
      Fail("%s: the call of 0x%06X %s the plug-in", label, address,
           throughPlugin ? "went through" : "did not go through");
    }
  }
  const int32_t pops = call.thiscall ? 4 * call.argumentCount : 0;
  if (outcome.bytesPopped != pops) {
    Fail("%s: %d bytes of arguments were popped on return from 0x%06X, the routine pops %d", label,
         outcome.bytesPopped, address, pops);
  }
  if (outcome.clobbered != nullptr) {
    Fail("%s: %s was not preserved across the call of 0x%06X", label, outcome.clobbered, address);
  }
  CheckFloatingPointState(label);
}

void LogWord(const char* word) {
  lt::Line line;
  lt::Begin(line);
  lt::Put(line, word);
  WriteLine(line);
}

// The worker thread's boot presence has arrived once the log holds an update from a thread
// other than main with a start time set.
bool BootPresenceLogged() {
  // Write sharing is needed because the log may still be open for writing. Each poll reads the
  // file again from the start.
  HANDLE file = CreateFileA(LogPath(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  static char text[1 << 16];
  char carry[8192];
  size_t carried = 0;
  bool found = false;
  DWORD count = 0;
  while (!found && ReadFile(file, text, sizeof text, &count, nullptr) && count > 0) {
    for (DWORD index = 0; index < count && !found; ++index) {
      const char c = text[index];
      if (c != '\n') {
        // carry outlives a single read, so a line split between two blocks is joined again.
        // Characters past the first 8191 of a line are dropped. A last line without its newline is
        // not judged until a later poll finds it complete.
        if (carried + 1 < sizeof carry) carry[carried++] = c;
        continue;
      }
      carry[carried] = '\0';
      carried = 0;
      // The space after "main" is part of the match, so a thread name that merely begins with
      // those letters still counts as another thread.
      if (strncmp(carry, "update thread=", 14) != 0 ||
          strncmp(carry, "update thread=main ", 19) == 0) {
        continue;
      }
      const char* start = strstr(carry, " startTimestamp=");
      found = start != nullptr && strncmp(start, " startTimestamp=0 ", 18) != 0;
    }
  }
  CloseHandle(file);
  return found;
}

// The log is checked before the clock, so a presence that is already there returns at once. The
// unsigned difference stays right when GetTickCount wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
bool WaitForBoot() {
  const DWORD begin = GetTickCount();
  while (!BootPresenceLogged()) {
    if (GetTickCount() - begin > kBootTimeoutMilliseconds) {
      Fail("wait-boot: no presence with a start time came from the worker thread within %lu ms",
           kBootTimeoutMilliseconds);
      return false;
    }
    Sleep(5);
  }
  return true;
}

// The float travels as its bit pattern in the argument word: 1.0 is passed as 0x3F800000.
// Numbering runs on across steps, so a tick after "ticks 3" is labelled "tick 4".
void RunTick(float value) {
  ++tickNumber;
  char label[32];
  snprintf(label, sizeof label, "tick %d", tickNumber);
  LogWord(label);
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  CallHooked({kTick, false, 0, bits, 1}, label);
}

void RunLocation(const Step& step) {
  // Clearing the buffer first supplies the terminating NUL and removes a longer earlier text.
  // step.text must be shorter than kTextCapacity.
  memset(locationText, 0, sizeof locationText);
  memcpy(locationText, step.text.data(), step.text.size());
  lt::Line line;
  lt::Begin(line);
  lt::Put(line, "location ");
  char word[16];
  switch (step.answer) {
    case LocationForm::kRaw:
      SetLocationAnswer(reinterpret_cast<const char*>(static_cast<uintptr_t>(step.integer)));
      snprintf(word, sizeof word, "0x%08X", static_cast<uint32_t>(step.integer));
      lt::Put(line, word);
      break;
    case LocationForm::kUnmapped:
      SetLocationAnswer(UnmappedLocation());
      lt::Put(line, "unmapped");
      break;
    case LocationForm::kUnterminated:
      SetLocationAnswer(UnterminatedLocation(step.text.data(), step.text.size()));
      lt::Put(line, "unterminated ");
      // The log quotes the terminated copy in locationText, while the routine answers with the
      // unterminated one.
      lt::PutQuoted(line, locationText);
      break;
    default:
      // Text and null answers both arrive here, and isNull tells them apart.
      SetLocationAnswer(step.isNull ? nullptr : locationText);
      lt::PutQuoted(line, step.isNull ? nullptr : locationText);
      break;
  }
  WriteLine(line);
  CallHooked({kLocationName, true, AddressOf(locationObject), 0, 0}, "location");
}

// Both kinds use the same holdObject. The argument is cut to 32 bits for the call, so -1 is passed
// as 0xFFFFFFFF.
void RunHold(const Step& step) {
  const bool set = step.kind == StepKind::kHoldSet;
  const char* label = set ? "holdset" : "holdclear";
  lt::Line line;
  lt::Begin(line);
  lt::Put(line, label);
  lt::PutChar(line, ' ');
  lt::PutInt(line, step.integer);
  WriteLine(line);
  CallHooked({set ? kHoldSet : kHoldClear, true, AddressOf(holdObject),
              static_cast<uint32_t>(step.integer), 1},
             label);
}

// thread-locations: another thread of the game calls the location routine, in a floating-point
// state of its own, over and over until join-thread, the two texts in turn, the second last.
struct LocationThread {
  HANDLE handle = nullptr;
  volatile LONG stop = 0;
  FloatingPointState floatingPoint = {};
  char texts[2][kTextCapacity] = {};
};
LocationThread locationThread;
alignas(16) uint8_t otherLocationObject[0x40];

// CallAsGame keeps its registers in globals, one call at a time: this thread calls from
// compiled code instead, and checks what does not depend on the registers.
void CallLocationFromThread(const char* text) {
  const char* label = "location on another thread";
  ResetRecords();
  SetLocationAnswer(text);
  const auto routine = reinterpret_cast<const char*(__attribute__((thiscall))*)(void*)>(
      static_cast<uintptr_t>(HookedRoutineAddress(kLocationName)));
  const char* answer = routine(otherLocationObject);
  const HookedRoutineRecord& record = RecordOf(kLocationName);
  if (record.calls != 1) {
    Fail("%s: the game's routine ran %d times, not once", label, record.calls);
  } else if (record.object != AddressOf(otherLocationObject) ||
             AddressOf(answer) != record.result) {
    Fail("%s: the routine ran on 0x%08X and returned 0x%08X, the game got 0x%08X", label,
         record.object, record.result, AddressOf(answer));
  }
  CheckFloatingPointState(label);
}

DWORD WINAPI LocationThreadMain(LPVOID) {
  SetFloatingPointState(locationThread.floatingPoint);
  for (int turn = 0; InterlockedCompareExchange(&locationThread.stop, 0, 0) == 0; turn ^= 1) {
    CallLocationFromThread(locationThread.texts[turn]);
  }
  CallLocationFromThread(locationThread.texts[1]);
  return 0;
}

void RunThreadLocations(const Step& step) {
  lt::Line line;
  lt::Begin(line);
  lt::Put(line, "thread-locations ");
  lt::PutHex(line, static_cast<uint32_t>(step.integer));
  lt::PutChar(line, ' ');
  lt::PutHex(line, static_cast<uint32_t>(step.mxcsr));
  lt::PutChar(line, ' ');
  lt::PutQuoted(line, step.text.c_str());
  lt::PutChar(line, ' ');
  lt::PutQuoted(line, step.secondText.c_str());
  WriteLine(line);
  if (locationThread.handle != nullptr) {
    Fail("thread-locations: the thread of an earlier thread-locations was not joined");
    return;
  }
  locationThread.stop = 0;
  locationThread.floatingPoint = {static_cast<uint16_t>(step.integer),
                                  static_cast<uint32_t>(step.mxcsr)};
  memset(locationThread.texts, 0, sizeof locationThread.texts);
  memcpy(locationThread.texts[0], step.text.data(), step.text.size());
  memcpy(locationThread.texts[1], step.secondText.data(), step.secondText.size());
  locationThread.handle = CreateThread(nullptr, 0, LocationThreadMain, nullptr, 0, nullptr);
  if (locationThread.handle == nullptr) {
    Fail("thread-locations: CreateThread failed (%lu)", GetLastError());
  }
}

void StopLocationThread() {
  if (locationThread.handle == nullptr) return;
  InterlockedExchange(&locationThread.stop, 1);
  WaitForSingleObject(locationThread.handle, INFINITE);
  CloseHandle(locationThread.handle);
  locationThread.handle = nullptr;
}

void RunJoinThread() {
  LogWord("join-thread");
  StopLocationThread();
}

// The game (another mod, a loader) unloads the plug-in while its hooks are in.
void RunFreePlugin() {
  LogWord("free-plugin");
  if (pluginModule != nullptr) FreeLibrary(pluginModule);
}

void RunFrameLimit(const Step& step) {
  char text[32];
  snprintf(text, sizeof text, "frame-limit %d", static_cast<int>(step.integer));
  LogWord(text);
  frameLimitMilliseconds = static_cast<int>(step.integer);
}

DWORD WINAPI ShortThread(LPVOID) { return 0; }

// The plug-in gets a thread-attach and a thread-detach notification.
void RunSpawnThread() {
  LogWord("spawn-thread");
  HANDLE thread = CreateThread(nullptr, 0, ShortThread, nullptr, 0, nullptr);
  if (thread == nullptr) {
    Fail("spawn-thread: CreateThread failed (%lu)", GetLastError());
    return;
  }
  // Waiting makes sure the thread has ended, detach notification included, before the next step
  // runs.
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

// The game changes its own floating-point state, as it may between frames.
void RunFloatingPoint(const Step& step) {
  char text[40];
  snprintf(text, sizeof text, "fpu 0x%04X 0x%04X", static_cast<unsigned>(step.integer),
           static_cast<unsigned>(step.mxcsr));
  LogWord(text);
  SetFloatingPointState({static_cast<uint16_t>(step.integer), static_cast<uint32_t>(step.mxcsr)});
}

// Loads a plug-in from a path relative to the game's folder as an ASI loader does, watching
// which routines it hooks: "load ok" or "load failed error=N" (the label for "load"), then the
// hooks line. The module, or null when it did not load; null with a FAIL line when the game
// cannot go on.
HMODULE LoadPlugin(const char* relativePath, const char* label) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  char* folderEnd = length > 0 && length < sizeof path ? strrchr(path, '\\') : nullptr;
  if (folderEnd == nullptr ||
      snprintf(folderEnd + 1, sizeof path - (folderEnd + 1 - path), "%s", relativePath) >=
          static_cast<int>(sizeof path - (folderEnd + 1 - path))) {
    Fail("%s: the plug-in's path does not fit", label);
    return nullptr;
  }

  if (!ArmHookWatch()) {
    Fail("%s: the hook watch cannot be set up", label);
    return nullptr;
  }
  NoteWritableCode();
  HMODULE plugin = LoadLibraryA(path);
  const DWORD error = plugin == nullptr ? GetLastError() : 0;
  DisarmHookWatch();

  lt::Line line;
  lt::Begin(line);
  lt::Put(line, label);
  if (plugin != nullptr) {
    lt::Put(line, " ok");
  } else {
    lt::Put(line, " failed");
    lt::PutField(line, "error", static_cast<int64_t>(error));
  }
  WriteLine(line);
  ReportHookInstallation();
  CheckNoNewWritableCode(RangeOfModule(plugin));
  char after[64];
  snprintf(after, sizeof after, "%s of the plug-in", label);
  CheckFloatingPointState(strcmp(label, "load") == 0 ? "loading the plug-in" : after);
  return plugin;
}

// False when the session cannot go on.
bool RunStep(const Step& step) {
  switch (step.kind) {
    case StepKind::kSet:
    case StepKind::kUnset:
      ApplyAssignment(step, Game());
      UpdateGlobals();
      return true;
    case StepKind::kTick:
      for (int64_t count = 0; count < step.integer; ++count) RunTick(step.real);
      return true;
    case StepKind::kLocation:
      RunLocation(step);
      return true;
    case StepKind::kHoldSet:
    case StepKind::kHoldClear:
      RunHold(step);
      return true;
    case StepKind::kWaitBoot:
      return WaitForBoot();
    case StepKind::kSleep:
      Sleep(static_cast<DWORD>(step.integer));
      return true;
    case StepKind::kSpawnThread:
      RunSpawnThread();
      return true;
    case StepKind::kFloatingPoint:
      RunFloatingPoint(step);
      return true;
    case StepKind::kThreadLocations:
      RunThreadLocations(step);
      return true;
    case StepKind::kJoinThread:
      RunJoinThread();
      return true;
    case StepKind::kFreePlugin:
      RunFreePlugin();
      return true;
    case StepKind::kLoadCopy:
      LoadPlugin(step.text.c_str(), "load-copy");
      return true;
    case StepKind::kFrameLimit:
      RunFrameLimit(step);
      return true;
  }
  return true;
}

}  // namespace

int RunSession(const Scenario& scenario, const SessionOptions& options) {
  if (!OpenGameRange()) return 3;
  unhookable = options.unhookable;
  if (!PlaceGameRoutines(unhookable)) return 3;
  SetEntryPointField(options.entryPoint);
  if (!InterceptMessageBox()) return 3;
  SetUnhandledExceptionFilter(OnCrash);
  PublishMainThread();

  SetFloatingPointState(options.floatingPoint);
  pluginModule = LoadPlugin(options.pluginPath, "load");
  if (pluginModule == nullptr && FailureCount() > 0) return 3;
  pluginLoaded = pluginModule != nullptr;
  pluginRange = RangeOfModule(pluginModule);
  for (const Step& step : scenario.steps) {
    if (!RunStep(step)) break;
  }
  StopLocationThread();
  LogWord("end");
  return FailureCount() == 0 ? 0 : 1;
}

}  // namespace simgame
