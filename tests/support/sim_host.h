// A simulated game behind host.h for the native tests, fuzzers and benchmarks. Every value a
// routine writes is optional: an empty one makes the routine write nothing, so the caller's
// preset shows through, as with a game routine that has nothing to report.
//
// The globals, the objects they point at and the raw text routines are simulated one level
// lower, behind game_access.h: a small memory image in the game's 32-bit address space, so
// that the plug-in's own checked reads (checked_reads.cpp) run here as they do in the game.
// A read of memory the image does not hold ends the process with a message: reading where
// the game gives no readable object is the fault these checks exist to prevent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/game_interface.h"

namespace tarvesk::sim {

// One call into the game, with up to three arguments as the composer passed them (pointers are
// not recorded; the value written through them is the routine's answer).
struct HostCall {
  const char* routine;
  int64_t args[3];
  int argCount;
  uint32_t mxcsr;  // the MXCSR the routine ran under, which must be the game's
};

// The simulated process's memory: readable from 0x10000 to 0x7FFF0000, the part of the
// address space a 32-bit process can use, except in every 64 KiB block whose number ends in
// hex F (0x000F0000-0x000FFFFF, 0x001F0000-..., 0x00AF0000-...), which stand for unmapped
// memory and guard pages. Whether a byte is readable depends on its address alone, as in a
// process whose objects stay put; what it holds depends on the state below (zero where no
// object lies).
inline constexpr uint32_t kUnreadableBlockMask = 0x000F0000u;
bool IsReadableAddress(uint64_t address);

// Where the simulated car objects lie unless a test moves them.
inline constexpr uint32_t kWorldCarObject = 0x01000068u;
inline constexpr uint32_t kRaceCarObject = 0x02000000u;
// Where the location routine's text lies unless a test moves it.
inline constexpr uint32_t kLocationNameText = 0x03000000u;

struct HostState {
  // Hooked routines: what the game's own code returns.
  int32_t tickResult = 0;
  std::optional<std::string> locationName;  // empty: the routine returns null
  // The location routine returns locationName's own text, which the plug-in reads in the image
  // at locationNameAddress: followed by its NUL, or unterminated by 'x' bytes as far as memory
  // is readable. A raw value set here is returned instead, as a pointer that leads nowhere.
  uint32_t locationNameAddress = kLocationNameText;
  bool locationNameTerminated = true;
  std::optional<uint32_t> locationNamePointer;
  int32_t holdSetResult = 0;
  int32_t holdClearResult = 0;

  // One field per entry of TARVESK_GAME_VALUES. A routine's value is optional: empty, the
  // routine writes nothing. A name that is empty means its pointer global holds 0; otherwise
  // the global holds the car object's address (below), and the name lies at the entry's
  // offset from it, followed by its NUL unless the name is unterminated. The low-byte answer
  // is the full 32-bit answer, of which only the low byte is meaningful.
#define TARVESK_SIM_Out(Type, variable) std::optional<Type> variable;
#define TARVESK_SIM_OutWith TARVESK_SIM_Out
#define TARVESK_SIM_OutByHandle TARVESK_SIM_Out
#define TARVESK_SIM_OutByPhase TARVESK_SIM_Out
#define TARVESK_SIM_TextByHandle(Type, variable) std::optional<std::string> variable;
#define TARVESK_SIM_Text TARVESK_SIM_TextByHandle
#define TARVESK_SIM_NamePointer TARVESK_SIM_TextByHandle
#define TARVESK_SIM_LowByte(Type, variable) uint32_t variable = 0;
#define TARVESK_SIM_ObjectCall(Type, variable) Type variable = 0;
#define TARVESK_SIM_PointerGlobal TARVESK_SIM_ObjectCall
#define TARVESK_SIM_Field TARVESK_SIM_ObjectCall
#define TARVESK_SIM(Kind, Name, variable, address, Type, argument, meaning) \
  TARVESK_SIM_##Kind(Type, variable)
  TARVESK_GAME_VALUES(TARVESK_SIM)
#undef TARVESK_SIM
#undef TARVESK_SIM_Out
#undef TARVESK_SIM_OutWith
#undef TARVESK_SIM_OutByHandle
#undef TARVESK_SIM_OutByPhase
#undef TARVESK_SIM_TextByHandle
#undef TARVESK_SIM_Text
#undef TARVESK_SIM_NamePointer
#undef TARVESK_SIM_LowByte
#undef TARVESK_SIM_ObjectCall
#undef TARVESK_SIM_PointerGlobal
#undef TARVESK_SIM_Field

  // The race status object lies at playerRaceStatus: 0x100 bytes, readable where the
  // memory is (an object just before an unreadable block is cut by it).
  // The car objects' addresses, and whether a name ends in a NUL: an unterminated one is
  // followed by 'x' bytes as far as memory is readable (place it just before an unreadable
  // block to make it run into unreadable memory).
  uint32_t worldCarObject = kWorldCarObject, raceCarObject = kRaceCarObject;
  bool worldCarNameTerminated = true, raceCarNameTerminated = true;

  // The text routines copy like strncpy: a text of size bytes or more fills the whole buffer
  // and leaves no NUL. Otherwise they write at most size - 1 bytes and a NUL.
  bool textsFillBuffer = false;

  // How often the plug-in asked whether memory is readable (VirtualQuery in the game).
  uint32_t memoryQueries = 0;

  // What the composer called, in order; off for allocation counts and benchmarks.
  bool recordCalls = true;
  std::vector<HostCall> calls;
  // The object and argument the hooked routines last received.
  void* lastObject = nullptr;
  int32_t lastArgument = 0;
  float lastTickValue = 0.0f;
};

HostState& Host();
// Back to a game that writes nothing and returns 0 everywhere.
void ResetHost();

// The routine names of Host().calls, in order, for comparing call sequences.
std::vector<std::string> CalledRoutines();
// The calls of one routine, in order.
std::vector<HostCall> CallsTo(const char* routine);

}  // namespace tarvesk::sim
