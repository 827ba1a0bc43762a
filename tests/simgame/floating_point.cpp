#include "floating_point.h"

#include "sim_log.h"

namespace simgame {
namespace {

// MXCSR's low six bits are the sticky flags, so 0x1FA0 and 0x1F80 compare equal once masked.
constexpr uint32_t kMxcsrFlags = 0x3F;

// Each of the game's threads has a state of its own, which the plug-in must leave alone there.
thread_local FloatingPointState expected;
// A thread (or a program: the tick-rate benchmark) that never set a state checks nothing.
thread_local bool stateSet = false;

uint16_t ReadX87Control() {
  uint16_t control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  return control;
}

uint32_t ReadMxcsr() {
  uint32_t mxcsr = 0;
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  return mxcsr;
}

// The x87 tag word: 0xFFFF when every register of the stack is empty.
uint16_t ReadX87Tags() {
  // The 32-bit protected-mode environment is 28 bytes, with the tag word in the third dword.
  // fnstenv masks all x87 exceptions after storing, so fldenv must put the control word back.
  uint32_t environment[7];
  asm volatile("fnstenv %0\n\tfldenv %0" : "+m"(environment));
  return static_cast<uint16_t>(environment[2]);
}

}  // namespace

void SetFloatingPointState(const FloatingPointState& state) {
  expected = state;
  stateSet = true;
  uint16_t control = state.x87Control;
  uint32_t mxcsr = state.mxcsr;
  // fninit empties the register stack but also resets the control word, so fldcw has to come after
  // it.
  asm volatile("fninit\n\tfldcw %0\n\tldmxcsr %1" : : "m"(control), "m"(mxcsr));
}

void CheckFloatingPointInside(uint32_t routine) {
  if (!stateSet) return;
  const uint16_t control = ReadX87Control();
  const uint32_t mxcsr = ReadMxcsr();
  if (control != expected.x87Control) {
    Fail("0x%06X ran under x87 control word 0x%04X, the game set 0x%04X", routine, control,
         expected.x87Control);
  }
  if ((mxcsr & ~kMxcsrFlags) != (expected.mxcsr & ~kMxcsrFlags)) {
    Fail("0x%06X ran under MXCSR 0x%08X, the game set 0x%08X", routine,
         static_cast<unsigned>(mxcsr), static_cast<unsigned>(expected.mxcsr));
  }
}

void CheckFloatingPointState(const char* after) {
  if (!stateSet) return;
  const uint16_t control = ReadX87Control();
  const uint32_t mxcsr = ReadMxcsr();
  const uint16_t tags = ReadX87Tags();
  bool changed = false;
  if (control != expected.x87Control) {
    Fail("x87 control word 0x%04X after %s, the game set 0x%04X", control, after,
         expected.x87Control);
    changed = true;
  }
  if ((mxcsr & ~kMxcsrFlags) != (expected.mxcsr & ~kMxcsrFlags)) {
    Fail("MXCSR 0x%08X after %s, the game set 0x%08X", static_cast<unsigned>(mxcsr), after,
         static_cast<unsigned>(expected.mxcsr));
    changed = true;
  }
  if (tags != 0xFFFF) {
    Fail("the x87 register stack is not empty after %s (tag word 0x%04X)", after, tags);
    changed = true;
  }
  if (changed) SetFloatingPointState(expected);
}

}  // namespace simgame
