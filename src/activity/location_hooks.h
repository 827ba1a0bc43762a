// Three small handlers that capture game events for later ticks; none of them publishes.
#pragma once

#include <cstdint>

#include "host/host_conventions.h"
#include "text/text_buffer.h"

namespace tarvesk {

// The title-cased name the game last gave for the player's location ("" until then).
extern TextBuffer LocationName;
// Raised by the game's hold-set routine, lowered by its hold-clear routine; the last call wins.
extern int32_t HoldFlag;
// Counts the changes of LocationName by the hook: a tick that finds it unchanged knows the
// name is the same.
extern uint32_t LocationUpdates;

TARVESK_THISCALL const char* LocationNameHook(void* object);
TARVESK_THISCALL int32_t HoldSetHook(void* object, int32_t argument);
TARVESK_THISCALL int32_t HoldClearHook(void* object, int32_t argument);

}  // namespace tarvesk
