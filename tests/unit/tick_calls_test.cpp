// What a tick asks the game, on every path and input set the benchmark plays and in the
// corners where the reader stops early or asks something else: the recorded calls, and the
// benchmark's floor (bench/floor) making the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "activity/activity.h"
#include "activity/location_hooks.h"
#include "booted_session.h"
#include "sim_host.h"
#include "text/text_buffer.h"
#include "tick_inputs.h"

namespace tarvesk {

TARVESK_CDECL int32_t FloorTick(float value);

namespace {

// Where the simulated host keeps the object of each pointer global the inputs lead to.
constexpr uint32_t kPlayerRaceStatusObject = 0x00A00000u;
constexpr uint32_t kFrontEndObjectObject = 0x00C0FFEEu;

std::optional<std::string> Text(const char* text) {
  return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

// Every value of the inputs, written from the list as the simulated host holds it.
void Apply(const bench::TickInputs& in, sim::HostState& host) {
  CopyText(LocationName, in.location);
#define APPLY_Out(Name, variable) host.variable = in.variable;
#define APPLY_OutWith APPLY_Out
#define APPLY_OutByHandle APPLY_Out
#define APPLY_OutByPhase APPLY_Out
#define APPLY_TextByHandle(Name, variable) host.variable = Text(in.variable);
#define APPLY_Text APPLY_TextByHandle
#define APPLY_NamePointer APPLY_TextByHandle
#define APPLY_LowByte APPLY_Out
#define APPLY_ObjectCall APPLY_Out
#define APPLY_Field APPLY_Out
#define APPLY_PointerGlobal(Name, variable) host.variable = in.variable ? k##Name##Object : 0;
#define APPLY(Kind, Name, variable, address, Type, argument, meaning) APPLY_##Kind(Name, variable)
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
}

std::string Describe(const std::vector<sim::HostCall>& calls) {
  std::string text;
  for (const sim::HostCall& call : calls) {
    text += call.routine;
    text += '(';
    for (int at = 0; at < call.argCount; ++at) {
      if (at > 0) text += ", ";
      text += std::to_string(call.args[at]);
    }
    text += ")\n";
  }
  return text;
}

std::string CallsOf(TARVESK_CDECL int32_t (*tick)(float)) {
  sim::Host().calls.clear();
  tick(0.016f);
  return Describe(sim::Host().calls);
}

// Corners on top of a path: what the composer reads when the game says less or otherwise.
const std::vector<std::pair<const char*, std::function<void(sim::HostState&)>>> kCorners = {
    {"as it is", [](sim::HostState&) {}},
    {"gate closed", [](sim::HostState& h) { h.raceGate = -1; }},
    {"status with its top bit set", [](sim::HostState& h) { h.playerRaceStatus = 0x80001000u; }},
    {"no status object", [](sim::HostState& h) { h.playerRaceStatus = 0; }},
    {"busted", [](sim::HostState& h) { h.bustedFlag = 1; }},
    {"pursuit ended", [](sim::HostState& h) { h.raceType = 0; }},
    {"placeholder player", [](sim::HostState& h) { h.playerName = "Player"; }},
    {"no front end", [](sim::HostState& h) { h.frontEndObject = 0; }},
    {"race car is a model",
     [](sim::HostState& h) {
       h.raceCarIsWorldCar = 0;
       h.raceCarIsModel = 1;
       h.raceCarModel = 0x1234 + 7;
     }},
    {"race car of its own",
     [](sim::HostState& h) {
       h.raceCarIsWorldCar = 0;
       h.raceCarName = "BMW M3 GTR";
     }},
    {"fixed car event", [](sim::HostState& h) { h.raceHandle = 0x99C27E3Bu; }},
    {"every race type", [](sim::HostState&) {}},
};

// An FNV-1a hash of the calls and their count: one line of the recorded sequences.
std::string Fingerprint(const std::string& calls) {
  uint32_t hash = 2166136261u;
  int lines = 0;
  for (const char c : calls) {
    hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    if (c == '\n') ++lines;
  }
  std::ostringstream text;
  text << std::hex << hash << std::dec << " " << lines;
  return text.str();
}

// Plays every path, input set and corner (and for "every race type", each type from 0 to 15)
// three ticks long from a booted session, and hands over what each tick's calls were.
void PlayEveryCase(
    const std::function<void(const std::string& key, int tick, const std::string& plugin,
                             const std::string& floor)>& each) {
  for (int number = 0; number < bench::TickPathCount(); ++number) {
    const bench::TickPath& path = bench::TickPaths()[number];
    for (int set = 0; set < bench::kInputSets; ++set) {
      const bench::TickInputs base = bench::InputsFor(path, static_cast<bench::InputSet>(set));
      for (const auto& [corner, adjust] : kCorners) {
        const int raceTypes = std::strcmp(corner, "every race type") == 0 ? 16 : 1;
        for (int raceType = 0; raceType < raceTypes; ++raceType) {
          const std::string key = std::string(path.name) + " | " +
                                  bench::InputSetName(static_cast<bench::InputSet>(set)) + " | " +
                                  corner + " | " + std::to_string(raceType);
          sim::StartBootedSession();
          for (int tick = 0; tick < 3; ++tick) {
            bench::TickInputs inputs = base;
            path.change(inputs, base, tick);
            Apply(inputs, sim::Host());
            adjust(sim::Host());
            if (raceTypes > 1 && base.raceType > 0) sim::Host().raceType = raceType;
            const std::string plugin = CallsOf(&ActivityTick);
            const std::string floor = CallsOf(&FloorTick);
            each(key, tick, plugin, floor);
          }
        }
      }
    }
  }
}

// The calls a tick makes into the game are a contract like the session logs: the reader must
// make them in this order with these arguments on every path. tick_calls.txt holds them as
// recorded (TARVESK_WRITE_TICK_CALLS=1 rewrites it; read the difference before committing).
TEST(TickCallsTest, TheReadersCallsAreTheRecordedOnesOnEveryPathInputSetAndCorner) {
  std::map<std::string, std::string> recorded;
  {
    std::ifstream file(TARVESK_TICK_CALLS_FILE);
    std::string line;
    while (std::getline(file, line)) {
      const std::size_t split = line.rfind(" | ");
      if (split != std::string::npos) recorded[line.substr(0, split)] = line.substr(split + 3);
    }
  }
  std::map<std::string, std::string> calls;
  std::map<std::string, std::string> played;
  PlayEveryCase([&](const std::string& key, int, const std::string& plugin, const std::string&) {
    calls[key] += plugin;
  });
  if (std::getenv("TARVESK_WRITE_TICK_CALLS") != nullptr) {
    std::ofstream file(TARVESK_TICK_CALLS_FILE);
    for (const auto& [key, sequence] : calls) file << key << " | " << Fingerprint(sequence) << "\n";
    GTEST_SKIP() << "rewritten: " << TARVESK_TICK_CALLS_FILE;
  }
  EXPECT_EQ(recorded.size(), calls.size()) << "cases recorded and played";
  for (const auto& [key, sequence] : calls) {
    const auto found = recorded.find(key);
    ASSERT_NE(found, recorded.end()) << "not recorded: " << key;
    ASSERT_EQ(Fingerprint(sequence), found->second) << key << ", the calls now:\n" << sequence;
  }
}

// The floor is the reader alone; built apart (bench/floor) it must still make the plug-in's
// calls, tick by tick.
TEST(TickCallsTest, TheFloorMakesThePluginsCalls) {
  PlayEveryCase(
      [](const std::string& key, int tick, const std::string& plugin, const std::string& floor) {
        ASSERT_EQ(plugin, floor) << key << ", tick " << tick;
      });
}

}  // namespace
}  // namespace tarvesk
