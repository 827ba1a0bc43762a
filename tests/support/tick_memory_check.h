// The property that lets a steady tick stop after reading: whatever the game answers and
// whenever the hooks run, ActivityTick (which remembers what it composed from) makes the same
// calls into the game and sends Discord the same updates as PlainActivityTick (which composes
// every tick). Shared by a unit test (random sessions) and a fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvesk::sim {

// Plays the session the bytes describe once with each tick; "" when both agree, else what
// differed first.
std::string CheckTickMemory(const uint8_t* data, std::size_t size);

}  // namespace tarvesk::sim
