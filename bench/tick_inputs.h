// What the game hands over on each path of a tick, in three sets of inputs: the benchmark's
// own (the first names of the tables, small numbers), realistic names and readings, and the
// longest names the tables hold with the largest readings the plug-in prints itself. Plain
// data, so that the Wine programs (against the simulated game at the game's addresses) and
// the native tests (against the simulated host) play the very same ticks.
#pragma once

#include <cstdint>

#include "host/game_interface.h"

namespace tarvesk::bench {

// The two Latin-1 sets give event, car and location 127-byte names of bytes that double in
// UTF-8 (every byte 0xE9, or 'A' and 0xE9 by turns), so that each is cut where it is sent;
// their numbers are the realistic ones.
enum class InputSet : int { kBenchmark, kRealistic, kLongest, kLatin1, kLatin1Mixed };
inline constexpr int kInputSets = 5;
const char* InputSetName(InputSet set);

// One field per entry of TARVESK_GAME_VALUES (host/game_interface.h), named as its scenario
// variable: the value a routine writes (every routine writes one: nothing is left to the
// plug-in's presets), a text or a car name (null: the routine writes nothing, the global holds
// 0), whether a pointer global leads to the simulated game's object, a field's or an answer's
// value.
#define TARVESK_TICK_INPUT_Out(Type, variable) Type variable;
#define TARVESK_TICK_INPUT_OutWith TARVESK_TICK_INPUT_Out
#define TARVESK_TICK_INPUT_OutByHandle TARVESK_TICK_INPUT_Out
#define TARVESK_TICK_INPUT_OutByPhase TARVESK_TICK_INPUT_Out
#define TARVESK_TICK_INPUT_TextByHandle(Type, variable) const char* variable;
#define TARVESK_TICK_INPUT_Text TARVESK_TICK_INPUT_TextByHandle
#define TARVESK_TICK_INPUT_NamePointer TARVESK_TICK_INPUT_TextByHandle
#define TARVESK_TICK_INPUT_LowByte TARVESK_TICK_INPUT_Out
#define TARVESK_TICK_INPUT_ObjectCall TARVESK_TICK_INPUT_Out
#define TARVESK_TICK_INPUT_Field TARVESK_TICK_INPUT_Out
#define TARVESK_TICK_INPUT_PointerGlobal(Type, variable) bool variable;
#define TARVESK_TICK_INPUT(Kind, Name, variable, address, Type, argument, meaning) \
  TARVESK_TICK_INPUT_##Kind(Type, variable)

struct TickInputs {
  // Given to the hooks before the tick: the location routine's answer ("" for no call).
  char location[128];
  TARVESK_GAME_VALUES(TARVESK_TICK_INPUT)
};

#undef TARVESK_TICK_INPUT
#undef TARVESK_TICK_INPUT_Out
#undef TARVESK_TICK_INPUT_OutWith
#undef TARVESK_TICK_INPUT_OutByHandle
#undef TARVESK_TICK_INPUT_OutByPhase
#undef TARVESK_TICK_INPUT_TextByHandle
#undef TARVESK_TICK_INPUT_Text
#undef TARVESK_TICK_INPUT_NamePointer
#undef TARVESK_TICK_INPUT_LowByte
#undef TARVESK_TICK_INPUT_ObjectCall
#undef TARVESK_TICK_INPUT_Field
#undef TARVESK_TICK_INPUT_PointerGlobal

struct TickPath {
  const char* name;
  void (*setUp)(TickInputs& inputs, InputSet set);
  // Moves one value this path shows away from its value in base and back on the next tick,
  // so that every tick publishes; the text keeps its length.
  void (*change)(TickInputs& inputs, const TickInputs& base, int tick);
};

const TickPath* TickPaths();
int TickPathCount();

TickInputs InputsFor(const TickPath& path, InputSet set);

}  // namespace tarvesk::bench
