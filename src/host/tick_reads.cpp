#include "host/tick_reads.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>
#include <type_traits>

#include "host/floating_point.h"
#include "host/game_values.h"
#include "host/host.h"
#include "text/text_blocks.h"

namespace tarvesk {
namespace {

using host::PluginFloatingPoint;

// The composer's own constants for the choices ReadTick has to make the same way.
constexpr int32_t kCurrentRace = -1;
constexpr int32_t kPlayerNameLimit = 32;
constexpr uint32_t kFixedCarRaceHandle = 0x99C27E3Bu;
constexpr float kCooldownThreshold = 0.001f;

static_assert(kTickReads <= 64, "TickTape::made holds one bit per read");

// The readings of one tick.
struct alignas(16) TickTape {
  // Each read's answer as its bits, at the read's own place, so that keeping one is a store;
  // the places of reads the tick did not make hold what earlier ticks left there.
  uint32_t values[kTickReads];
  // The reads the tick made, bit by TickRead, in 32-bit words: keeping a read sets one bit
  // with one instruction.
  uint32_t made[2];
  // Nonzero when an answer differed from the kept readings' answer to the same read.
  uint32_t differs;
  // The texts, in the buffers the composer would have given the game (zeroed, then filled).
  alignas(16) TextBuffer eventName;
  alignas(16) TextBuffer playerName;
  bool playerNameRead;
  // A car name as the host gave it (its copy in a 128-byte buffer, zero after the NUL, valid
  // for this tick), or null.
  const char* carName;
  bool carNameRead;
};

// This tick's readings, and the ones the presence was last composed from with their car name
// (the host's copy of it is overwritten by the next read). At fixed addresses, so that keeping
// an answer and comparing it with the kept one are instructions on constant addresses.
TickTape now;
TickTape kept;
alignas(16) TextBuffer keptCarName;
bool keptAny = false;

// All ones where the `size` bytes at a and at b (16-byte aligned) are the same, compared 16 at a
// time (SSE2 integer compares, which the floating-point state does not touch). A text's bytes
// after its NUL count too, which only ever takes two equal texts for different ones. Not the
// shared SameBlock (text/text_blocks.h): b's blocks are loaded aligned here, so that each
// compare takes its block straight from memory instead of after a move of its own.
__m128i SameBlocks(const void* a, const void* b, std::size_t size) {
  __m128i same = _mm_set1_epi8(-1);
  for (std::size_t at = 0; at < size; at += 16) {
    const __m128i left = _mm_loadu_si128(static_cast<const __m128i*>(a) + at / 16);
    const __m128i right = _mm_load_si128(static_cast<const __m128i*>(b) + at / 16);
    same = _mm_and_si128(same, _mm_cmpeq_epi8(left, right));
  }
  return same;
}

__m128i Block(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
__m128i AlignedBlock(const char* at) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(at));
}

// The same for two texts in 128-byte buffers, b's 16-byte aligned: 32 bytes at a time, up to
// the 32 that hold a's NUL (then b's text ends at the same byte, or they differ before it).
__m128i SameTextBlocks(const char* a, const char* b) {
  __m128i same = _mm_set1_epi8(-1);
#pragma GCC unroll 4
  for (std::size_t at = 0; at < kTextSize; at += 32) {
    const __m128i first = Block(a + at);
    const __m128i second = Block(a + at + 16);
    same = _mm_and_si128(same, _mm_cmpeq_epi8(first, AlignedBlock(b + at)));
    same = _mm_and_si128(same, _mm_cmpeq_epi8(second, AlignedBlock(b + at + 16)));
    // A 0 in either block is a 0 in their bytewise minimum.
    const __m128i ends = _mm_cmpeq_epi8(_mm_min_epu8(first, second), _mm_setzero_si128());
    if (_mm_movemask_epi8(ends) != 0) break;
  }
  return same;
}

// Kept, and compared with the kept readings' answer to the same read (SameReadings says why
// that is enough).
void Keep(TickTape& tape, TickRead read, uint32_t bits) {
  tape.values[read] = bits;
  tape.made[read / 32] |= 1u << (read % 32);
  tape.differs |= bits ^ kept.values[read];
}
void Keep(TickTape& tape, TickRead read, int32_t value) {
  Keep(tape, read, static_cast<uint32_t>(value));
}
void Keep(TickTape& tape, TickRead read, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  Keep(tape, read, bits);
}

// A game routine that answers through its first argument: preset to 0, called, kept.
template <typename Value, typename... Arguments>
Value KeepAnswer(TickTape& tape, TickRead read, void (*routine)(Value*, Arguments...),
                 std::type_identity_t<Arguments>... arguments) {
  Value value = 0;
  routine(&value, arguments...);
  Keep(tape, read, value);
  return value;
}

void KeepCarName(TickTape& tape, const char* name) {
  tape.carName = name;
  tape.carNameRead = true;
}

// The composer's test, in the plug-in's floating-point state like all its computing (ReadTick
// itself runs in the game's, as its calls into the game do).
bool InCooldown(float escapeTimer, float reference) {
  const PluginFloatingPoint floatingPoint;
  // The compiler may move arithmetic across the MXCSR write; the values pass through this
  // barrier after it, so the subtraction and the test cannot run before it.
  asm volatile("" : "+x"(escapeTimer), "+x"(reference));
  bool cooldown = std::fabs(reference - escapeTimer) > kCooldownThreshold;
  asm volatile("" : "+r"(cooldown));
  return cooldown;
}

// A chase that is on: the clocks, and the bounty's figures outside the cooldown.
void ReadPursuit(TickTape& tape) {
  const float escapeTimer = KeepAnswer(tape, kReadEscapeTimer, host::GetEscapeTimer);
  const float reference =
      KeepAnswer(tape, kReadEscapeTimerReference, host::GetEscapeTimerReference);
  if (InCooldown(escapeTimer, reference)) return;
  KeepAnswer(tape, kReadBounty, host::GetBounty);
  KeepAnswer(tape, kReadHeatLevel, host::GetHeatLevel, 0);
  KeepAnswer(tape, kReadCostToState, host::GetCostToState);
  KeepAnswer(tape, kReadCopsDisabled, host::GetCopsDisabled);
}

bool ReadBusted(TickTape& tape) {
  return KeepAnswer(tape, kReadBustedFlag, host::GetBustedFlag) != 0;
}

void ReadRaceCar(TickTape& tape, uint32_t raceHandle) {
  if (KeepAnswer(tape, kReadRaceCarIsWorldCar, host::GetRaceCarIsWorldCar, raceHandle) != 0) {
    if (raceHandle != kFixedCarRaceHandle)
      KeepCarName(tape, host::WorldCarNameUnlessHeld(keptCarName));
    return;
  }
  if (KeepAnswer(tape, kReadRaceCarIsModel, host::GetRaceCarIsModel, raceHandle) != 0) {
    KeepAnswer(tape, kReadRaceCarModel, host::GetRaceCarModel, raceHandle);
    return;
  }
  KeepCarName(tape, host::RaceCarNameUnlessHeld(keptCarName));
}

void ReadRaceType(TickTape& tape, int32_t raceType, uint32_t raceHandle, uint32_t status) {
  switch (raceType) {
    case kCircuit:
    case kRaceWars:
      Keep(tape, kReadPlayerLapsCompleted, status != 0 ? host::PlayerLapsCompleted(status) : 0);
      KeepAnswer(tape, kReadLapCount, host::GetLapCount, raceHandle);
      return;
    case kSprint:
    case kCanyonSprint:
      KeepAnswer(tape, kReadCompletion, host::GetCompletion, 0);
      return;
    case kDrift:
    case kCanyonDrift:
      KeepAnswer(tape, kReadDriftScore, host::GetDriftScore, 0);
      return;
    case kCheckpoint:
      KeepAnswer(tape, kReadCheckpointCounter, host::GetCheckpointCounter, 0);
      KeepAnswer(tape, kReadLapCount, host::GetLapCount, raceHandle);
      KeepAnswer(tape, kReadTimeLeft, host::GetTimeLeft, 0);
      return;
    case kSpeedtrap:
      KeepAnswer(tape, kReadSpeed, host::GetSpeed, 0);
      KeepAnswer(tape, kReadUnits, host::GetUnits);
      return;
    case kCanyonDuel: {
      const int32_t phase = KeepAnswer(tape, kReadDuelPhase, host::GetDuelPhase, raceHandle);
      float points = 0.0f;
      host::GetDuelPoints(&points, 0, phase);
      Keep(tape, kReadDuelPoints, points);
      KeepAnswer(tape, kReadDuelDistance, host::GetDuelDistance, 3);
      KeepAnswer(tape, kReadUnits, host::GetUnits);
      return;
    }
    default:
      return;
  }
}

void ReadRace(TickTape& tape, int32_t raceType, uint32_t raceHandle) {
  int32_t gate = -1;
  host::GetRaceGate(&gate, raceHandle);
  Keep(tape, kReadRaceGate, gate);
  if (gate < 0) return;
  const uint32_t status = host::PlayerRaceStatus();
  Keep(tape, kReadPlayerRaceStatus, status);
  if (status != 0) Keep(tape, kReadPlayerPlace, host::PlayerPlace(status));

  if (raceType == kPursuitChallenge) {
    if (!ReadBusted(tape)) ReadPursuit(tape);
  } else {
    ReadRaceType(tape, raceType, raceHandle, status);
  }
  ReadRaceCar(tape, raceHandle);
  KeepAnswer(tape, kReadRaceFinished, host::GetRaceFinished, 0);
}

bool IsPlaceholderPlayer(const TextBuffer& name) { return std::strcmp(name, "Player") == 0; }

void ReadFrontEnd(TickTape& tape) {
  if (IsPlaceholderPlayer(tape.playerName)) return;
  KeepAnswer(tape, kReadCash, host::GetCash);
  const uint32_t frontEnd = host::FrontEndObject();
  Keep(tape, kReadFrontEndObject, frontEnd);
  if (frontEnd == 0) return;
  const int32_t worldMode = host::GetWorldMode(frontEnd);
  Keep(tape, kReadWorldMode, worldMode);
  // One variable receives every completion, as in the composer.
  float completion = 0.0f;
  switch (worldMode) {
    case kSafehouseMode1:
    case kSafehouseMode2:
    case kSafehouseMode3:
    case kSafehouseMode9:
      host::GetCareerCompletion(&completion);
      Keep(tape, kReadCareerCompletion, completion);
      return;
    case kMainMenuMode:
      host::GetChallengeSeriesCompletion(&completion);
      Keep(tape, kReadChallengeSeriesCompletion, completion);
      host::GetGameCompletion(&completion);
      Keep(tape, kReadGameCompletion, completion);
      return;
    default:
      return;
  }
}

void ReadWorld(TickTape& tape, int32_t raceType) {
  ZeroBlocks(tape.playerName, sizeof tape.playerName);
  host::GetPlayerName(tape.playerName, kPlayerNameLimit);
  tape.playerNameRead = true;
  const bool inWorld = host::InWorld();
  Keep(tape, kReadInWorld, static_cast<int32_t>(inWorld));
  if (!inWorld) {
    ReadFrontEnd(tape);
    return;
  }
  KeepCarName(tape, host::WorldCarNameUnlessHeld(keptCarName));
  if (KeepAnswer(tape, kReadPursuitPresent, host::GetPursuitPresent, -1) == 0) return;
  if (raceType == kPursuitEnd) return;
  if (!ReadBusted(tape)) ReadPursuit(tape);
}

const TickTape* served = nullptr;
int missedReads = 0;

// The tape's answer for one read, or null when this tick's tape does not hold it.
const uint32_t* Served(TickRead read) {
  if (served == nullptr) return nullptr;
  if ((served->made[read / 32] >> (read % 32) & 1) != 0) return &served->values[read];
  ++missedReads;
  return nullptr;
}

template <typename Value>
bool Answer(TickRead read, Value* out) {
  const uint32_t* bits = Served(read);
  if (bits == nullptr) return false;
  std::memcpy(out, bits, sizeof *out);
  return true;
}

template <typename Value>
Value Answered(TickRead read, Value (*live)()) {
  Value value;
  return Answer(read, &value) ? value : live();
}

void ReadAnswers(TickTape& tape) {
  tape.made[0] = 0;
  tape.made[1] = 0;
  tape.differs = 0;
  tape.playerNameRead = false;
  tape.carNameRead = false;
  tape.carName = nullptr;

  uint32_t raceHandle = 0;
  ZeroBlocks(tape.eventName, sizeof tape.eventName);
  int32_t raceType = -1;
  host::GetRaceHandle(&raceHandle, kCurrentRace);
  Keep(tape, kReadRaceHandle, raceHandle);
  host::GetEventName(tape.eventName, static_cast<int32_t>(sizeof tape.eventName), raceHandle);
  host::GetRaceType(&raceType, raceHandle);
  Keep(tape, kReadRaceType, raceType);

  if (raceType > 0) {
    ReadRace(tape, raceType, raceHandle);
  } else {
    ReadWorld(tape, raceType);
  }
}

// Against the kept readings, which ReadAnswers compared the answers with as it kept them.
bool SameReadings() {
  // Which read comes next follows from the answers (and the player name) before it, so while
  // every answer equals the kept one to the same read, the kept tick made that same read too:
  // with no answer differing, both made the same reads and got the same answers.
  if (!keptAny || now.differs != 0) return false;
  __m128i same = SameTextBlocks(now.eventName, kept.eventName);
  // The composer is given the player name's first kPlayerNameLimit bytes, no more.
  if (now.playerNameRead) {
    same = _mm_and_si128(same, SameBlocks(now.playerName, kept.playerName, kPlayerNameLimit));
  }
  // The host hands back the kept name itself when the game's name is that text.
  if (now.carNameRead && now.carName != keptCarName) {
    static const TextBuffer kNoName = {};
    same = _mm_and_si128(
        same, SameTextBlocks(now.carName != nullptr ? now.carName : kNoName, keptCarName));
  }
  return _mm_movemask_epi8(same) == 0xFFFF;
}

}  // namespace

bool ReadTick() {
  ReadAnswers(now);
  return SameReadings();
}

void KeepReadings() {
  CopyBlocks(&kept, &now, sizeof kept);
  if (now.carName != nullptr) {
    CopyBlocks(keptCarName, now.carName, kTextSize);
  } else {
    ZeroBlocks(keptCarName, kTextSize);
  }
  keptAny = true;
}

void ServeReadings(bool on) { served = on ? &now : nullptr; }
int MissedReads() { return missedReads; }

namespace reads {

// Each entry of TARVESK_GAME_VALUES answered from the tape being served, or by the game.
#define TICK_READ_Out(Name, variable, Type)                  \
  void Get##Name(Type* value) {                              \
    if (!Answer(kRead##Name, value)) host::Get##Name(value); \
  }
#define TICK_READ_OutWith(Name, variable, Type)                        \
  void Get##Name(Type* value, int32_t argument) {                      \
    if (!Answer(kRead##Name, value)) host::Get##Name(value, argument); \
  }
#define TICK_READ_OutByHandle(Name, variable, Type)                      \
  void Get##Name(Type* value, uint32_t raceHandle) {                     \
    if (!Answer(kRead##Name, value)) host::Get##Name(value, raceHandle); \
  }
#define TICK_READ_OutByPhase(Name, variable, Type)                                \
  void Get##Name(Type* value, int32_t argument, int32_t duelPhase) {              \
    if (!Answer(kRead##Name, value)) host::Get##Name(value, argument, duelPhase); \
  }
#define TICK_READ_TextByHandle(Name, variable, Type)                    \
  void Get##Name(char* buffer, int32_t size, uint32_t raceHandle) {     \
    if (served == nullptr || size != static_cast<int32_t>(kTextSize)) { \
      host::Get##Name(buffer, size, raceHandle);                        \
      return;                                                           \
    }                                                                   \
    std::memcpy(buffer, served->variable, kTextSize);                   \
  }
#define TICK_READ_Text(Name, variable, Type)                                                       \
  void Get##Name(char* buffer, int32_t size) {                                                     \
    if (served == nullptr || !served->variable##Read || size != host_address::k##Name##Argument) { \
      if (served != nullptr) ++missedReads;                                                        \
      host::Get##Name(buffer, size);                                                               \
      return;                                                                                      \
    }                                                                                              \
    std::memcpy(buffer, served->variable, static_cast<std::size_t>(size));                         \
  }
#define TICK_READ_LowByte(Name, variable, Type)                       \
  bool Name() {                                                       \
    int32_t answer;                                                   \
    return Answer(kRead##Name, &answer) ? answer != 0 : host::Name(); \
  }
#define TICK_READ_ObjectCall(Name, variable, Type)                        \
  Type Get##Name(uint32_t object) {                                       \
    Type value;                                                           \
    return Answer(kRead##Name, &value) ? value : host::Get##Name(object); \
  }
#define TICK_READ_PointerGlobal(Name, variable, Type) \
  uint32_t Name() { return Answered(kRead##Name, host::Name); }
// Both car names share the tape's one car name: a tick reads one of them at most.
#define TICK_READ_NamePointer(Name, variable, Type)                       \
  const char* Name() {                                                    \
    if (served != nullptr && served->carNameRead) return served->carName; \
    if (served != nullptr) ++missedReads;                                 \
    return host::Name();                                                  \
  }
#define TICK_READ_Field(Name, variable, Type)                        \
  Type Name(uint32_t object) {                                       \
    Type value;                                                      \
    return Answer(kRead##Name, &value) ? value : host::Name(object); \
  }
#define TICK_READ(Kind, Name, variable, address, Type, argument, meaning) \
  TICK_READ_##Kind(Name, variable, Type)
TARVESK_GAME_VALUES(TICK_READ)

}  // namespace reads
}  // namespace tarvesk
