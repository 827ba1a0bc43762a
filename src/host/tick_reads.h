// What a tick asks the game, asked all at once at the start of the tick: ReadTick makes the
// composer's calls into the game, in the composer's order, with its presets and arguments,
// and keeps every answer as this tick's readings. Two ticks that read the same compose the
// same texts, so a steady tick can stop there (activity/activity_tick.cpp): ReadTick compares
// every answer with the readings the presence was last composed from (KeepReadings) as it
// keeps it.
//
// The composer asks through reads::, whose functions have host::'s signatures: while this
// tick's readings are being served they answer from them, and otherwise (a composer function
// called on its own) they call the game as host:: does.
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

// Makes the composer's calls into the game and keeps every answer. True when every answer,
// text and car name is the one the readings kept by KeepReadings hold (false while none are
// kept): then composing would give the same texts. In the game's floating-point state: a
// caller that computes takes the plug-in's after it.
bool ReadTick();
// This tick's readings become the ones later ticks are compared with.
void KeepReadings();

// While on, reads:: answers from this tick's readings.
void ServeReadings(bool on);
// Reads the composer asked for that this tick's readings did not hold (0 unless ReadTick and
// the composer disagree); each was answered by the game itself. For tests.
int MissedReads();

namespace reads {

TARVESK_GAME_VALUES(TARVESK_DECLARE_GAME_VALUE)

}  // namespace reads
}  // namespace tarvesk
