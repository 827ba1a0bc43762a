// Instructions per tick of a plug-in inside the simulated game, counted one by one: the game's
// call of its per-tick routine runs with the trap flag set, and a vectored exception handler
// sees every instruction as EXCEPTION_SINGLE_STEP. An instruction counts when it lies in the
// plug-in's image or in system DLL code the plug-in called (the C runtime, kernel32, ntdll);
// the simulated game's own code (its routines at the game's addresses, the C++ behind them
// and the system DLL code they call)
// and the stand-in discord-rpc.dll are left out, and code outside every image (the hooking
// kit's trampolines, which hold the game's own first instructions) is shown apart. A call into
// discord-rpc.dll runs at full speed: its return address is pointed at a thunk that sets the
// trap flag again. One line per path, input set and mode on stdout:
//   PATH <tab> SET <tab> MODE <tab> COUNTED <tab> PLUGIN <tab> SYSTEM <tab> TRAMPOLINE
//        <tab> GAME-CALLS <tab> CALL-SIGNATURE <tab> UPDATES <tab> UNSTEPPED
// COUNTED (= PLUGIN + SYSTEM) is the largest of the measured ticks; GAME-CALLS and the
// signature (a hash of where each call into the game entered it) tell which routines the tick
// called, so that two builds can be held to the same calls; the signature ends in "*" when
// measured ticks two apart (the same inputs) did not call the same. UNSTEPPED counts the calls into
// memory the meter could not place (no region VirtualQuery knows), which ran uncounted: none, when
// the count is whole.
//   tick_steps.exe PLUGIN.asi [TICKS]
// With --list, prints the PATH <tab> SET <tab> MODE of every line a run would print, loading
// nothing, so that a missing line can be told from a path that was never measured:
//   tick_steps.exe --list
// With --load, only loads the plug-in and prints what that cost: the time LoadLibraryA took
// and the heap bytes still held once its start-up thread is done (every heap of the process,
// busy blocks, after minus before):
//   tick_steps.exe --load PLUGIN.asi
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "game_image.h"
#include "game_routines.h"
#include "game_state.h"
#include "sim_log.h"
#include "tick_inputs.h"

extern "C" {
// Calls the tick routine with the trap flag set; the instruction after the call clears it.
void StepTick(uint32_t routine);
extern const char StepTickReturn[];
// Where a skipped call returns to: sets the trap flag and jumps to the saved return address.
void ResumeStepping();
uint32_t resumeAddress;
}

// cdecl, the float 1/60 as its bits; the trap fires first after "call", at the routine.
asm(".text\n"
    ".globl _StepTick\n"
    "_StepTick:\n"
    "  movl 4(%esp), %eax\n"
    "  pushl $0x3C888889\n"
    "  pushfl\n"
    "  orl $0x100, (%esp)\n"
    "  popfl\n"
    "  call *%eax\n"
    ".globl _StepTickReturn\n"
    "_StepTickReturn:\n"
    "  addl $4, %esp\n"
    "  ret\n"
    ".globl _ResumeStepping\n"
    "_ResumeStepping:\n"
    "  pushl _resumeAddress\n"
    "  pushfl\n"
    "  orl $0x100, (%esp)\n"
    "  popfl\n"
    "  ret\n");

namespace {

using tarvesk::bench::InputSet;
using tarvesk::bench::TickInputs;
using tarvesk::bench::TickPath;

enum Region { kOutside, kGame, kPlugin, kDiscord, kSystem, kTrampoline };

struct Range {
  uintptr_t begin, end;
  Region region;
};

Range ranges[64];
int rangeCount = 0;

void AddRange(uintptr_t begin, uintptr_t end, Region region) {
  if (rangeCount < 64) ranges[rangeCount++] = {begin, end, region};
}

void AddModule(HMODULE module, Region region) {
  const simgame::ModuleRange range = simgame::RangeOfModule(module);
  AddRange(range.begin, range.end, region);
}

Region RegionOf(uintptr_t address) {
  for (int at = 0; at < rangeCount; ++at) {
    if (address >= ranges[at].begin && address < ranges[at].end) return ranges[at].region;
  }
  // Met for the first time: an image not seen before is a system DLL; executable memory
  // outside every image holds trampolines.
  MEMORY_BASIC_INFORMATION info;
  if (VirtualQuery(reinterpret_cast<void*>(address), &info, sizeof info) == 0) return kOutside;
  if (info.Type == MEM_IMAGE) {
    AddModule(static_cast<HMODULE>(info.AllocationBase), kSystem);
    return kSystem;
  }
  const uintptr_t begin = reinterpret_cast<uintptr_t>(info.BaseAddress);
  AddRange(begin, begin + info.RegionSize, kTrampoline);
  return kTrampoline;
}

struct Count {
  long plugin, system, trampoline, gameCalls, updates, outside;
  uint32_t signature;
};

// With TICK_STEPS_PROFILE=FILE, every counted instruction of the plug-in adds to its address's
// count, written to FILE at the end (address relative to the image base, count), to be
// matched against the plug-in's symbols.
uint32_t* profile = nullptr;
uintptr_t pluginBase = 0;
constexpr uint32_t kProfileSpan = 0x100000;

// With a profile, the system DLL code is summed by the entry the plug-in called it at.
struct SystemEntry {
  uintptr_t entry;
  uint32_t calls, instructions;
};
SystemEntry systemEntries[64];
int systemEntryCount = 0;
int currentSystemEntry = -1;

void EnterSystem(uintptr_t at) {
  for (int i = 0; i < systemEntryCount; ++i) {
    if (systemEntries[i].entry == at) {
      ++systemEntries[i].calls;
      currentSystemEntry = i;
      return;
    }
  }
  if (systemEntryCount == 64) {
    currentSystemEntry = -1;
    return;
  }
  systemEntries[systemEntryCount] = {at, 1, 0};
  currentSystemEntry = systemEntryCount++;
}

volatile bool stepping = false;
uintptr_t previous = 0;
Region previousRegion = kGame;
// Who called into the system DLL code now running: its instructions count for the plug-in
// only when the plug-in called it. What the game's routines call (the simulated game copies
// its texts with the C runtime) is the game's.
Region systemCaller = kGame;
Count count;

LONG CALLBACK OnStep(EXCEPTION_POINTERS* info) {
  if (info->ExceptionRecord->ExceptionCode != EXCEPTION_SINGLE_STEP || !stepping) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  CONTEXT& context = *info->ContextRecord;
  const uintptr_t at = context.Eip;

  // The trap reports the instruction that just ran; previous is where it lay.
  if (previous != 0) {
    switch (previousRegion) {
      case kPlugin:
        ++count.plugin;
        if (profile != nullptr && previous - pluginBase < kProfileSpan)
          ++profile[previous - pluginBase];
        break;
      case kSystem:
        if (systemCaller != kPlugin) break;
        ++count.system;
        if (profile != nullptr && currentSystemEntry >= 0)
          ++systemEntries[currentSystemEntry].instructions;
        break;
      case kTrampoline:
        ++count.trampoline;
        break;
      default:
        break;
    }
  }

  if (at == reinterpret_cast<uintptr_t>(StepTickReturn)) {
    stepping = false;
    context.EFlags &= ~0x100u;
    return EXCEPTION_CONTINUE_EXECUTION;
  }

  const Region region = RegionOf(at);
  if (region == kSystem && previousRegion != kSystem) {
    systemCaller = previousRegion;
    if (profile != nullptr && systemCaller == kPlugin) EnterSystem(at);
  }
  const bool fromGame =
      previousRegion == kGame || (previousRegion == kSystem && systemCaller == kGame);
  if (region == kGame && !fromGame && previous != 0) {
    ++count.gameCalls;
    count.signature = (count.signature ^ static_cast<uint32_t>(at)) * 16777619u;
  }
  if (region == kDiscord || region == kOutside) {
    // Entered by a call: run it whole and pick up again where it returns.
    if (region == kDiscord)
      ++count.updates;
    else
      ++count.outside;
    uint32_t* const returnSlot = reinterpret_cast<uint32_t*>(context.Esp);
    resumeAddress = *returnSlot;
    *returnSlot = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ResumeStepping));
    context.EFlags &= ~0x100u;
    previous = 0;
    previousRegion = kGame;
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  previous = at;
  previousRegion = region;
  context.EFlags |= 0x100u;
  return EXCEPTION_CONTINUE_EXECUTION;
}

void Set(simgame::OptionalText& text, const char* value) {
  text.set = value != nullptr;
  if (value != nullptr) lstrcpynA(text.text, value, sizeof text.text);
}
void Set(simgame::OptionalInt& value, int32_t number) { value = {true, number}; }
void Set(simgame::OptionalInt& value, uint32_t number) {
  value = {true, static_cast<int32_t>(number)};
}
void Set(simgame::OptionalFloat& value, float number) { value = {true, number}; }

// Every value of the inputs, written from the list as the simulated game holds it.
void Apply(const TickInputs& in) {
  simgame::GameState& g = simgame::Game();
#define APPLY_Out(variable) Set(g.variable, in.variable);
#define APPLY_OutWith APPLY_Out
#define APPLY_OutByHandle APPLY_Out
#define APPLY_OutByPhase APPLY_Out
#define APPLY_TextByHandle APPLY_Out
#define APPLY_Text APPLY_Out
#define APPLY_NamePointer APPLY_Out
#define APPLY_LowByte(variable) g.variable = in.variable;
#define APPLY_ObjectCall APPLY_LowByte
#define APPLY_Field APPLY_LowByte
#define APPLY_PointerGlobal(variable) g.variable.valid = in.variable;
#define APPLY(Kind, Name, variable, address, Type, argument, meaning) APPLY_##Kind(variable)
  TARVESK_GAME_VALUES(APPLY)
#undef APPLY
#undef APPLY_Out
#undef APPLY_OutWith
#undef APPLY_OutByHandle
#undef APPLY_OutByPhase
#undef APPLY_TextByHandle
#undef APPLY_Text
#undef APPLY_NamePointer
#undef APPLY_LowByte
#undef APPLY_ObjectCall
#undef APPLY_Field
#undef APPLY_PointerGlobal
  simgame::UpdateGlobals();
}

using LocationRoutine = const char*(__attribute__((thiscall)) *)(void*);
using TickRoutine = int32_t(__attribute__((cdecl)) *)(float);

// What the game does between ticks: the location routine hands over the place's name.
char locationAnswer[128];
void GiveLocation(const TickInputs& in) {
  if (in.location[0] == '\0') return;
  lstrcpynA(locationAnswer, in.location, sizeof locationAnswer);
  simgame::SetLocationAnswer(locationAnswer);
  const auto routine = reinterpret_cast<LocationRoutine>(
      static_cast<uintptr_t>(simgame::HookedRoutineAddress(simgame::kLocationName)));
  routine(nullptr);
}

void PlayTick(const TickInputs& in) {
  Apply(in);
  GiveLocation(in);
}

Count StepOneTick() {
  count = {};
  count.signature = 2166136261u;
  previous = 0;
  previousRegion = kGame;
  systemCaller = kGame;
  stepping = true;
  StepTick(simgame::HookedRoutineAddress(simgame::kTick));
  return count;
}

long long HeapBytesInUse() {
  HANDLE heaps[64];
  const DWORD count = GetProcessHeaps(64, heaps);
  long long total = 0;
  for (DWORD at = 0; at < count && at < 64; ++at) {
    PROCESS_HEAP_ENTRY entry = {};
    HeapLock(heaps[at]);
    while (HeapWalk(heaps[at], &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) total += entry.cbData;
    }
    HeapUnlock(heaps[at]);
  }
  return total;
}

int MeasureLoad(const char* path) {
  if (!simgame::OpenGameRange()) return 1;
  simgame::PlaceGameRoutines(simgame::kHookedRoutines);
  simgame::SetEntryPointField(tarvesk::host_address::kSupportedEntryPoint);
  // Discord's stand-in loaded first, so that its own start-up is not counted.
  LoadLibraryA("discord-rpc.dll");
  const long long heapBefore = HeapBytesInUse();
  LARGE_INTEGER frequency, begin, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&begin);
  HMODULE plugin = LoadLibraryA(path);
  QueryPerformanceCounter(&end);
  if (plugin == nullptr) return 1;
  Sleep(500);
  const long long heapAfter = HeapBytesInUse();
  printf("%.0f\t%lld\n",
         1e6 * static_cast<double>(end.QuadPart - begin.QuadPart) /
             static_cast<double>(frequency.QuadPart),
         heapAfter - heapBefore);
  return 0;
}

const char* ModeName(int changing) { return changing ? "changing" : "steady"; }

// TICK_STEPS_ONLY=TEXT measures only the paths whose name holds TEXT; TICK_STEPS_INPUTS=
// benchmark, realistic or longest only that input set; TICK_STEPS_MODE=steady or changing only
// that mode.
bool Selected(const TickPath& path, int set, int changing) {
  const char* const only = getenv("TICK_STEPS_ONLY");
  if (only != nullptr && strstr(path.name, only) == nullptr) return false;
  const char* const inputs = getenv("TICK_STEPS_INPUTS");
  if (inputs != nullptr &&
      strcmp(inputs, tarvesk::bench::InputSetName(static_cast<InputSet>(set))) != 0) {
    return false;
  }
  const char* const mode = getenv("TICK_STEPS_MODE");
  return mode == nullptr || strcmp(mode, ModeName(changing)) == 0;
}

int ListRows() {
  for (int number = 0; number < tarvesk::bench::TickPathCount(); ++number) {
    const TickPath& path = tarvesk::bench::TickPaths()[number];
    for (int set = 0; set < tarvesk::bench::kInputSets; ++set) {
      for (int changing = 0; changing < 2; ++changing) {
        if (!Selected(path, set, changing)) continue;
        printf("%s\t%s\t%s\n", path.name, tarvesk::bench::InputSetName(static_cast<InputSet>(set)),
               ModeName(changing));
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "--list") == 0) return ListRows();
  if (argc == 3 && strcmp(argv[1], "--load") == 0) return MeasureLoad(argv[2]);
  if (argc < 2) {
    fprintf(stderr, "usage: tick_steps.exe PLUGIN.asi [TICKS]\n");
    return 2;
  }
  const int ticks = argc > 2 ? atoi(argv[2]) : 4;
  if (ticks <= 0) return 2;
  if (!simgame::OpenGameRange()) return 1;
  simgame::PlaceGameRoutines(simgame::kHookedRoutines);
  simgame::SetEntryPointField(tarvesk::host_address::kSupportedEntryPoint);

  HMODULE plugin = LoadLibraryA(argv[1]);
  if (plugin == nullptr) {
    fprintf(stderr, "tick_steps: %s did not load (%lu)\n", argv[1], GetLastError());
    return 1;
  }
  // Let the worker thread post the boot presence before measuring.
  Sleep(500);

  AddModule(GetModuleHandleA(nullptr), kGame);
  AddModule(plugin, kPlugin);
  pluginBase = reinterpret_cast<uintptr_t>(plugin);
  const char* const profilePath = getenv("TICK_STEPS_PROFILE");
  if (profilePath != nullptr) profile = static_cast<uint32_t*>(calloc(kProfileSpan, 4));
  AddModule(GetModuleHandleA("discord-rpc.dll"), kDiscord);
  AddVectoredExceptionHandler(1, OnStep);

  const TickRoutine tick = reinterpret_cast<TickRoutine>(
      static_cast<uintptr_t>(simgame::HookedRoutineAddress(simgame::kTick)));
  for (int number = 0; number < tarvesk::bench::TickPathCount(); ++number) {
    const TickPath& path = tarvesk::bench::TickPaths()[number];
    for (int set = 0; set < tarvesk::bench::kInputSets; ++set) {
      const TickInputs base = tarvesk::bench::InputsFor(path, static_cast<InputSet>(set));
      for (int changing = 0; changing < 2; ++changing) {
        if (!Selected(path, set, changing)) continue;
        // A few ticks unmeasured first, so that the presence holds this path's texts.
        int at = 0;
        for (; at < 4; ++at) {
          TickInputs inputs = base;
          if (changing) path.change(inputs, base, at);
          PlayTick(inputs);
          tick(1.0f / 60);
        }
        // A change moves a value and back, so the inputs alternate between two states (a scene
        // change between two paths): ticks two apart must call the game alike. The row's
        // signature is the first tick's, or with two states the pair's, and its count of calls
        // the most a tick made.
        Count worst = {};
        bool differing = false;
        long unstepped = 0;
        uint32_t signatures[2] = {};
        for (int measured = 0; measured < ticks; ++measured, ++at) {
          TickInputs inputs = base;
          if (changing) path.change(inputs, base, at);
          PlayTick(inputs);
          const Count one = StepOneTick();
          if (one.outside > unstepped) unstepped = one.outside;
          if (measured >= 2 && one.signature != signatures[measured % 2]) differing = true;
          if (measured < 2) signatures[measured] = one.signature;
          if (measured == 0 || one.plugin + one.system > worst.plugin + worst.system) {
            const long calls = measured == 0 ? one.gameCalls : worst.gameCalls;
            worst = one;
            worst.gameCalls = calls;
          }
          if (one.gameCalls > worst.gameCalls) worst.gameCalls = one.gameCalls;
        }
        worst.signature = ticks < 2 || signatures[1] == signatures[0]
                              ? signatures[0]
                              : (signatures[0] ^ signatures[1]) * 16777619u;
        printf("%s\t%s\t%s\t%ld\t%ld\t%ld\t%ld\t%ld\t%08X%s\t%ld\t%ld\n", path.name,
               tarvesk::bench::InputSetName(static_cast<InputSet>(set)), ModeName(changing),
               worst.plugin + worst.system, worst.plugin, worst.system, worst.trampoline,
               worst.gameCalls, worst.signature, differing ? "*" : "", worst.updates, unstepped);
      }
    }
  }
  if (profile != nullptr) {
    FILE* file = fopen(profilePath, "w");
    for (uint32_t at = 0; file != nullptr && at < kProfileSpan; ++at) {
      if (profile[at] != 0) fprintf(file, "%X %u\n", at, profile[at]);
    }
    for (int at = 0; file != nullptr && at < systemEntryCount; ++at) {
      MEMORY_BASIC_INFORMATION info;
      char module[MAX_PATH] = "?";
      const SystemEntry& e = systemEntries[at];
      if (VirtualQuery(reinterpret_cast<void*>(e.entry), &info, sizeof info) != 0)
        GetModuleFileNameA(static_cast<HMODULE>(info.AllocationBase), module, sizeof module);
      fprintf(file, "system %X %s %u %u\n", static_cast<unsigned>(e.entry), module, e.calls,
              e.instructions);
    }
    if (file != nullptr) fclose(file);
  }
  if (simgame::FailureCount() != 0) {
    fprintf(stderr, "tick_steps: the simulated game saw %d failures\n", simgame::FailureCount());
    return 1;
  }
  return 0;
}
