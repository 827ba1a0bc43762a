#include "tick_memory_check.h"

#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "activity/activity.h"
#include "activity/location_hooks.h"
#include "fake_discord.h"
#include "host/game_interface.h"
#include "plain_tick.h"
#include "presence/presence.h"
#include "sim_host.h"

namespace tarvesk::sim {
namespace {

// Few values per answer, so that sessions repeat themselves (steady ticks) as often as they
// change, and every path of the composer is reached.
// clang-format off
const std::optional<int32_t> kInts[] = {std::nullopt, -1, 0, 1, 2, 3, 5, 8, 9, 10, 11, 12,
                                        13, 14, 123456, INT32_MIN};
// Appended last, so that earlier inputs keep the indexes they chose: escape clocks 0.0005 and
// 0.0015 from 90, one within the cooldown's threshold and one beyond it.
const std::optional<float> kFloats[] = {std::nullopt, 0.0f, 0.5f, 14.75f, 61.5f,
                                        90.0f, 1500.0f, -3.0f, 90.0005f, 90.0015f};
const char* const kNames[] = {nullptr, "", "KEMPTON DOCKS", "Player", "DEFAULT STRING",
                              "BMW M3 GTR", "Lamborghini Murci\xE9lago", "Rival"};
const char* const kPlaces[] = {nullptr, "OCEAN VIEW", "ocean view", "", "KEMPTON DOCKS"};
// clang-format on

// Hostile values, reached only through op codes of their own (kHostileOps on): names in pairs
// of one length that differ only past byte 16 (a car the tables know and one they do not), 32
// or 126 (the last a text keeps) or only past byte 127 (where every text is cut, so the two
// read as one name); addresses at and near the end of readable memory; pointers that lead
// nowhere.
// clang-format off
const std::string kLongNames[] = {
    "Chevrolet Corvette Z06", "Chevrolet Corvette Z60",
    "SOUTH RIDGE AND THE LONG ROAD TO PALMONT", "SOUTH RIDGE AND THE LONG ROAD TO PALMONS",
    std::string(126, 'N') + "A", std::string(126, 'N') + "B",
    std::string(127, 'N') + "A", std::string(127, 'N') + "B",
    std::string(200, 'N'), "Player", "BMW M3 GTR",
    "Kay the longest named racer in Palmont, first", "Kay the longest named racer in Palmont, again",
};
// Where a name (or the location text) starts: 0 for its usual place; 128, 127, 126 or 11 bytes
// before an unreadable block, or at it; at an address with its top bit set, or below readable
// memory.
constexpr uint32_t kUnreadableBlock = 0x025F0000u;
const uint32_t kNameAddresses[] = {0, kUnreadableBlock - 128, kUnreadableBlock - 127,
                                   kUnreadableBlock - 126, kUnreadableBlock - 11,
                                   kUnreadableBlock, 0x80000000u, 0x00000010u};
const std::optional<uint32_t> kLocationPointers[] = {std::nullopt, 0u, 1u, 0x000F0000u,
                                                     kUnreadableBlock - 5, 0x80000000u,
                                                     0xFFFFFFFFu};
// clang-format on

struct Reader {
  const uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool More() const { return at < size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  template <typename Value, std::size_t N>
  const Value& Pick(const Value (&values)[N]) {
    return values[Byte() % N];
  }
};

std::optional<std::string> Name(const char* name) {
  return name != nullptr ? std::optional<std::string>(name) : std::nullopt;
}

// One answer of the game changes.
void SetAnswer(Reader& in, HostState& host) {
  // One line per answer, as a table.
  // clang-format off
  switch (in.Byte() % 24) {
    case 0: host.raceHandle = in.Byte() % 2 == 0 ? 0x1234u : 0x99C27E3Bu; break;
    case 1: host.eventName = Name(in.Pick(kNames)); break;
    case 2: host.raceType = in.Pick(kInts); break;
    case 3: host.raceGate = in.Pick(kInts); break;
    case 4: host.playerRaceStatus = in.Byte() % 2 == 0 ? 0 : 0x00A00000u; break;
    case 5: host.playerPlace = in.Pick(kInts).value_or(0); break;
    case 6: host.lapCount = in.Pick(kInts); host.playerLapsCompleted = in.Byte() % 4; break;
    case 7: host.checkpointCounter = in.Pick(kInts); host.driftScore = in.Pick(kInts); break;
    case 8: host.duelPhase = in.Pick(kInts); host.raceFinished = in.Pick(kInts); break;
    case 9: host.worldCarName = Name(in.Pick(kNames)); break;
    case 10: host.raceCarName = Name(in.Pick(kNames)); break;
    case 11: host.raceCarIsWorldCar = in.Pick(kInts); host.raceCarIsModel = in.Pick(kInts); break;
    case 12: host.raceCarModel = in.Pick(kInts); break;
    case 13: host.pursuitPresent = in.Pick(kInts); host.bustedFlag = in.Pick(kInts); break;
    case 14: host.escapeTimer = in.Pick(kFloats); break;
    case 15: host.escapeTimerReference = in.Pick(kFloats); host.heatLevel = in.Pick(kFloats); break;
    case 16: host.duelPoints = in.Pick(kFloats); host.duelDistance = in.Pick(kFloats); break;
    case 17: host.speed = in.Pick(kFloats); host.completion = in.Pick(kFloats); break;
    case 18: host.timeLeft = in.Pick(kFloats); host.bounty = in.Pick(kFloats); break;
    case 19: host.costToState = in.Pick(kFloats); host.copsDisabled = in.Pick(kInts); break;
    case 20: host.units = in.Pick(kInts); host.cash = in.Pick(kInts); break;
    case 21: host.playerName = Name(in.Pick(kNames)); host.inWorld = in.Byte() % 3; break;
    case 22: host.frontEndObject = in.Byte() % 2 == 0 ? 0 : 0x00C0FFEEu;
             host.worldMode = in.Pick(kInts).value_or(0); break;
    default: host.careerCompletion = in.Pick(kFloats);
             host.challengeSeriesCompletion = in.Pick(kFloats);
             host.gameCompletion = in.Pick(kFloats); break;
  }
  // clang-format on
}

std::optional<std::string> LongName(Reader& in) {
  const std::size_t pick = in.Byte() % (std::size(kLongNames) + 1);
  return pick < std::size(kLongNames) ? std::optional<std::string>(kLongNames[pick]) : std::nullopt;
}

// The object whose name lies at a picked address (0: back where the simulated game keeps it).
uint32_t CarObject(Reader& in, uint32_t usual, int32_t nameOffset) {
  const uint32_t name = in.Pick(kNameAddresses);
  return name != 0 ? name - static_cast<uint32_t>(nameOffset) : usual;
}

// One hostile answer changes. Returns whether the location routine's answer changed, for the
// caller to run its hook.
bool SetHostileAnswer(Reader& in, HostState& host) {
  // clang-format off
  switch (in.Byte() % 10) {
    case 0: host.worldCarName = LongName(in); break;
    case 1: host.raceCarName = LongName(in); break;
    case 2: host.eventName = LongName(in); break;
    case 3: host.playerName = LongName(in); break;
    case 4: {
      const uint8_t ends = in.Byte();
      host.worldCarNameTerminated = (ends & 1) == 0;
      host.raceCarNameTerminated = (ends & 2) == 0;
      break;
    }
    case 5: host.worldCarObject = CarObject(in, kWorldCarObject, host_address::kWorldCarNameOffset); break;
    case 6: host.raceCarObject = CarObject(in, kRaceCarObject, host_address::kRaceCarNameOffset); break;
    case 7: host.textsFillBuffer = in.Byte() % 2 != 0; break;
    case 8: host.locationName = LongName(in); host.locationNameTerminated = in.Byte() % 2 == 0;
            return true;
    default: {
      const uint32_t address = in.Pick(kNameAddresses);
      host.locationNameAddress = address != 0 ? address : kLocationNameText;
      host.locationNamePointer = in.Pick(kLocationPointers);
      return true;
    }
  }
  // clang-format on
  return false;
}

struct Session {
  std::vector<std::string> record;  // every call into the game and every update, in order
};

std::string Describe(const fake::RecordedPresence& update) {
  std::string text = "update";
  for (const std::optional<std::string>* field :
       {&update.state, &update.details, &update.largeImageKey, &update.largeImageText,
        &update.smallImageKey, &update.smallImageText}) {
    text += field->has_value() ? " \"" + **field + "\"" : " null";
  }
  // The boot presence carries the wall clock, which moves between the two plays.
  return text + (update.startTimestamp != 0 ? " with a start time" : "");
}

void Collect(Session& session) {
  for (const HostCall& call : Host().calls) {
    std::string text = call.routine;
    for (int at = 0; at < call.argCount; ++at) text += " " + std::to_string(call.args[at]);
    session.record.push_back(text);
  }
  Host().calls.clear();
  for (const fake::RecordedPresence& update : fake::Log().updates) {
    session.record.push_back(Describe(update));
  }
  fake::ResetDiscord();
}

Session Play(const uint8_t* data, std::size_t size, TARVESK_CDECL int32_t (*tick)(float)) {
  ResetHost();
  fake::ResetDiscord();
  ResetPresenceCache();
  std::memset(LocationName, 0, sizeof LocationName);
  HoldFlag = 0;
  Session session;
  Reader in{data, size};
  bool booted = false;
  while (in.More()) {
    const uint8_t op = in.Byte();
    if (op >= kHostileOps) {
      if (SetHostileAnswer(in, Host())) LocationNameHook(nullptr);
      Collect(session);
      continue;
    }
    switch (op % 8) {
      case 0:
      case 1:
        SetAnswer(in, Host());
        break;
      case 2:
        tick(1.0f / 60);
        break;
      case 3:
        for (int repeat = 0; repeat < 3; ++repeat) tick(1.0f / 60);
        break;
      case 4:
        Host().locationName = Name(in.Pick(kPlaces));
        LocationNameHook(nullptr);
        break;
      case 5:
        if (in.Byte() % 2 == 0) {
          HoldSetHook(nullptr, 0);
        } else {
          HoldClearHook(nullptr, 0);
        }
        break;
      case 6:
        if (!booted) StartDiscordSession();
        booted = true;
        break;
      default:
        tick(1.0f / 60);
        break;
    }
    Collect(session);
  }
  return session;
}

// Whether a value of the state differs from the one a reset host starts with.
template <typename Value>
bool Differs(const Value& value, const Value& start) {
  return !(value == start);
}

}  // namespace

std::string AnswersTheSessionsNeverSet() {
  // Every answer case, with every pick its bytes can make.
  const HostState start;
  std::vector<bool> reached;
  for (int answer = 0; answer < 24; ++answer) {
    for (int pick = 0; pick < 256; ++pick) {
      const uint8_t bytes[] = {static_cast<uint8_t>(answer), static_cast<uint8_t>(pick),
                               static_cast<uint8_t>(pick), static_cast<uint8_t>(pick),
                               static_cast<uint8_t>(pick)};
      Reader in{bytes, sizeof bytes};
      HostState host;
      SetAnswer(in, host);
      std::size_t at = 0;
#define TARVESK_REACHED(Kind, Name, variable, address, Type, argument, meaning) \
  if (reached.size() <= at) reached.push_back(false);                           \
  if (Differs(host.variable, start.variable)) reached[at] = true;               \
  ++at;
      TARVESK_GAME_VALUES(TARVESK_REACHED)
#undef TARVESK_REACHED
    }
  }
  std::string missing;
  std::size_t at = 0;
#define TARVESK_MISSING(Kind, Name, variable, address, Type, argument, meaning) \
  if (!reached[at++]) missing += std::string(missing.empty() ? "" : ", ") + #variable;
  TARVESK_GAME_VALUES(TARVESK_MISSING)
#undef TARVESK_MISSING
  return missing;
}

std::string CheckTickMemory(const uint8_t* data, std::size_t size) {
  const Session plain = Play(data, size, &PlainTick);
  const Session remembering = Play(data, size, &ActivityTick);
  for (std::size_t at = 0; at < plain.record.size() || at < remembering.record.size(); ++at) {
    const std::string expected = at < plain.record.size() ? plain.record[at] : "(nothing)";
    const std::string got = at < remembering.record.size() ? remembering.record[at] : "(nothing)";
    if (expected != got) {
      return "event " + std::to_string(at) + ": the plain tick gave " + expected +
             ", the remembering tick " + got;
    }
  }
  return "";
}

}  // namespace tarvesk::sim
