// The host's globals, the objects they point at and the texts its routines fill, read so
// that no value the game holds can make us fault or read past a buffer. The same code runs in
// the plug-in and, over a simulated memory image, in the native tests and fuzzers.
#include <emmintrin.h>

#include <cstring>

#include "host/game_access.h"
#include "host/game_interface.h"
#include "host/host.h"

namespace tarvesk::host {
namespace {

// Names and event texts live in 128-byte buffers on our side: at most 127 bytes and a NUL.
constexpr uint32_t kNameCapacity = 128;

// What the last check of one pointer global found. A steady game keeps its objects where
// they are, so asking the system once per distinct value makes a steady tick free.
struct CheckedPointer {
  bool checked = false;
  uint32_t value = 0;
  uint32_t readable = 0;  // readable bytes from value + the read's offset on
};

CheckedPointer statusCheck;
CheckedPointer worldCarCheck;
CheckedPointer raceCarCheck;
CheckedPointer frontEndCheck;
CheckedPointer locationNameCheck;

// The one rule for a value a host global holds as an object's address: taken as a signed
// 32-bit integer it must be greater than 0, and the bytes to be read, `wanted` of them from
// value + offset on, must be committed and readable. Gives how many of them are (0 when the
// value fails outright); what fails counts as no object.
// Out of line: a steady game never gets here, and its tick stays free of the system call's
// frame.
[[gnu::noinline]] void Check(CheckedPointer& check, uint32_t value, uint32_t offset,
                             uint32_t wanted) {
  check.checked = true;
  check.value = value;
  check.readable = ReadableBytes(value + offset, wanted);
}

uint32_t ReadableAt(CheckedPointer& check, uint32_t value, uint32_t offset, uint32_t wanted) {
  if (static_cast<int32_t>(value) <= 0) return 0;
  if (!check.checked || check.value != value) Check(check, value, offset, wanted);
  return check.readable;
}

uint32_t ReadWord(uint32_t address) {
  uint32_t value = 0;
  ReadMemory(address, &value, sizeof value);
  return value;
}

// Place and laps: one check covers both fields.
constexpr uint32_t kStatusFieldsBegin = host_address::kPlayerPlaceOffset;
constexpr uint32_t kStatusFieldsEnd = host_address::kPlayerLapsCompletedOffset + 4;
static_assert(host_address::kPlayerPlaceOffset < host_address::kPlayerLapsCompletedOffset);

// The front-end object is handed to a game routine as its `this`, which reads it: its first
// word at least must be readable, or the routine faults on the game's thread.
constexpr uint32_t kFrontEndObjectRead = 4;

// A car name's copy, every byte after its NUL 0 so that copies compare whole.
struct NameCopy {
  alignas(16) char text[kNameCapacity] = {};
  // How many 16-byte blocks from the start may hold bytes other than 0.
  uint32_t blocksInUse = kNameCapacity / 16;
};

NameCopy worldCarName;
NameCopy raceCarName;

// 16 bytes of 0xFF, then 16 of 0: read from kLeading + 16 - n, the first n bytes are 0xFF.
alignas(16) constexpr uint8_t kLeading[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

__m128i LeadingBytes(int count) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLeading + 16 - count));
}

// The name when all 128 bytes from its start are readable, as they are for the game's car
// objects: 16 bytes at a time (SSE2 integer work, which the floating-point state does not
// touch), since this runs on every tick.
const char* CopyWholeName(NameCopy& copy, uint32_t nameAddress) {
  constexpr uint32_t kBlocks = kNameCapacity / 16;
  const __m128i zero = _mm_setzero_si128();
  auto* const blocks = reinterpret_cast<__m128i*>(copy.text);
#pragma GCC unroll 8
  for (uint32_t at = 0; at < kBlocks; ++at) {
    char bytes[16];
    ReadMemory(nameAddress + at * 16, bytes, sizeof bytes);
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    _mm_store_si128(blocks + at, block);
    const uint32_t ends = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, zero)));
    if (ends != 0) {
      // The game's bytes after the NUL are not the name's.
      const __m128i mask = LeadingBytes(__builtin_ctz(ends) + 1);
      _mm_store_si128(blocks + at, _mm_and_si128(_mm_load_si128(blocks + at), mask));
      // Blocks past the last name's end are 0 already: a steady name stores nothing more.
      for (uint32_t rest = at + 1; rest < copy.blocksInUse; ++rest) {
        _mm_store_si128(blocks + rest, zero);
      }
      copy.blocksInUse = at + 1;
      return copy.text;
    }
  }
  copy.text[kNameCapacity - 1] = '\0';
  copy.blocksInUse = kBlocks;
  return copy.text;
}

// Readable memory ends within the name's 128 bytes (rare, and out of line so that the steady
// copy stays small): a word at a time while whole words are readable, then a byte at a time,
// and the rest of the buffer zeroed.
[[gnu::noinline]] const char* CopyReadableName(NameCopy& copy, uint32_t nameAddress,
                                               uint32_t readable) {
  char* const name = copy.text;
  copy.blocksInUse = kNameCapacity / 16;
  const uint32_t length = readable < kNameCapacity - 1 ? readable : kNameCapacity - 1;
  if (length == 0) return nullptr;
  uint32_t copied = 0;
  bool ended = false;
  while (!ended && copied + 4 <= length) {
    uint32_t word;
    ReadMemory(nameAddress + copied, &word, sizeof word);
    std::memcpy(name + copied, &word, sizeof word);
    copied += 4;
    ended = ((word - 0x01010101u) & ~word & 0x80808080u) != 0;
  }
  while (!ended && copied < length) {
    ReadMemory(nameAddress + copied, name + copied, 1);
    ended = name[copied++] == '\0';
  }
  if (!ended) {
    name[length] = '\0';
    if (length < kNameCapacity - 1) return nullptr;
  }
  const std::size_t end = strnlen(name, kNameCapacity);
  std::memset(name + end, 0, kNameCapacity - end);
  return name;
}

// 16 bytes of 0, then 16 of 0xFF: read from kTrailing + 16 - n, the first n bytes are 0.
alignas(16) constexpr uint8_t kTrailing[32] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Whether the name at nameAddress (all 128 bytes from it readable) is the held text: the bytes
// that decide are the held text's and its terminator (for a held text of 127 bytes, the 127
// alone: a copy cuts the game's name there whatever follows). Their number is known from the
// held length, so the game's bytes need no search for their end: a compare a block.
bool HoldsName(const HeldName& held, uint32_t nameAddress) {
  const uint32_t deciding = held.length < kNameCapacity - 1 ? held.length + 1 : kNameCapacity - 1;
  const uint32_t last = (deciding - 1) / 16 * 16;
  const auto sameBlock = [&](uint32_t at) {
    char bytes[16];
    ReadMemory(nameAddress + at, bytes, sizeof bytes);
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    return _mm_cmpeq_epi8(block, _mm_load_si128(reinterpret_cast<const __m128i*>(held.text + at)));
  };
  // The bytes of the last block after the deciding ones do not count.
  const __m128i ignored = _mm_loadu_si128(
      reinterpret_cast<const __m128i*>(kTrailing + 16 - static_cast<int>(deciding - last)));
  __m128i same = _mm_or_si128(sameBlock(last), ignored);
  // The whole blocks before it, counting down to the first: the count is the loop's only test.
  for (uint32_t end = last; end != 0; end -= 16) same = _mm_and_si128(same, sameBlock(end - 16));
  return _mm_movemask_epi8(same) == 0xFFFF;
}

// A car name inside the game's car object, whose address the global holds: copied whole into
// our buffer, so nothing later reads the game's memory, unless it is the text `held` (when
// not null) holds. A name that runs into unreadable memory before its NUL is no name; one
// longer than 127 bytes is cut, as every text is.
const char* CarName(NameCopy& copy, CheckedPointer& check, uint32_t global, int32_t offset,
                    const HeldName* held) {
  const uint32_t base = ReadWord(global);
  const uint32_t nameAddress = base + static_cast<uint32_t>(offset);
  const uint32_t readable = ReadableAt(check, base, nameAddress - base, kNameCapacity);
  if (readable == kNameCapacity) {
    if (held != nullptr && HoldsName(*held, nameAddress)) return held->text;
    return CopyWholeName(copy, nameAddress);
  }
  return CopyReadableName(copy, nameAddress, readable);
}

// A text routine is given the buffer and its size; whatever it copies, the last byte ends it.
void Terminate(char* buffer, int32_t size) {
  if (size > 0) buffer[size - 1] = '\0';
}

}  // namespace

void GetEventName(char* buffer, int32_t size, uint32_t raceHandle) {
  CallEventNameRoutine(buffer, size, raceHandle);
  Terminate(buffer, size);
}

uint32_t PlayerRaceStatus() {
  const uint32_t status = ReadWord(host_address::kPlayerRaceStatusGlobal);
  const uint32_t readable =
      ReadableAt(statusCheck, status, kStatusFieldsBegin, kStatusFieldsEnd - kStatusFieldsBegin);
  return readable == kStatusFieldsEnd - kStatusFieldsBegin ? status : 0;
}
int32_t PlayerPlace(uint32_t status) {
  return static_cast<int32_t>(ReadWord(status + host_address::kPlayerPlaceOffset));
}
int32_t PlayerLapsCompleted(uint32_t status) {
  return static_cast<int32_t>(ReadWord(status + host_address::kPlayerLapsCompletedOffset));
}

const char* WorldCarName() {
  return CarName(worldCarName, worldCarCheck, host_address::kWorldCarNameGlobal,
                 host_address::kWorldCarNameOffset, nullptr);
}
const char* RaceCarName() {
  return CarName(raceCarName, raceCarCheck, host_address::kRaceCarNameGlobal,
                 host_address::kRaceCarNameOffset, nullptr);
}
const char* WorldCarNameUnlessHeld(const HeldName& held) {
  return CarName(worldCarName, worldCarCheck, host_address::kWorldCarNameGlobal,
                 host_address::kWorldCarNameOffset, &held);
}
const char* RaceCarNameUnlessHeld(const HeldName& held) {
  return CarName(raceCarName, raceCarCheck, host_address::kRaceCarNameGlobal,
                 host_address::kRaceCarNameOffset, &held);
}

void GetPlayerName(char* buffer, int32_t size) {
  CallPlayerNameRoutine(buffer, size);
  Terminate(buffer, size);
}
bool InWorld() { return (CallInWorldRoutine() & 0xFFu) != 0; }

bool CopyLocationName(TextBuffer& name, const char* returned) {
  const uint32_t address = AddressOf(returned);
  const uint32_t readable = ReadableAt(locationNameCheck, address, 0, kNameCapacity - 1);
  if (readable == 0) return false;
  // Bytes after the NUL are read too, but only where memory is readable.
  ReadMemory(address, name, readable);
  name[readable] = '\0';
  return true;
}

uint32_t FrontEndObject() {
  const uint32_t object = ReadWord(host_address::kFrontEndObjectGlobal);
  const uint32_t readable = ReadableAt(frontEndCheck, object, 0, kFrontEndObjectRead);
  return readable == kFrontEndObjectRead ? object : 0;
}

}  // namespace tarvesk::host
