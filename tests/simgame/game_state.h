// What the simulated game holds at a moment of the session: the value each routine hands
// over (or that it writes nothing), what its globals point at, and what the four hooked
// routines return. The scenario changes it between the game's calls.
#pragma once

#include <stdint.h>

#include "host/game_interface.h"

namespace simgame {

inline constexpr int kTextCapacity = 1024;

struct OptionalInt {
  bool set;
  int32_t value;
};
struct OptionalFloat {
  bool set;
  float value;
};
// A text the game holds: for a routine that fills a buffer, unset means it writes nothing;
// for a car name, unset means the pointer global holds 0.
struct OptionalText {
  bool set;
  char text[kTextCapacity];
};

// Where a pointer global leads when it is not the simulated game's own object.
enum class Unreadable : uint8_t {
  kNone,      // the raw value stands
  kUnmapped,  // a page that is reserved but not committed
  kGuard,     // a committed page with PAGE_GUARD, which faults once when touched
};

// A global that holds an object's address: the simulated game's own object when valid,
// otherwise the raw value given (0, or an address the plug-in must not read through), or the
// address of an unmapped or guard page of the simulated game.
struct PointerGlobal {
  bool valid;
  uint32_t raw;
  Unreadable page;
};

// The optional form of a value a routine writes through its pointer.
template <typename Type>
struct OptionalValue;
template <>
struct OptionalValue<int32_t> {
  using Field = OptionalInt;
};
// The race handle: 32 bits, written signed or unsigned.
template <>
struct OptionalValue<uint32_t> {
  using Field = OptionalInt;
};
template <>
struct OptionalValue<float> {
  using Field = OptionalFloat;
};

struct GameState {
  // The hooked routines' own results.
  int32_t tickResult;
  int32_t holdSetResult;
  int32_t holdClearResult;

  // One field per entry of TARVESK_GAME_VALUES (host/game_interface.h): what the routine
  // writes (unset: nothing), what the global points at, the object field, the answer.
#define SIM_STATE_Out(Type, variable) OptionalValue<Type>::Field variable;
#define SIM_STATE_OutWith SIM_STATE_Out
#define SIM_STATE_OutByHandle SIM_STATE_Out
#define SIM_STATE_OutByPhase SIM_STATE_Out
#define SIM_STATE_TextByHandle(Type, variable) OptionalText variable;
#define SIM_STATE_Text SIM_STATE_TextByHandle
#define SIM_STATE_NamePointer SIM_STATE_TextByHandle
#define SIM_STATE_LowByte(Type, variable) uint8_t variable;  // the answer in AL
#define SIM_STATE_ObjectCall(Type, variable) Type variable;
#define SIM_STATE_Field SIM_STATE_ObjectCall
#define SIM_STATE_PointerGlobal(Type, variable) PointerGlobal variable;
#define SIM_STATE(Kind, Name, variable, address, Type, argument, meaning) \
  SIM_STATE_##Kind(Type, variable)
  TARVESK_GAME_VALUES(SIM_STATE)
#undef SIM_STATE
#undef SIM_STATE_Out
#undef SIM_STATE_OutWith
#undef SIM_STATE_OutByHandle
#undef SIM_STATE_OutByPhase
#undef SIM_STATE_TextByHandle
#undef SIM_STATE_Text
#undef SIM_STATE_NamePointer
#undef SIM_STATE_LowByte
#undef SIM_STATE_ObjectCall
#undef SIM_STATE_Field
#undef SIM_STATE_PointerGlobal

  // Nonzero: the routines that fill a buffer copy like strncpy, so a text of the buffer's size
  // or longer fills it whole and leaves no NUL.
  int32_t textsFillBuffer;

  // The car objects the car-name globals point at while a name is set: their usual place
  // when not valid and 0 (the start), else as for any pointer global; and, when nonzero, the
  // name without a NUL, its last byte the last readable one before an unmapped page (world)
  // or a guard page (race).
  PointerGlobal worldCarObject, raceCarObject;
  int32_t worldCarNameUnterminated, raceCarNameUnterminated;
};

// The game at the start of a session: every routine writes nothing, every pointer global
// holds 0, every result is 0.
GameState& Game();

}  // namespace simgame
