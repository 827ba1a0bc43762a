// A game session written as text, one step per line (the format is described in
// tests/simgame/README.md). The whole file is read and checked before anything runs, so a
// bad line stops the run before the game starts and before a log exists.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "game_state.h"

namespace simgame {

enum class StepKind {
  kSet,              // set NAME VALUE
  kUnset,            // unset NAME: the routine writes nothing / the pointer global holds 0
  kTick,             // tick [VALUE], ticks COUNT [VALUE]
  kLocation,         // location TEXT|null|VALUE|unmapped|unterminated TEXT
  kHoldSet,          // holdset [ARGUMENT]
  kHoldClear,        // holdclear [ARGUMENT]
  kWaitBoot,         // wait-boot
  kSleep,            // sleep MILLISECONDS
  kSpawnThread,      // spawn-thread: a thread starts and ends (attach and detach notifications)
  kFloatingPoint,    // fpu X87CONTROL MXCSR: the game switches its floating-point state
  kThreadLocations,  // thread-locations X87CONTROL MXCSR TEXT TEXT: another thread calls the
                     // location routine in that state, the texts in turn, until join-thread
  kJoinThread,       // join-thread: that thread stops (after a last call with the second text)
  kFreePlugin,       // free-plugin: FreeLibrary on the plug-in
  kLoadCopy,         // load-copy PATH: loads another copy of the plug-in from that path
  kFrameLimit,       // frame-limit MILLISECONDS: no hooked call may take longer (0: no limit)
};

// What a location step's routine returns.
enum class LocationForm : uint8_t {
  kText,          // location TEXT: the text, in the game's buffer
  kNull,          // location null
  kRaw,           // location 0x80001000: that value (integer) as a pointer
  kUnmapped,      // location unmapped: the address of an uncommitted page
  kUnterminated,  // location unterminated TEXT: no NUL, its last byte the last readable one
};

struct Step {
  StepKind kind;
  int line;
  int variable;     // set/unset: index into the variable table
  int64_t integer;  // set of an integer, hold argument, sleep time, tick count, fpu's and
                    // thread-locations' x87 control word, frame limit
  int64_t mxcsr;    // fpu's and thread-locations' MXCSR
  float real;       // set of a float, tick value
  bool isNull;      // location null; a pointer global set to a raw value
  LocationForm answer;
  std::string text;        // a text or load-copy's path
  std::string secondText;  // thread-locations' second text
};

struct Scenario {
  std::vector<Step> steps;
};

// False after printing "FILE:LINE: what is wrong" to stderr.
bool ReadScenario(const char* path, Scenario& scenario);

// Puts a set or unset step's value into the game.
void ApplyAssignment(const Step& step, GameState& game);

// The steps as the parser understood them, one per line: numbers in one notation, floats
// with their bits, texts escaped.
void PrintScenario(const Scenario& scenario, FILE* out);

}  // namespace simgame
