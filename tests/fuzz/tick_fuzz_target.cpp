// Drives the per-tick handler and the three small hooks over many ticks against a simulated game
// whose every answer comes from the fuzzer: any integer, any float, any bytes for the names,
// pointer globals 0 or set, the Discord start-up at any point or never. Besides "no crash
// and no undefined behaviour", every update that reaches Discord and every tick are checked
// for what must hold whatever the game says; a broken rule aborts, which the fuzzer keeps as
// a finding.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "activity/activity.h"
#include "activity/location_hooks.h"
#include "fake_discord.h"
#include "fuzz_input.h"
#include "presence/discord_text.h"
#include "presence/presence.h"
#include "sim_host.h"
#include "tables/car_tables.h"
#include "tables/track_image_tables.h"

namespace tarvesk::fuzz {
namespace {

// Enough for long sessions, few enough that one input stays fast.
constexpr int kMaxSteps = 4000;
// Names the game hands over by pointer can be any length; the plug-in must cut them.
constexpr std::size_t kLongNameBytes = 400;
// The game's event-name routine is told 128 and the player-name routine 32; the simulated
// routines honour the size they are given, so a little more than that shows whether the
// composer tells them the right sizes.
constexpr std::size_t kEventNameBytes = 160;
constexpr std::size_t kPlayerNameBytes = 48;

[[noreturn]] void Fail(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::fputs("tick fuzz: ", stderr);
  std::vfprintf(stderr, format, arguments);
  std::fputc('\n', stderr);
  va_end(arguments);
  std::abort();
}

// TARVESK_FUZZ_TRACE=1 prints each step and each update, to read what a finding did.
const bool trace = std::getenv("TARVESK_FUZZ_TRACE") != nullptr;

void TraceText(const char* name, const char* text) {
  std::fprintf(stderr, " %s=", name);
  if (text == nullptr) {
    std::fputs("null", stderr);
    return;
  }
  std::fputc('"', stderr);
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
    if (*c >= 0x20 && *c < 0x7F && *c != '"' && *c != '\\') {
      std::fputc(*c, stderr);
    } else {
      std::fprintf(stderr, "\\x%02X", *c);
    }
  }
  std::fputc('"', stderr);
}

// Well-formed UTF-8 as Discord decodes it: no stray or missing continuation byte, no overlong
// form, no surrogate, nothing above U+10FFFF.
bool IsUtf8(const char* text) {
  const unsigned char* c = reinterpret_cast<const unsigned char*>(text);
  while (*c != 0) {
    int more = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (*c < 0x80) {
      more = 0;
    } else if (*c >= 0xC2 && *c <= 0xDF) {
      more = 1;
    } else if (*c >= 0xE0 && *c <= 0xEF) {
      more = 2;
      if (*c == 0xE0) low = 0xA0;
      if (*c == 0xED) high = 0x9F;
    } else if (*c >= 0xF0 && *c <= 0xF4) {
      more = 3;
      if (*c == 0xF0) low = 0x90;
      if (*c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    ++c;
    for (int i = 0; i < more; ++i, ++c) {
      if (*c < (i == 0 ? low : 0x80) || *c > (i == 0 ? high : 0xBF)) return false;
    }
  }
  return true;
}

// What the updates so far looked like, to judge the next one.
struct UpdateWatch {
  int updatesThisStep = 0;
  bool booting = false;
  bool booted = false;
  int64_t startTime = 0;
  bool previousBound = false;
  int64_t previousStartTime = 0;
  TextBuffer previousTexts[kPresenceSlots] = {};
};
UpdateWatch watch;

void OnUpdate(const DiscordRichPresence& record) {
  ++watch.updatesThisStep;
  const char* const fields[kPresenceSlots] = {record.state,         record.details,
                                              record.largeImageKey, record.largeImageText,
                                              record.smallImageKey, record.smallImageText};
  if (trace) {
    static constexpr const char* kNames[kPresenceSlots] = {
        "state", "details", "largeImageKey", "largeImageText", "smallImageKey", "smallImageText"};
    std::fputs("  update", stderr);
    for (int slot = 0; slot < kPresenceSlots; ++slot) TraceText(kNames[slot], fields[slot]);
    std::fprintf(stderr, " start=%lld\n", static_cast<long long>(record.startTimestamp));
  }
  const PresenceCache& cache = CurrentPresenceCache();
  int bound = 0;
  for (int slot = 0; slot < kPresenceSlots; ++slot) {
    if (fields[slot] == nullptr) continue;
    // Discord reads the texts through the record: each must be its own 128-byte slot, so a
    // terminator within 128 bytes means at most 127 characters.
    if (fields[slot] != cache.current[slot]) Fail("slot %d refers outside its buffer", slot);
    if (std::memchr(fields[slot], '\0', kTextSize) == nullptr) Fail("slot %d unterminated", slot);
    if (!IsUtf8(fields[slot])) Fail("slot %d is not valid UTF-8", slot);
    ++bound;
  }
  if (bound != 0 && bound != kPresenceSlots) Fail("record half bound (%d slots)", bound);
  if (record.endTimestamp != 0 || record.partyId != nullptr || record.partySize != 0 ||
      record.partyMax != 0 || record.matchSecret != nullptr || record.joinSecret != nullptr ||
      record.spectateSecret != nullptr || record.instance != 0) {
    Fail("a field Tarvesk never sets is set");
  }
  if (record.startTimestamp != 0) {
    if (!watch.booting && !watch.booted) Fail("start time before the boot");
    if (watch.startTime != 0 && record.startTimestamp != watch.startTime) {
      Fail("start time changed after the boot");
    }
    watch.startTime = record.startTimestamp;
  }

  const bool isBound = bound == kPresenceSlots;
  if (isBound && watch.previousBound && record.startTimestamp == watch.previousStartTime) {
    bool differs = false;
    for (int slot = 0; slot < kPresenceSlots && !differs; ++slot) {
      differs = std::strcmp(fields[slot], watch.previousTexts[slot]) != 0;
    }
    if (!differs) Fail("an update that changes nothing");
  }
  watch.previousBound = isBound;
  watch.previousStartTime = record.startTimestamp;
  for (int slot = 0; slot < kPresenceSlots; ++slot) {
    if (isBound) std::memcpy(watch.previousTexts[slot], fields[slot], kTextSize);
  }
}

// After each publish of the composer: once Discord's record is bound, Discord must hold every
// text the composer gave, in the form it is sent (UTF-8, cut at a whole character). A
// composition that differs from what Discord shows and is not sent is a lost update.
void CheckPublished(const char* const (&texts)[kPresenceSlots]) {
  if (!watch.booted || !watch.previousBound) return;
  for (int slot = 0; slot < kPresenceSlots; ++slot) {
    if (texts[slot] == nullptr) continue;
    TextBuffer sent;
    ToDiscordText(sent, texts[slot]);
    if (std::strcmp(sent, watch.previousTexts[slot]) != 0) {
      if (trace) TraceText("composed", sent), TraceText("shown", watch.previousTexts[slot]);
      Fail("lost update: slot %d was composed anew, but Discord still shows the old text", slot);
    }
  }
}

// Real table keys, so that the fuzzer reaches the table hits and not only the fallbacks.
template <std::size_t N>
const char* RowKey(const TextTable<N>& table, uint8_t pick) {
  return table.rows[pick % N].key;
}

// One of the track tables, or a name none of them holds.
const char* TrackName(uint8_t family, uint8_t pick) {
  const std::size_t index = family % (kTrackTableCount + 1);
  if (index == kTrackTableCount) return "DEFAULT STRING";
  const TrackTableRows& table = TrackImageTables[index];
  return table.rows[pick % table.count].key;
}

std::optional<int32_t> OptionalInt(FuzzInput& in) {
  if (in.Byte() % 5 == 0) return std::nullopt;
  return in.Int();
}

std::optional<float> OptionalFloat(FuzzInput& in) {
  if (in.Byte() % 5 == 0) return std::nullopt;
  return in.Float();
}

std::optional<std::string> EventName(FuzzInput& in) {
  const uint8_t mode = in.Byte();
  if (mode % 4 == 0) return std::nullopt;
  if (mode % 4 == 1) {
    const uint8_t family = in.Byte();
    return std::string(TrackName(family, in.Byte()));
  }
  return in.Bytes(kEventNameBytes);
}

std::optional<std::string> CarName(FuzzInput& in) {
  const uint8_t mode = in.Byte();
  if (mode % 4 == 0) return std::nullopt;  // the pointer global holds 0
  if (mode % 4 == 1) return std::string(RowKey(CarBrandKeys, in.Byte()));
  return in.Bytes(kLongNameBytes);
}

std::optional<std::string> PlayerName(FuzzInput& in) {
  static constexpr const char* kNear[] = {"Player", "player", "Player ", "Playe", "PlayerX"};
  const uint8_t mode = in.Byte();
  if (mode % 4 == 0) return std::nullopt;
  if (mode % 4 == 1) return std::string(kNear[in.Byte() % (sizeof kNear / sizeof kNear[0])]);
  return in.Bytes(kPlayerNameBytes);
}

// x such that |x - handle| is a model key the table holds, from either side.
std::optional<int32_t> RaceCarModel(FuzzInput& in, const sim::HostState& host) {
  const uint8_t mode = in.Byte();
  if (mode % 3 == 0) return OptionalInt(in);
  const uint32_t handle = host.raceHandle.value_or(0);
  const uint32_t key = static_cast<uint32_t>(CarModelNames.rows[in.Byte() % 45].key);
  return static_cast<int32_t>(mode % 3 == 1 ? handle + key : handle - key);
}

// A routine's value: written or not, any value of its type; the car model x, mostly one that
// hits the model table.
std::optional<int32_t> RoutineValue(FuzzInput& in, sim::HostState& h,
                                    std::optional<int32_t> sim::HostState::*field) {
  if (field == &sim::HostState::raceCarModel) return RaceCarModel(in, h);
  return OptionalInt(in);
}
std::optional<uint32_t> RoutineValue(FuzzInput& in, sim::HostState&,
                                     std::optional<uint32_t> sim::HostState::*) {
  return OptionalInt(in);
}
std::optional<float> RoutineValue(FuzzInput& in, sim::HostState&,
                                  std::optional<float> sim::HostState::*) {
  return OptionalFloat(in);
}

// An address in an unreadable block of the simulated memory (unmapped or a guard page), or
// up to 255 bytes before one, where an object or a name runs into it.
uint32_t NearUnreadable(FuzzInput& in, bool inside) {
  const uint32_t block = static_cast<uint32_t>(in.Byte()) << 20 | sim::kUnreadableBlockMask;
  return inside ? block | in.Byte() : block - in.Byte();
}

// A pointer global: 0, any value (junk, top bit set, the first 64 KiB), or an address at the
// edge of unreadable memory. The plug-in must check it before reading through it.
uint32_t PointerValue(FuzzInput& in) {
  const uint8_t mode = in.Byte();
  if (mode % 4 == 0) return 0u;
  if (mode % 4 == 1) return static_cast<uint32_t>(in.Int());
  return NearUnreadable(in, mode % 4 == 2);
}

// Where a car object lies: the usual place, or anywhere a pointer global can lead.
uint32_t CarObject(FuzzInput& in, uint32_t usual) {
  return in.Byte() % 4 == 0 ? usual : PointerValue(in);
}

// TARVESK_FUZZ_SCENARIO=FILE also writes the input as a scenario of the simulated game
// (tests/simgame/README.md), so that the corpus is replayed through the real DLL under Wine
// (tests/e2e/fuzz_replay). A pointer is written as what it is in the simulated memory here:
// a readable object is the simulated game's own (valid), an unreadable block is an unmapped
// or a guard page, anything else its raw value.
std::FILE* scenario = nullptr;

void EmitLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void EmitLine(const char* format, ...) {
  if (scenario == nullptr) return;
  std::va_list arguments;
  va_start(arguments, format);
  std::vfprintf(scenario, format, arguments);
  va_end(arguments);
  std::fputc('\n', scenario);
}

// A scenario text: what a C string of it holds, escaped.
std::string Quoted(const char* text) {
  std::string out = "\"";
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
    char escape[8];
    if (*c == '"' || *c == '\\') {
      out += '\\';
      out += static_cast<char>(*c);
    } else if (*c >= 0x20 && *c < 0x7F) {
      out += static_cast<char>(*c);
    } else {
      std::snprintf(escape, sizeof escape, "\\x%02X", *c);
      out += escape;
    }
  }
  return out + "\"";
}

std::string PointerWord(uint32_t value) {
  char word[16];
  if (value == 0) return "0";
  if (sim::IsReadableAddress(value)) return "valid";
  if (value >= 0x10000 && value < 0x7FFF0000) return (value >> 20 & 1) != 0 ? "guard" : "unmapped";
  std::snprintf(word, sizeof word, "0x%08X", value);
  return word;
}

void Emit(const char* name, const std::optional<int32_t>& value) {
  if (value) return EmitLine("set %s %d", name, *value);
  EmitLine("unset %s", name);
}
void Emit(const char* name, const std::optional<uint32_t>& value) {
  if (value) return EmitLine("set %s 0x%08X", name, *value);
  EmitLine("unset %s", name);
}
void Emit(const char* name, const std::optional<float>& value) {
  uint32_t bits = 0;
  if (value) std::memcpy(&bits, &*value, sizeof bits);
  if (value) return EmitLine("set %s bits:0x%08X", name, bits);
  EmitLine("unset %s", name);
}
void Emit(const char* name, const std::optional<std::string>& text) {
  if (text) return EmitLine("set %s %s", name, Quoted(text->c_str()).c_str());
  EmitLine("unset %s", name);
}
void Emit(const char* name, int32_t value) { EmitLine("set %s %d", name, value); }
void EmitPointer(const char* name, uint32_t value) {
  EmitLine("set %s %s", name, PointerWord(value).c_str());
}
void EmitLowByte(const char* name, uint32_t value) { EmitLine("set %s %u", name, value & 0xFFu); }
void EmitCarObject(const char* name, uint32_t value, uint32_t usual) {
  EmitLine("set %s %s", name, value == usual ? "valid" : PointerWord(value).c_str());
}

using Setter = void (*)(FuzzInput&, sim::HostState&);
using Emitter = void (*)(const sim::HostState&);
struct Field {
  const char* name;
  Setter set;
  Emitter emit;
};
// One setter per entry of TARVESK_GAME_VALUES, in its order: an input names a field by its
// index, so the list's order is part of the corpus's format (make_corpus.py reads the list).
#define FUZZ_FIELD(variable, value, emission)                               \
  {#variable, [](FuzzInput& in, sim::HostState& h) { h.variable = value; }, \
   [](const sim::HostState& h) { emission; }},
#define FUZZ_SET(variable, value) FUZZ_FIELD(variable, value, Emit(#variable, h.variable))
#define FUZZ_SETTER_Out(variable) FUZZ_SET(variable, RoutineValue(in, h, &sim::HostState::variable))
#define FUZZ_SETTER_OutWith FUZZ_SETTER_Out
#define FUZZ_SETTER_OutByHandle FUZZ_SETTER_Out
#define FUZZ_SETTER_OutByPhase FUZZ_SETTER_Out
#define FUZZ_SETTER_TextByHandle(variable) FUZZ_SET(variable, EventName(in))
#define FUZZ_SETTER_Text(variable) FUZZ_SET(variable, PlayerName(in))
#define FUZZ_SETTER_NamePointer(variable) FUZZ_SET(variable, CarName(in))
#define FUZZ_SETTER_PointerGlobal(variable) \
  FUZZ_FIELD(variable, PointerValue(in), EmitPointer(#variable, h.variable))
#define FUZZ_SETTER_Field(variable) FUZZ_SET(variable, in.Int())
#define FUZZ_SETTER_ObjectCall FUZZ_SETTER_Field
#define FUZZ_SETTER_LowByte(variable) \
  FUZZ_FIELD(variable, static_cast<uint32_t>(in.Int()), EmitLowByte(#variable, h.variable))
#define FUZZ_SETTER(Kind, Name, variable, address, Type, argument, meaning) \
  FUZZ_SETTER_##Kind(variable)
// After the game's values, so that an input's field numbers keep their meaning: the memory
// behind the car globals, whether names end in a NUL, and whether the text routines copy
// like strncpy.
// clang-format off
constexpr Field kSetters[] = {
    TARVESK_GAME_VALUES(FUZZ_SETTER)
    FUZZ_FIELD(worldCarObject, CarObject(in, sim::kWorldCarObject),
               EmitCarObject("worldCarObject", h.worldCarObject, sim::kWorldCarObject))
    FUZZ_FIELD(raceCarObject, CarObject(in, sim::kRaceCarObject),
               EmitCarObject("raceCarObject", h.raceCarObject, sim::kRaceCarObject))
    FUZZ_FIELD(worldCarNameTerminated, in.Byte() % 3 != 0,
               EmitLine("set worldCarNameUnterminated %d", h.worldCarNameTerminated ? 0 : 1))
    FUZZ_FIELD(raceCarNameTerminated, in.Byte() % 3 != 0,
               EmitLine("set raceCarNameUnterminated %d", h.raceCarNameTerminated ? 0 : 1))
    FUZZ_FIELD(textsFillBuffer, in.Byte() % 2 != 0,
               EmitLine("set textsFillBuffer %d", h.textsFillBuffer ? 1 : 0))
};
// clang-format on
constexpr int kSetterCount = sizeof kSetters / sizeof kSetters[0];

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void CheckTick(FuzzInput& in) {
  sim::HostState& host = sim::Host();
  host.tickResult = in.Int();
  const float value = in.Float();
  host.calls.clear();
  watch.updatesThisStep = 0;

  if (trace) {
    std::fprintf(stderr, "tick value=%a, game result %d\n", static_cast<double>(value),
                 host.tickResult);
  }
  uint32_t valueBits = 0;
  std::memcpy(&valueBits, &value, sizeof valueBits);
  EmitLine("set tickResult %d", host.tickResult);
  EmitLine("tick bits:0x%08X", valueBits);
  const int32_t result = ActivityTick(value);

  if (result != host.tickResult) Fail("tick returned %d, the game %d", result, host.tickResult);
  if (!SameBits(host.lastTickValue, value)) Fail("tick value not passed on unchanged");
  int tickCalls = 0;
  for (const sim::HostCall& call : host.calls) {
    if (std::strcmp(call.routine, "CallTickRoutine") == 0) ++tickCalls;
    if (std::strcmp(call.routine, "GetEventName") == 0 && call.args[0] != 128) {
      Fail("event name routine told %lld bytes", static_cast<long long>(call.args[0]));
    }
    if (std::strcmp(call.routine, "GetPlayerName") == 0 && call.args[0] != 32) {
      Fail("player name routine told %lld bytes", static_cast<long long>(call.args[0]));
    }
    // The game's routine reads its `this`: only an object the rule lets through gets there.
    if (std::strcmp(call.routine, "GetWorldMode") == 0) {
      const uint32_t object = static_cast<uint32_t>(call.args[0]);
      if (static_cast<int32_t>(object) <= 0 || !sim::IsReadableAddress(object) ||
          !sim::IsReadableAddress(static_cast<uint64_t>(object) + 3)) {
        Fail("front-end routine called on 0x%08X, no readable object", object);
      }
    }
  }
  if (host.calls.empty() || std::strcmp(host.calls[0].routine, "CallTickRoutine") != 0 ||
      tickCalls != 1) {
    Fail("the game's own tick routine must run once, first (ran %d times)", tickCalls);
  }
  if (watch.updatesThisStep > 3) Fail("%d updates in one tick", watch.updatesThisStep);
  const int32_t raceType = host.raceType.value_or(-1);
  if (raceType > 0 && host.raceGate.value_or(-1) < 0 && watch.updatesThisStep != 0) {
    Fail("race gate closed, yet %d updates", watch.updatesThisStep);
  }
}

void CheckLocationName(FuzzInput& in) {
  sim::HostState& host = sim::Host();
  host.locationName =
      in.Byte() % 6 == 0 ? std::nullopt : std::optional<std::string>(in.Bytes(kLongNameBytes));
  void* const object = reinterpret_cast<void*>(static_cast<uintptr_t>(in.Bits32()));
  char before[kTextSize];
  std::memcpy(before, LocationName, kTextSize);
  watch.updatesThisStep = 0;
  if (trace) {
    std::fputs("location hook", stderr);
    TraceText("name", host.locationName ? host.locationName->c_str() : nullptr);
    std::fputc('\n', stderr);
  }
  if (host.locationName) {
    EmitLine("location %s", Quoted(host.locationName->c_str()).c_str());
  } else {
    EmitLine("location null");
  }

  const char* returned = LocationNameHook(object);

  const char* given = host.locationName ? host.locationName->c_str() : nullptr;
  if (returned != given) Fail("location hook returned another pointer than the game's");
  if (host.lastObject != object) Fail("location hook passed another object");
  if (watch.updatesThisStep != 0) Fail("location hook published");
  if (std::memchr(LocationName, '\0', kTextSize) == nullptr) Fail("LocationName unterminated");
  if (given == nullptr) {
    // Nothing to copy: whatever the hook keeps, it must still be a text (checked above).
    return;
  }
  const std::size_t length =
      std::strlen(given) < kTextSize - 1 ? std::strlen(given) : kTextSize - 1;
  if (std::strlen(LocationName) != length) {
    Fail("LocationName holds %zu bytes of a %zu-byte name", std::strlen(LocationName),
         std::strlen(given));
  }
  // Title-casing only ever lowers capitals; every other byte is the game's.
  for (std::size_t i = 0; i < length; ++i) {
    const char kept = LocationName[i];
    const bool lowered = given[i] >= 'A' && given[i] <= 'Z' && kept == given[i] + 32;
    if (kept != given[i] && !lowered) Fail("LocationName byte %zu is not the game's", i);
  }
}

void CheckHold(FuzzInput& in, bool set) {
  sim::HostState& host = sim::Host();
  const int32_t gameResult = in.Int();
  const int32_t argument = in.Int();
  void* const object = reinterpret_cast<void*>(static_cast<uintptr_t>(in.Bits32()));
  (set ? host.holdSetResult : host.holdClearResult) = gameResult;
  watch.updatesThisStep = 0;
  if (trace) std::fprintf(stderr, "hold %s\n", set ? "set" : "clear");
  EmitLine("set %s %d", set ? "holdSetResult" : "holdClearResult", gameResult);
  EmitLine("%s %d", set ? "holdset" : "holdclear", argument);

  const int32_t result = set ? HoldSetHook(object, argument) : HoldClearHook(object, argument);

  if (result != gameResult) Fail("hold hook returned %d, the game %d", result, gameResult);
  if (host.lastObject != object || host.lastArgument != argument) {
    Fail("hold hook passed other arguments");
  }
  if (HoldFlag != (set ? 1 : 0))
    Fail("HoldFlag %d after a hold %s", HoldFlag, set ? "set" : "clear");
  if (watch.updatesThisStep != 0) Fail("hold hook published");
}

void CheckBoot() {
  if (watch.booted) return;  // the worker thread runs once
  watch.updatesThisStep = 0;
  if (trace) std::fputs("boot\n", stderr);
  watch.booting = true;
  StartDiscordSession();
  watch.booting = false;
  watch.booted = true;
  if (watch.updatesThisStep < 1 || watch.updatesThisStep > 2) {
    Fail("boot sent %d updates", watch.updatesThisStep);
  }
  if (watch.startTime == 0) Fail("boot sent no start time");
}

void ResetEverything() {
  sim::ResetHost();
  fake::ResetDiscord();
  ResetPresenceCache();
  std::memset(LocationName, 0, sizeof LocationName);
  HoldFlag = 0;
  watch = UpdateWatch{};
  // Only the record is needed, and copying every field of every update would dominate.
  fake::SetRecordUpdates(false);
  fake::SetUpdateObserver(OnUpdate);
}

}  // namespace
}  // namespace tarvesk::fuzz

// The composer's publishes, through the linker's --wrap (tests/fuzz/CMakeLists.txt). The
// mangled name is that of SetPresence(const char* x6, long): int64_t is long here.
static_assert(sizeof(long) == sizeof(int64_t));
extern "C" void __real__ZN7tarvesk11SetPresenceEPKcS1_S1_S1_S1_S1_l(const char*, const char*,
                                                                    const char*, const char*,
                                                                    const char*, const char*, long);
extern "C" void __wrap__ZN7tarvesk11SetPresenceEPKcS1_S1_S1_S1_S1_l(
    const char* state, const char* details, const char* largeImageKey, const char* largeImageText,
    const char* smallImageKey, const char* smallImageText, long startTime) {
  __real__ZN7tarvesk11SetPresenceEPKcS1_S1_S1_S1_S1_l(state, details, largeImageKey, largeImageText,
                                                      smallImageKey, smallImageText, startTime);
  const char* const texts[tarvesk::kPresenceSlots] = {
      state, details, largeImageKey, largeImageText, smallImageKey, smallImageText};
  tarvesk::fuzz::CheckPublished(texts);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvesk::fuzz;
  ResetEverything();
  const char* const scenarioPath = std::getenv("TARVESK_FUZZ_SCENARIO");
  if (scenarioPath != nullptr) scenario = std::fopen(scenarioPath, "w");
  // The DLL's worker thread boots on its own at load; ticks that race with it would make
  // the replay's updates depend on timing, so the replay starts once the boot is shown.
  EmitLine("wait-boot");
  FuzzInput in(data, size);
  for (int step = 0; step < kMaxSteps && !in.Empty(); ++step) {
    const uint8_t op = in.Byte();
    switch (op % 16) {
      case 0:
      case 1:
      case 2:
      case 3:
        CheckTick(in);
        break;
      case 4:
        CheckLocationName(in);
        break;
      case 5:
        CheckHold(in, true);
        break;
      case 6:
        CheckHold(in, false);
        break;
      case 7:
        CheckBoot();
        break;
      default: {
        const Field& field = kSetters[in.Byte() % kSetterCount];
        if (trace) std::fprintf(stderr, "set %s\n", field.name);
        field.set(in, tarvesk::sim::Host());
        field.emit(tarvesk::sim::Host());
        break;
      }
    }
  }
  if (scenario != nullptr) std::fclose(scenario);
  scenario = nullptr;
  return 0;
}
