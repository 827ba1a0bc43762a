#include "readouts/text_rules.h"

namespace tarvesk {

void TitleCaseName(char*) {}

}  // namespace tarvesk
