// The steady tick's memory against the plain composer (tick_memory_check.h): any session the
// input describes must give the same calls into the game and the same Discord updates.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tick_memory_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string difference = tarvesk::sim::CheckTickMemory(data, size);
  if (!difference.empty()) {
    std::fprintf(stderr, "tick memory fuzz: %s\n", difference.c_str());
    std::abort();
  }
  return 0;
}
