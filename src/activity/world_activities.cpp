#include "activity/activity.h"

namespace tarvesk {

void ComposeWorldActivity(int32_t) {}

}  // namespace tarvesk
