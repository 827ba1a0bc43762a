// The game as the composer sees it: one function per host routine or global. The composer
// never casts an address: host.windows.cpp performs the real calls, and the tests link a
// simulated host instead. What the game hands over is untrusted: checked_reads.cpp (shared by
// the plug-in and the tests) reads globals and objects only where memory is readable, and
// terminates every text.
#pragma once

#include <cstdint>

#include "host/game_interface.h"
#include "host/host_conventions.h"
#include "text/text_buffer.h"

namespace tarvesk::host {

// The hooked routines' own code, reached through HostHookTable (after installation, the
// trampolines). Handlers call these first and return their result unchanged.
int32_t CallTickRoutine(float value);
const char* CallLocationNameRoutine(void* object);
// The text the location-name routine returned, copied into `name`: up to its NUL, at most 127
// bytes, and never past the end of the readable memory it lies in; always terminated. False,
// with `name` untouched, when the pointer is no readable text: null, not above 0 as a signed
// 32-bit number, or not readable (the answer kept per pointer value, as for a pointer global).
bool CopyLocationName(TextBuffer& name, const char* returned);
// A car name the caller holds already: its copy (16-byte aligned, 0 from its NUL to the end of
// its 128 bytes, as the copies below are) and its length.
struct HeldName {
  const char* text;
  uint32_t length;
};
// WorldCarName and RaceCarName for a caller that holds a car name: held.text itself when the
// game's name is that text and all 128 bytes from its start are readable (as in the game's car
// objects), which then needs no copy; otherwise what WorldCarName or RaceCarName gives, which
// may be the same text.
const char* WorldCarNameUnlessHeld(const HeldName& held);
const char* RaceCarNameUnlessHeld(const HeldName& held);
int32_t CallHoldClearRoutine(void* object, int32_t argument);
int32_t CallHoldSetRoutine(void* object, int32_t argument);

// One function per entry of TARVESK_GAME_VALUES (game_interface.h), which says what each
// value means. A routine's function takes exactly what the game's routine takes, in the
// game's order; the out-value must be preset, since a routine may write nothing.
//
// The globals, the fields and the text routines are read by checked_reads.cpp, so that no value
// the game holds can make us fault or read past a buffer: a pointer global gives its address
// only when it is a usable object (above 0 as a signed number, and readable), else 0; a car
// name is a terminated copy (at most 127 bytes, 0 from its NUL to the end of its 128-byte
// buffer, valid until the next call of the same function), or null when the global does not
// lead to a readable name; a text routine's buffer is terminated by us at buffer[size - 1],
// since the game's copy may fill all size bytes.
TARVESK_GAME_VALUES(TARVESK_DECLARE_GAME_VALUE)

}  // namespace tarvesk::host
