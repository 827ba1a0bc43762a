#include "activity/location_hooks.h"

#include <cstring>

#include "host/host.h"
#include "readouts/text_rules.h"

namespace tarvesk {

TextBuffer LocationName = {};
int32_t HoldFlag = 0;
uint32_t LocationUpdates = 0;

TARVESK_THISCALL const char* LocationNameHook(void* object) {
  const char* name = host::CallLocationNameRoutine(object);
  // What the game hands over is untrusted: a pointer that is no readable text (null, junk, an
  // unmapped page) keeps the last name rather than faulting inside the game's thread.
  TextBuffer given;
  if (host::CopyLocationName(given, name)) {
    if (given[0] != '\0') TitleCaseName(given);
    // The game hands the same name over and over; only a new one is news for the tick.
    if (std::strcmp(given, LocationName) != 0) {
      CopyText(LocationName, given);
      ++LocationUpdates;
    }
  }
  return name;
}

TARVESK_THISCALL int32_t HoldSetHook(void* object, int32_t argument) {
  const int32_t result = host::CallHoldSetRoutine(object, argument);
  HoldFlag = 1;
  return result;
}

TARVESK_THISCALL int32_t HoldClearHook(void* object, int32_t argument) {
  const int32_t result = host::CallHoldClearRoutine(object, argument);
  HoldFlag = 0;
  return result;
}

}  // namespace tarvesk
