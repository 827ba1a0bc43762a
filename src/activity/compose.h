// The composer: the presence a tick shows, as a pure function of what it read. No game call,
// no state of its own: the same readings, location and hold always give the same publishes.
#pragma once

#include <cstdint>

#include "activity/readings.h"
#include "presence/presence.h"
#include "text/text_buffer.h"

namespace tarvesk {

// Up to three publishes, applied in order: each names the slots it sets (null leaves a slot
// alone). Discord's updates follow them one for one, so which texts go out together is part
// of what the presence shows (the car is its own publish; a chase's image follows its texts).
struct Composition {
  static constexpr int kMostPublishes = 3;
  PresenceTexts publishes[kMostPublishes];
  int count = 0;
  // The composed texts the publishes point at; the others point at fixed texts, the readings
  // or the location name.
  TextBuffer state;
  TextBuffer details;
  TextBuffer largeImageText;

  void Add(const PresenceTexts& texts) { publishes[count++] = texts; }
};

// What the hooks last gave, taken by the tick before it composes.
struct HookTexts {
  const char* locationName;
  int32_t holdFlag;
};

void ComposePresence(const Readings& readings, const HookTexts& hooks, Composition& composition);

// The steps of ComposePresence, one file each.
void ComposeRace(const Readings& readings, Composition& composition);
void ComposeWorld(const Readings& readings, const HookTexts& hooks, Composition& composition);
// A chase's texts: in the world with the pursuit image, in the Pursuit Challenge without.
void ComposeWorldChase(const Readings& readings, Composition& composition);
void ComposeRaceChase(const Readings& readings, Composition& composition);
// The car as the small image: a race's only when its name has a make.
void ComposeRaceCar(const Readings& readings, Composition& composition);
void ComposeWorldCar(const Readings& readings, Composition& composition);

// A car's small image as the world shows it: "car_<brand>" (or "" for a name without a make)
// with the name, the two Latin-1 Murcielago names spelt in plain ASCII.
struct CarImage {
  const char* key;
  const char* text;
};
CarImage WorldCarImage(const char* carName);

}  // namespace tarvesk
