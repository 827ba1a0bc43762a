// The floor's reads of the game's globals, objects and texts: plain loads, without the checks
// and copies the plug-in makes of what the game hands over (checked_reads.cpp), which are the
// plug-in's own cost and not a read the tick must make. Linked into tarvesk_floor.asi in place
// of checked_reads.cpp; the floor gives only the benchmark's valid objects.
#include "host/game_access.h"
#include "host/game_interface.h"
#include "host/host.h"
#include "text/text_buffer.h"

namespace tarvesk::host {
namespace {

uint32_t Load(uint32_t address) {
  return *reinterpret_cast<const volatile uint32_t*>(static_cast<uintptr_t>(address));
}

const char* NameAt(uint32_t address) {
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(address));
}

}  // namespace

void GetEventName(char* buffer, int32_t size, uint32_t raceHandle) {
  CallEventNameRoutine(buffer, size, raceHandle);
}
uint32_t PlayerRaceStatus() { return Load(host_address::kPlayerRaceStatusGlobal); }
int32_t PlayerPlace(uint32_t status) {
  return static_cast<int32_t>(Load(status + host_address::kPlayerPlaceOffset));
}
int32_t PlayerLapsCompleted(uint32_t status) {
  return static_cast<int32_t>(Load(status + host_address::kPlayerLapsCompletedOffset));
}
const char* WorldCarName() {
  const uint32_t base = Load(host_address::kWorldCarNameGlobal);
  return base != 0 ? NameAt(base + static_cast<uint32_t>(host_address::kWorldCarNameOffset))
                   : nullptr;
}
const char* RaceCarName() {
  const uint32_t base = Load(host_address::kRaceCarNameGlobal);
  return base != 0 ? NameAt(base + static_cast<uint32_t>(host_address::kRaceCarNameOffset))
                   : nullptr;
}
// A plain load needs no copy, so there is nothing to hold.
const char* WorldCarNameUnlessHeld(const HeldName&) { return WorldCarName(); }
const char* RaceCarNameUnlessHeld(const HeldName&) { return RaceCarName(); }
void GetPlayerName(char* buffer, int32_t size) { CallPlayerNameRoutine(buffer, size); }
bool InWorld() { return (CallInWorldRoutine() & 0xFFu) != 0; }
uint32_t FrontEndObject() { return Load(host_address::kFrontEndObjectGlobal); }
// Not a tick's read (the location hook's), but the hook links it: without it here the
// plug-in's checked reads would be linked in beside these.
bool CopyLocationName(TextBuffer& name, const char* returned) {
  if (returned == nullptr) return false;
  CopyText(name, returned);
  return true;
}

}  // namespace tarvesk::host
