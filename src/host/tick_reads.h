// What a tick asks the game, asked all at once at the start of the tick: ReadTick makes the
// composer's calls into the game, in the composer's order, with its presets and arguments,
// and keeps every answer in a TickTape. Two ticks whose tapes are the same compose the same
// texts, so a steady tick can stop there (activity/activity_tick.cpp).
//
// The composer asks through reads::, whose functions have host::'s signatures: while a tape
// is being served they answer from it, and otherwise (a composer function called on its own)
// they call the game as host:: does.
#pragma once

#include <cstdint>

#include "host/game_interface.h"
#include "text/text_buffer.h"

namespace tarvesk {

// One read for each number of TARVESK_GAME_VALUES; the texts have places of their own below.
#define TARVESK_TICK_READ_Out(Name) kRead##Name,
#define TARVESK_TICK_READ_OutWith TARVESK_TICK_READ_Out
#define TARVESK_TICK_READ_OutByHandle TARVESK_TICK_READ_Out
#define TARVESK_TICK_READ_OutByPhase TARVESK_TICK_READ_Out
#define TARVESK_TICK_READ_LowByte TARVESK_TICK_READ_Out
#define TARVESK_TICK_READ_ObjectCall TARVESK_TICK_READ_Out
#define TARVESK_TICK_READ_PointerGlobal TARVESK_TICK_READ_Out
#define TARVESK_TICK_READ_Field TARVESK_TICK_READ_Out
#define TARVESK_TICK_READ_TextByHandle(Name)
#define TARVESK_TICK_READ_Text(Name)
#define TARVESK_TICK_READ_NamePointer(Name)
#define TARVESK_TICK_READ(Kind, Name, variable, address, Type, argument, meaning) \
  TARVESK_TICK_READ_##Kind(Name)
enum TickRead : uint8_t {
  TARVESK_GAME_VALUES(TARVESK_TICK_READ) kTickReads,
};
#undef TARVESK_TICK_READ
#undef TARVESK_TICK_READ_Out
#undef TARVESK_TICK_READ_OutWith
#undef TARVESK_TICK_READ_OutByHandle
#undef TARVESK_TICK_READ_OutByPhase
#undef TARVESK_TICK_READ_LowByte
#undef TARVESK_TICK_READ_ObjectCall
#undef TARVESK_TICK_READ_PointerGlobal
#undef TARVESK_TICK_READ_Field
#undef TARVESK_TICK_READ_TextByHandle
#undef TARVESK_TICK_READ_Text
#undef TARVESK_TICK_READ_NamePointer

// Every answer has a place of its own in the tape, so keeping one is a store, and the places
// are whole 16-byte blocks, so two tapes compare a block at a time.
inline constexpr int kTapeSlots = (kTickReads + 3) / 4 * 4;
static_assert(kTickReads <= 64, "TickTape::made holds one bit per read");

struct TickTape {
  // Each read's answer as its bits, at the read's own place; 0 where this tick did not read it.
  alignas(16) uint32_t values[kTapeSlots];
  // The reads this tick made, bit by TickRead.
  uint64_t made;
  // The texts, in the buffers the composer would have given the game (zeroed, then filled).
  alignas(16) TextBuffer eventName;
  alignas(16) TextBuffer playerName;
  bool playerNameRead;
  // A car name as the host gave it (its copy in a 128-byte buffer, zero after the NUL, valid
  // for this tick), or null.
  const char* carName;
  bool carNameRead;
};

// In the game's floating-point state: a caller that computes takes the plug-in's after it.
void ReadTick(TickTape& tape);

// Same answers, and so the same texts. lastCarName is the car name of the tape `last` was
// read into, as KeepCarName kept it in a 16-byte aligned buffer (its host copy is gone by now).
bool SameReadings(const TickTape& now, const TickTape& last, const TextBuffer& lastCarName);
// The tape's car name for a later SameReadings: the whole buffer, the empty name for none.
void KeepCarName(TextBuffer& kept, const TickTape& tape);

// Answers reads:: from tape until called with null.
void ServeReadings(const TickTape* tape);
// Reads the composer asked for that the tape did not hold (0 unless ReadTick and the composer
// disagree); each was answered by the game itself. For tests.
int MissedReads();

namespace reads {

TARVESK_GAME_VALUES(TARVESK_DECLARE_GAME_VALUE)

}  // namespace reads
}  // namespace tarvesk
