/*
 * Turns a recording of simulated-game calls into function pointers that make those calls again.
 * Each call's routine name is looked up in a table whose first entries are written by hand and
 * whose remaining ones are generated from TARVESK_GAME_VALUES, with one macro per kind of value.
 * The lookup is finished before anything is replayed, so a timed loop does not pay for string
 * comparisons. The caller must keep the recorded calls, because a replay takes its arguments from
 * the call passed to it.
 */
#include "host_replay.h"

#include <benchmark/benchmark.h>

#include <cstring>

#include "host/host.h"

namespace tarvesk::bench {
namespace {

// The lambdas convert to a plain function pointer because they capture nothing, so whatever varies
// between replays has to come from the HostCall.
struct Replay {
  const char* routine;
  HostReplay replay;
};

// Each routine is called with the recorded arguments; what it writes goes to a local that
// the compiler must keep.
const Replay kReplays[] = {
    {"CallTickRoutine",
     [](const sim::HostCall&) { benchmark::DoNotOptimize(host::CallTickRoutine(0.016f)); }},
    {"CallLocationNameRoutine",
     [](const sim::HostCall&) {
       benchmark::DoNotOptimize(host::CallLocationNameRoutine(nullptr));
     }},
    {"CallHoldClearRoutine",
     [](const sim::HostCall& call) {
       // The first parameter is passed as null, and args[0] supplies the second, so the recorded
       // index is one less than the parameter's position.
       benchmark::DoNotOptimize(
           host::CallHoldClearRoutine(nullptr, static_cast<int32_t>(call.args[0])));
     }},
    {"CallHoldSetRoutine",
     [](const sim::HostCall& call) {
       benchmark::DoNotOptimize(
           host::CallHoldSetRoutine(nullptr, static_cast<int32_t>(call.args[0])));
     }},
// The game's values, from TARVESK_GAME_VALUES.
#define BENCH_REPLAY(name, ...) {name, [](const sim::HostCall& call) { __VA_ARGS__ }},
#define BENCH_OUT(Name, Type, ...)                                   \
  BENCH_REPLAY("Get" #Name, static_cast<void>(call); Type value = 0; \
               host::Get##Name(&value __VA_ARGS__); benchmark::DoNotOptimize(value);)
#define BENCH_REPLAY_Out(Name, Type) BENCH_OUT(Name, Type)
#define BENCH_REPLAY_OutWith(Name, Type) BENCH_OUT(Name, Type, , static_cast<int32_t>(call.args[0]))
#define BENCH_REPLAY_OutByHandle(Name, Type) \
  BENCH_OUT(Name, Type, , static_cast<uint32_t>(call.args[0]))
#define BENCH_REPLAY_OutByPhase(Name, Type) \
  BENCH_OUT(Name, Type, , static_cast<int32_t>(call.args[0]), static_cast<int32_t>(call.args[1]))
#define BENCH_REPLAY_TextByHandle(Name, Type)                              \
  BENCH_REPLAY("Get" #Name, char buffer[128] = {};                         \
               host::Get##Name(buffer, static_cast<int32_t>(call.args[0]), \
                               static_cast<uint32_t>(call.args[1]));       \
               benchmark::DoNotOptimize(buffer);)
#define BENCH_REPLAY_Text(Name, Type)                                       \
  BENCH_REPLAY("Get" #Name, char buffer[128] = {};                          \
               host::Get##Name(buffer, static_cast<int32_t>(call.args[0])); \
               benchmark::DoNotOptimize(buffer);)
#define BENCH_REPLAY_ObjectCall(Name, Type) \
  BENCH_REPLAY("Get" #Name,                 \
               benchmark::DoNotOptimize(host::Get##Name(static_cast<uint32_t>(call.args[0])));)
#define BENCH_REPLAY_PointerGlobal(Name, Type) \
  BENCH_REPLAY(#Name, static_cast<void>(call); benchmark::DoNotOptimize(host::Name());)
#define BENCH_REPLAY_NamePointer BENCH_REPLAY_PointerGlobal
#define BENCH_REPLAY_LowByte BENCH_REPLAY_PointerGlobal
#define BENCH_REPLAY_Field(Name, Type) \
  BENCH_REPLAY(#Name, benchmark::DoNotOptimize(host::Name(static_cast<uint32_t>(call.args[0])));)
#define BENCH_REPLAY_ENTRY(Kind, Name, variable, address, Type, argument, meaning) \
  BENCH_REPLAY_##Kind(Name, Type)
    TARVESK_GAME_VALUES(BENCH_REPLAY_ENTRY)};

}  // namespace

// The result has one entry per call at the same index, so replays[i] belongs with calls[i]. Names
// are compared by content and must match the table's spelling exactly, including the "Get" prefix
// where an entry has one.
std::vector<HostReplay> ReplaysOf(const std::vector<sim::HostCall>& calls) {
  std::vector<HostReplay> replays;
  for (const sim::HostCall& call : calls) {
    HostReplay found = nullptr;
    for (const Replay& replay : kReplays) {
      // The search runs on after a match, so the last of two entries with the same name would win.
      if (std::strcmp(replay.routine, call.routine) == 0) found = replay.replay;
    }
    // An unknown routine still takes its place as null. Leaving it out would pair each later
    // replay with the wrong call's arguments.
    replays.push_back(found);
  }
  return replays;
}

}  // namespace tarvesk::bench
