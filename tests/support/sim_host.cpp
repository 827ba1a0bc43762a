/*
 * Plays the game's side of the host interface from one HostState: tests fill it in, the code under
 * test calls the host functions, and the answers come from that state. Routine calls are answered
 * directly, while memory reads go through a simulated address space in which the globals, the race
 * status object and the names are placed at their addresses. Both routes leave entries in one call
 * list, so a test can check what was asked, in which order and with which arguments. A read the
 * simulation cannot honour aborts the test program. ResetHost belongs before each case, since
 * everything set or recorded otherwise carries over.
 */
#include "sim_host.h"

#include <xmmintrin.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/game_access.h"
#include "host/game_interface.h"
#include "host/host.h"

namespace tarvesk::sim {
namespace {

// Shared by every function here without a lock, so the host is to be used from one thread at a
// time.
HostState state;

// The SSE control and status register is captured with each entry, so a test can tell which
// floating-point settings were in force when the call was made. Arguments are widened to 64 bits:
// an int32_t of -1 stays -1, while a uint32_t of 0xFFFFFFFF is kept as 4294967295.
void Record(const char* routine, int argCount = 0, int64_t a = 0, int64_t b = 0, int64_t c = 0) {
  if (!state.recordCalls) return;
  state.calls.push_back(HostCall{routine, {a, b, c}, argCount, _mm_getcsr()});
}

template <typename Value>
void Answer(Value* out, const std::optional<Value>& value) {
  // With no value set, the caller's variable is left untouched, so a test can see what the caller
  // does when a routine writes nothing.
  if (value) *out = *value;
}

// Bounded like the game's own routine: never more than size bytes. Terminated within them,
// unless the game copies like strncpy and the text fills the buffer.
void WriteText(char* buffer, int32_t size, const std::optional<std::string>& text) {
  if (!text || size <= 0) return;
  // With size 8 the text gets 7 bytes and a terminator. With textsFillBuffer it gets all 8, and a
  // text of 8 or more characters then ends without one.
  const std::size_t room = static_cast<std::size_t>(size) - (state.textsFillBuffer ? 0 : 1);
  const std::size_t length = std::min<std::size_t>(text->size(), room);
  std::memcpy(buffer, text->data(), length);
  // One NUL is written and the bytes after it keep their old content; strncpy would have zeroed
  // them. The test fails just when the text took the whole buffer.
  if (length < static_cast<std::size_t>(size)) buffer[length] = '\0';
}

// The memory image: what each readable byte holds.
constexpr uint64_t kStatusObjectSize = 0x100;

uint32_t WorldCarNameAddress() {
  return state.worldCarObject + static_cast<uint32_t>(host_address::kWorldCarNameOffset);
}
uint32_t RaceCarNameAddress() {
  return state.raceCarObject + static_cast<uint32_t>(host_address::kRaceCarNameOffset);
}

// A name at its address: its bytes, then a NUL or, unterminated, 'x' without end.
bool NameByte(const std::optional<std::string>& name, uint32_t address, bool terminated,
              uint64_t at, uint8_t& byte) {
  // The address comparison has to precede the subtraction, which is unsigned and would wrap for an
  // address below the name.
  if (!name || at < address) return false;
  const uint64_t offset = at - address;
  if (offset < name->size()) {
    byte = static_cast<uint8_t>((*name)[offset]);
    return true;
  }
  // For "abc" at 0x20000, offsets 0 to 2 are the letters and offset 3 is the NUL. Offset 4 is no
  // longer part of a terminated name, so the caller goes on looking elsewhere.
  if (terminated && offset > name->size()) return false;
  byte = terminated ? 0 : 'x';
  return true;
}

// One byte of the image, where IsReadableAddress said it is readable.
uint8_t ImageByte(uint64_t address) {
  // The location text first: an unterminated car name's 'x' bytes run on without end, and an
  // object the tick is given may lie anywhere.
  uint8_t byte = 0;
  if (NameByte(state.locationName, state.locationNameAddress, state.locationNameTerminated, address,
               byte)) {
    return byte;
  }
  const uint64_t status = state.playerRaceStatus;
  if (address >= status && address < status + kStatusObjectSize) {
    const uint64_t offset = address - status;
    // The subtraction is unsigned, so an offset below the field wraps to a huge number and one
    // comparison checks both ends. The shift picks bytes in little-endian order: a place of 3
    // reads as 3, 0, 0, 0.
    if (offset - host_address::kPlayerPlaceOffset < 4) {
      return static_cast<uint8_t>(static_cast<uint32_t>(state.playerPlace) >>
                                  (8 * (offset - host_address::kPlayerPlaceOffset)));
    }
    if (offset - host_address::kPlayerLapsCompletedOffset < 4) {
      return static_cast<uint8_t>(static_cast<uint32_t>(state.playerLapsCompleted) >>
                                  (8 * (offset - host_address::kPlayerLapsCompletedOffset)));
    }
    return 0;
  }
  // The order matters when names overlap: an unterminated world car name claims every higher
  // address, including a race car name placed there.
  if (NameByte(state.worldCarName, WorldCarNameAddress(), state.worldCarNameTerminated, address,
               byte) ||
      NameByte(state.raceCarName, RaceCarNameAddress(), state.raceCarNameTerminated, address,
               byte)) {
    return byte;
  }
  return 0;
}

// A global of the game's image: always readable, and the read is what the composer asked.
bool ReadGlobal(uint32_t address, uint32_t size, void* out) {
  uint32_t value = 0;
  if (address == host_address::kPlayerRaceStatusGlobal) {
    Record("PlayerRaceStatus");
    value = state.playerRaceStatus;
  } else if (address == host_address::kWorldCarNameGlobal) {
    Record("WorldCarName");
    // A missing name is shown as a null object pointer, so the object's address is given out just
    // when there is a name behind it.
    value = state.worldCarName ? state.worldCarObject : 0;
  } else if (address == host_address::kRaceCarNameGlobal) {
    Record("RaceCarName");
    value = state.raceCarName ? state.raceCarObject : 0;
  } else if (address == host_address::kFrontEndObjectGlobal) {
    Record("FrontEndObject");
    value = state.frontEndObject;
  } else {
    // Not one of the four globals; ReadMemory then reads the address byte by byte from the image.
    return false;
  }
  // These globals are 32-bit pointers, so a read of any other width is a mistake in the caller and
  // stops the run.
  if (size != sizeof value) {
    std::fprintf(stderr, "sim_host: a %u-byte read of the global at 0x%08X\n", size, address);
    std::abort();
  }
  std::memcpy(out, &value, sizeof value);
  return true;
}

}  // namespace

HostState& Host() { return state; }

// Takes 64 bits so that a 32-bit address plus an index cannot wrap round to a low address. Within
// the range, an address with every bit of kUnreadableBlockMask set still counts as unreadable.
bool IsReadableAddress(uint64_t address) {
  return address >= 0x10000 && address < 0x7FFF0000 &&
         (address & kUnreadableBlockMask) != kUnreadableBlockMask;
}

void ResetHost() {
  state = HostState{};
  // Room is set aside up front so that the first 4096 recorded calls do not make the list allocate
  // in the middle of a test.
  state.calls.reserve(4096);
}

std::vector<std::string> CalledRoutines() {
  std::vector<std::string> names;
  for (const HostCall& call : state.calls) names.emplace_back(call.routine);
  return names;
}

// Matches the recorded name by its text. Value routines are recorded with a "Get" prefix, but
// globals, status fields and the LowByte routines without it, so the name passed must follow the
// same form.
std::vector<HostCall> CallsTo(const char* routine) {
  std::vector<HostCall> found;
  for (const HostCall& call : state.calls) {
    if (std::strcmp(call.routine, routine) == 0) found.push_back(call);
  }
  return found;
}

}  // namespace tarvesk::sim

namespace tarvesk::host {

using sim::Answer;
using sim::Record;
using sim::state;

int32_t CallTickRoutine(float value) {
  Record("CallTickRoutine");
  state.lastTickValue = value;
  return state.tickResult;
}
const char* CallLocationNameRoutine(void* object) {
  Record("CallLocationNameRoutine");
  state.lastObject = object;
  // A raw pointer takes precedence over the text and need not point at real memory, which allows
  // bad addresses to be returned.
  if (state.locationNamePointer) {
    return reinterpret_cast<const char*>(static_cast<uintptr_t>(*state.locationNamePointer));
  }
  return state.locationName ? state.locationName->c_str() : nullptr;
}
int32_t CallHoldClearRoutine(void* object, int32_t argument) {
  Record("CallHoldClearRoutine", 1, argument);
  state.lastObject = object;
  // Both hold routines write lastObject and lastArgument, so these show the latest call of either;
  // the call list tells the two apart.
  state.lastArgument = argument;
  return state.holdClearResult;
}
int32_t CallHoldSetRoutine(void* object, int32_t argument) {
  Record("CallHoldSetRoutine", 1, argument);
  state.lastObject = object;
  state.lastArgument = argument;
  return state.holdSetResult;
}

// The routines of TARVESK_GAME_VALUES: each call is recorded under the composer's function
// name with the arguments it was given, and answered from the state. The globals and fields
// are answered by the memory image below.
#define TARVESK_SIM_Out(Name, Type, variable) \
  void Get##Name(Type* value) {               \
    Record("Get" #Name);                      \
    Answer(value, state.variable);            \
  }
#define TARVESK_SIM_OutWith(Name, Type, variable) \
  void Get##Name(Type* value, int32_t argument) { \
    Record("Get" #Name, 1, argument);             \
    Answer(value, state.variable);                \
  }
#define TARVESK_SIM_OutByHandle(Name, Type, variable) \
  void Get##Name(Type* value, uint32_t raceHandle) {  \
    Record("Get" #Name, 1, raceHandle);               \
    Answer(value, state.variable);                    \
  }
#define TARVESK_SIM_OutByPhase(Name, Type, variable)                 \
  void Get##Name(Type* value, int32_t argument, int32_t duelPhase) { \
    Record("Get" #Name, 2, argument, duelPhase);                     \
    Answer(value, state.variable);                                   \
  }
// Defines a Call...Routine function but records it under the "Get" name, with the buffer size
// first and the handle second.
#define TARVESK_SIM_TextByHandle(Name, Type, variable)                        \
  void Call##Name##Routine(char* buffer, int32_t size, uint32_t raceHandle) { \
    Record("Get" #Name, 2, size, raceHandle);                                 \
    sim::WriteText(buffer, size, state.variable);                             \
  }
#define TARVESK_SIM_Text(Name, Type, variable)           \
  void Call##Name##Routine(char* buffer, int32_t size) { \
    Record("Get" #Name, 1, size);                        \
    sim::WriteText(buffer, size, state.variable);        \
  }
#define TARVESK_SIM_LowByte(Name, Type, variable) \
  uint32_t Call##Name##Routine() {                \
    Record(#Name);                                \
    return state.variable;                        \
  }
#define TARVESK_SIM_ObjectCall(Name, Type, variable) \
  Type Get##Name(uint32_t object) {                  \
    Record("Get" #Name, 1, object);                  \
    return state.variable;                           \
  }
// These three kinds expand to nothing because their values are not fetched by a call: ReadMemory
// serves them from the image.
#define TARVESK_SIM_PointerGlobal(Name, Type, variable)
#define TARVESK_SIM_NamePointer(Name, Type, variable)
#define TARVESK_SIM_Field(Name, Type, variable)
// Pastes the row's kind onto the prefix to choose one of the macros above, and drops the columns
// the simulation has no use for. A new kind in the table needs a macro here, and a row of a
// calling kind needs a HostState member with the name in its variable column.
#define TARVESK_SIM(Kind, Name, variable, address, Type, argument, meaning) \
  TARVESK_SIM_##Kind(Name, Type, variable)
TARVESK_GAME_VALUES(TARVESK_SIM)

uint32_t ReadableBytes(uint32_t address, uint32_t wanted) {
  // Counted apart from the call list, so the number stays right with recordCalls off.
  ++state.memoryQueries;
  uint32_t readable = 0;
  // Stops at the first unreadable byte, so the result is the length of the unbroken run from
  // address. Starting 4 bytes below 0x7FFF0000 it is at most 4, however many are wanted.
  while (readable < wanted && sim::IsReadableAddress(static_cast<uint64_t>(address) + readable)) {
    ++readable;
  }
  return readable;
}

// The location routine's text lies in the image at its simulated address; any other pointer
// is a raw value the routine was told to return.
uint32_t AddressOf(const void* pointer) {
  // Compares the pointer itself, not the text, so the string in the state must not be modified
  // between the location routine's return and this call.
  if (pointer != nullptr && state.locationName && pointer == state.locationName->c_str()) {
    return state.locationNameAddress;
  }
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

void ReadMemory(uint32_t address, void* out, uint32_t size) {
  if (sim::ReadGlobal(address, size, out)) return;
  const uint32_t status = state.playerRaceStatus;
  // Recording does not change the answer. A 4-byte read at exactly the field's address counts as
  // reading the field; any other read gets the same bytes but leaves no entry.
  if (size == 4 && address == status + host_address::kPlayerPlaceOffset) {
    Record("PlayerPlace", 1, status);
  }
  if (size == 4 && address == status + host_address::kPlayerLapsCompletedOffset) {
    Record("PlayerLapsCompleted", 1, status);
  }
  auto* bytes = static_cast<uint8_t*>(out);
  for (uint32_t index = 0; index < size; ++index) {
    const uint64_t at = static_cast<uint64_t>(address) + index;
    // Checked for each byte, because a read may start in readable memory and run out of it.
    // Aborting makes a read that would fault in the game fail here too.
    if (!sim::IsReadableAddress(at)) {
      std::fprintf(stderr,
                   "sim_host: read of unreadable memory at 0x%08llX (%u bytes from 0x%08X)\n",
                   static_cast<unsigned long long>(at), size, address);
      std::abort();
    }
    bytes[index] = sim::ImageByte(at);
  }
}

}  // namespace tarvesk::host
