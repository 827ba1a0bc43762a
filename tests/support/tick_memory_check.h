// The property that lets a steady tick stop after reading: whatever the game answers and
// whenever the hooks run, ActivityTick (which remembers what it composed from) makes the same
// calls into the game and sends Discord the same updates as a plain tick that reads, composes
// and publishes every time. Shared by unit tests (random and written-out sessions) and a fuzz
// target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvesk::sim {

// Op codes from this one on set the hostile answers (long names, unterminated names, moved
// objects, texts that fill their buffer, location pointers that lead nowhere); below it, an
// op code's value modulo 8 says what happens.
inline constexpr uint8_t kHostileOps = 248;

// The game values of TARVESK_GAME_VALUES that no session can change (SetAnswer lists the
// answers by hand, grouped so that kept inputs keep their meaning): "" when it reaches them
// all, else their scenario names.
std::string AnswersTheSessionsNeverSet();

// Plays the session the bytes describe once with each tick; "" when both agree, else what
// differed first.
std::string CheckTickMemory(const uint8_t* data, std::size_t size);

}  // namespace tarvesk::sim
