#include "sim_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/game_access.h"
#include "host/game_interface.h"
#include "host/host.h"

namespace tarvesk::sim {
namespace {

HostState state;

void Record(const char* routine, int argCount = 0, int64_t a = 0, int64_t b = 0, int64_t c = 0) {
  if (!state.recordCalls) return;
  state.calls.push_back(HostCall{routine, {a, b, c}, argCount});
}

template <typename Value>
void Answer(Value* out, const std::optional<Value>& value) {
  if (value) *out = *value;
}

// Bounded like the game's own routine: never more than size bytes. Terminated within them,
// unless the game copies like strncpy and the text fills the buffer.
void WriteText(char* buffer, int32_t size, const std::optional<std::string>& text) {
  if (!text || size <= 0) return;
  const std::size_t room = static_cast<std::size_t>(size) - (state.textsFillBuffer ? 0 : 1);
  const std::size_t length = std::min<std::size_t>(text->size(), room);
  std::memcpy(buffer, text->data(), length);
  if (length < static_cast<std::size_t>(size)) buffer[length] = '\0';
}

// The memory image: the readable stretches of the objects the globals point at, and what
// each byte of them holds.
struct Region {
  uint64_t begin;
  uint64_t end;
};

// The part of a 32-bit process's address space that can hold memory at all.
constexpr uint64_t kUsableBegin = 0x10000;
constexpr uint64_t kUsableEnd = 0x7FFF0000;

Region Usable(uint64_t begin, uint64_t length) {
  if (begin < kUsableBegin || begin + length > kUsableEnd) return Region{0, 0};
  return Region{begin, begin + length};
}

Region StatusRegion() {
  return Usable(state.playerRaceStatus, std::min<uint32_t>(state.playerRaceStatusReadable, 0x100));
}

// A terminated name sits inside its car object, with zeros after it to the object's end; an
// unterminated one ends right where readable memory does.
constexpr uint64_t kCarObjectTail = 0x200;

Region NameRegion(const std::optional<std::string>& name, uint32_t address, NameMemory memory) {
  if (!name || memory == NameMemory::kUnreadable) return Region{0, 0};
  if (memory == NameMemory::kUnterminated) return Usable(address, name->size());
  return Usable(address, std::max<uint64_t>(name->size() + 1, kCarObjectTail));
}

uint32_t WorldCarNameAddress() {
  return state.worldCarObject + static_cast<uint32_t>(host_address::kWorldCarNameOffset);
}
uint32_t RaceCarNameAddress() {
  return state.raceCarObject + static_cast<uint32_t>(host_address::kRaceCarNameOffset);
}

bool Inside(const Region& region, uint64_t address) {
  return address >= region.begin && address < region.end;
}

// One byte of the image, where Inside() said it lies; false outside every region.
bool ImageByte(uint64_t address, uint8_t& byte) {
  const Region status = StatusRegion();
  if (Inside(status, address)) {
    const uint64_t offset = address - status.begin;
    int32_t field = 0;
    uint64_t fieldOffset = 0;
    if (offset - host_address::kPlayerPlaceOffset < 4) {
      field = state.playerPlace;
      fieldOffset = offset - host_address::kPlayerPlaceOffset;
    } else if (offset - host_address::kPlayerLapsCompletedOffset < 4) {
      field = state.playerLapsCompleted;
      fieldOffset = offset - host_address::kPlayerLapsCompletedOffset;
    } else {
      byte = 0;
      return true;
    }
    byte = static_cast<uint8_t>(static_cast<uint32_t>(field) >> (8 * fieldOffset));
    return true;
  }
  const struct {
    const std::optional<std::string>& name;
    uint32_t address;
    NameMemory memory;
  } names[] = {{state.worldCarName, WorldCarNameAddress(), state.worldCarNameMemory},
               {state.raceCarName, RaceCarNameAddress(), state.raceCarNameMemory}};
  for (const auto& name : names) {
    const Region region = NameRegion(name.name, name.address, name.memory);
    if (Inside(region, address)) {
      const uint64_t offset = address - region.begin;
      byte = offset < name.name->size() ? static_cast<uint8_t>((*name.name)[offset]) : 0;
      return true;
    }
  }
  return false;
}

// A global of the game's image: always readable, and the read is what the composer asked.
bool ReadGlobal(uint32_t address, uint32_t size, void* out) {
  uint32_t value = 0;
  if (address == host_address::kPlayerRaceStatusGlobal) {
    Record("PlayerRaceStatus");
    value = state.playerRaceStatus;
  } else if (address == host_address::kWorldCarNameGlobal) {
    Record("WorldCarName");
    value = state.worldCarName ? state.worldCarObject : 0;
  } else if (address == host_address::kRaceCarNameGlobal) {
    Record("RaceCarName");
    value = state.raceCarName ? state.raceCarObject : 0;
  } else if (address == host_address::kFrontEndObjectGlobal) {
    Record("FrontEndObject");
    value = state.frontEndObject;
  } else {
    return false;
  }
  if (size != sizeof value) {
    std::fprintf(stderr, "sim_host: a %u-byte read of the global at 0x%08X\n", size, address);
    std::abort();
  }
  std::memcpy(out, &value, sizeof value);
  return true;
}

}  // namespace

HostState& Host() { return state; }

void ResetHost() {
  state = HostState{};
  state.calls.reserve(4096);
}

std::vector<std::string> CalledRoutines() {
  std::vector<std::string> names;
  for (const HostCall& call : state.calls) names.emplace_back(call.routine);
  return names;
}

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
  return state.locationName ? state.locationName->c_str() : nullptr;
}
int32_t CallHoldClearRoutine(void* object, int32_t argument) {
  Record("CallHoldClearRoutine", 1, argument);
  state.lastObject = object;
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
#define TARVESK_SIM_PointerGlobal(Name, Type, variable)
#define TARVESK_SIM_NamePointer(Name, Type, variable)
#define TARVESK_SIM_Field(Name, Type, variable)
#define TARVESK_SIM(Kind, Name, variable, address, Type, argument, meaning) \
  TARVESK_SIM_##Kind(Name, Type, variable)
TARVESK_GAME_VALUES(TARVESK_SIM)

uint32_t ReadableBytes(uint32_t address, uint32_t wanted) {
  ++state.memoryQueries;
  uint32_t readable = 0;
  uint8_t byte = 0;
  while (readable < wanted && sim::ImageByte(static_cast<uint64_t>(address) + readable, byte)) {
    ++readable;
  }
  return readable;
}

void ReadMemory(uint32_t address, void* out, uint32_t size) {
  if (sim::ReadGlobal(address, size, out)) return;
  const sim::Region status = sim::StatusRegion();
  if (size == 4 && sim::Inside(status, address)) {
    const uint64_t offset = address - status.begin;
    if (offset == host_address::kPlayerPlaceOffset) Record("PlayerPlace", 1, status.begin);
    if (offset == host_address::kPlayerLapsCompletedOffset) {
      Record("PlayerLapsCompleted", 1, status.begin);
    }
  }
  auto* bytes = static_cast<uint8_t*>(out);
  for (uint32_t index = 0; index < size; ++index) {
    if (!sim::ImageByte(static_cast<uint64_t>(address) + index, bytes[index])) {
      std::fprintf(stderr, "sim_host: read of unreadable memory at 0x%08X (%u bytes from 0x%08X)\n",
                   address + index, size, address);
      std::abort();
    }
  }
}

}  // namespace tarvesk::host
