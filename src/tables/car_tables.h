// Car display name -> brand key of the make's image, and model key -> car display name.
#pragma once

#include "tables/lookup_table.h"

namespace tarvesk {

extern const TextTable<57> CarBrandKeys;
extern const NumberTable<45> CarModelNames;

}  // namespace tarvesk
