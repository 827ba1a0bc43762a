/*
 * Runs the whole path from reading the game to publishing without comparing against an earlier
 * tick, so its output can serve as the reference for code that skips work. The same composer can
 * also be run on hand-made readings, with its publishes returned as strings instead of sent. The
 * remaining helpers build those readings and the expected slots.
 */
#include "plain_tick.h"

#include <cstring>

#include "activity/location_hooks.h"
#include "activity/tick_reader.h"
#include "host/floating_point.h"
#include "host/host.h"
#include "presence/presence.h"

namespace tarvesk::sim {

void ReadTheGame(Readings& readings) {
  // Static, so the pointer handed to ReadGame stays valid after this function returns.
  alignas(16) static const TextBuffer kNoName = {};
  ReadGame(readings, {.text = kNoName, .length = 0});
}

void ReadComposePublish() {
  Readings readings;
  ReadTheGame(readings);
  TextBuffer location;
  CopyText(location, LocationName);
  // Constructed after the reads and destroyed at the end of the function, so composing and
  // publishing both happen within its lifetime while reading the game does not.
  const host::PluginFloatingPoint floatingPoint;
  Composition composition;
  ComposePresence(readings, {.locationName = location, .holdFlag = HoldFlag}, composition);
  for (int at = 0; at < composition.count; ++at) Publish(composition.publishes[at]);
}

TARVESK_CDECL int32_t PlainTick(float value) {
  // The game's routine goes first, so the readings show the state it left behind, and its result
  // is returned unchanged.
  const int32_t result = host::CallTickRoutine(value);
  ReadComposePublish();
  return result;
}

std::vector<Slots> Composed(const Readings& readings, const char* locationName, int32_t holdFlag) {
  Composition composition;
  ComposePresence(readings, {.locationName = locationName, .holdFlag = holdFlag}, composition);
  std::vector<Slots> publishes;
  for (int at = 0; at < composition.count; ++at) {
    const PresenceTexts& texts = composition.publishes[at];
    Slots slots;
    for (const char* text : {texts.state, texts.details, texts.largeImageKey, texts.largeImageText,
                             texts.smallImageKey, texts.smallImageText}) {
      // The strings are owned copies, so the result outlives the local composition. An empty text
      // stays a set slot and differs from null.
      slots.push_back(text != nullptr ? std::optional<std::string>(text) : std::nullopt);
    }
    publishes.push_back(slots);
  }
  return publishes;
}

// For example {"A", "-", ""} gives "A", no value, and an empty string. Entries must not be null,
// since strcmp reads them.
Slots SlotsOf(std::vector<const char*> texts) {
  Slots slots;
  for (const char* text : texts) {
    slots.push_back(std::strcmp(text, "-") == 0 ? std::nullopt : std::optional<std::string>(text));
  }
  return slots;
}

namespace {

Readings Zeroed() {
  Readings readings;
  // Overwrites any member defaults too, so fields that need another value, such as a raceType of
  // -1, are set by the callers.
  std::memset(&readings, 0, sizeof readings);
  return readings;
}

}  // namespace

Readings RaceReadings(int32_t raceType) {
  Readings r = Zeroed();
  r.scene = TickScene::kRace;
  r.raceType = raceType;
  r.raceHandle = 0x1234;
  r.carRoute = CarRoute::kRaceCar;
  return r;
}

Readings DrivingReadings(const char* carName) {
  Readings r = Zeroed();
  r.scene = TickScene::kDriving;
  r.raceType = -1;
  r.inWorld = true;
  r.carName = carName;
  return r;
}

Readings FrontEndReadings(int32_t worldMode) {
  Readings r = Zeroed();
  r.scene = TickScene::kFrontEnd;
  r.raceType = -1;
  r.frontEndObject = 0x0BB0C000;
  r.worldMode = worldMode;
  return r;
}

}  // namespace tarvesk::sim
