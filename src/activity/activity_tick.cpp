#include "activity/activity.h"

#include "host/host.h"

namespace tarvesk {

TARVESK_CDECL int32_t ActivityTick(float value) {
  const int32_t result = host::CallTickRoutine(value);
  return result;
}


}  // namespace tarvesk
