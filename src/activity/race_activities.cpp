// The race path: the texts a race shows for its type, its track and its car.
#include "activity/compose.h"
#include "host/game_values.h"
#include "readouts/readouts.h"
#include "readouts/text_rules.h"
#include "tables/image_keys.h"
#include "tables/race_type_names.h"
#include "tables/track_image_tables.h"
#include "text/text_blocks.h"
#include "text/text_writer.h"

namespace tarvesk {
namespace {

// The game names events it has no name for like this; such a name is not shown.
constexpr char kPlaceholderEventName[] = "Default String";
constexpr char kPursuitChallengeSuffix[] = " (Pursuit Challenge)";
constexpr char kRaceFinished[] = "Race Finished!";

// Wraps instead of overflowing: the game's counts are never near the limit, but a stray
// value must not be undefined behaviour.
int32_t PlusOne(int32_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) + 1u); }

// "Circuit (2nd Lap)", written in one pass: OpenTypeDetails writes the type's name and " (",
// the caller appends the reading, CloseTypeDetails the ")". A type without a name shows no
// details.
const Literal* OpenTypeDetails(TextWriter& details, int32_t raceType) {
  const Literal* const name = RaceTypeNames.FindName(raceType);
  if (name != nullptr) {
    details.PutLiteral(*name);
    details.PutLiteral(" (");
  }
  return name;
}

void CloseTypeDetails(TextWriter& details, const Literal* name, Composition& c) {
  if (name == nullptr) {
    c.details[0] = '\0';
    return;
  }
  details.Put(')');
}

// The races whose state text is a place: the checkpoint race shows its clock there and the
// canyon duel its phase.
bool ShowsPlace(int32_t raceType) { return raceType != kCheckpoint && raceType != kCanyonDuel; }

void ComposeLapRace(const Readings& r, Composition& c) {
  TextWriter details(c.details);
  const Literal* const name = OpenTypeDetails(details, r.raceType);
  LapOrdinal(details, PlusOne(r.playerLapsCompleted), r.lapCount);
  CloseTypeDetails(details, name, c);
}

void ComposeSprint(const Readings& r, Composition& c) {
  TextWriter details(c.details);
  const Literal* const name = OpenTypeDetails(details, r.raceType);
  CompletionReadout(details, r.completion);
  CloseTypeDetails(details, name, c);
}

void ComposeSpeedtrap(const Readings& r, Composition& c) {
  TextWriter details(c.details);
  const Literal* const name = OpenTypeDetails(details, r.raceType);
  SpeedReadout(details, r.speed, r.units);
  CloseTypeDetails(details, name, c);
}

void ComposeDrift(const Readings& r, Composition& c) {
  TextWriter details(c.details);
  const Literal* const name = OpenTypeDetails(details, r.raceType);
  // Unlike the duel's points, a negative drift score is shown as it stands.
  GroupThousands(details, r.driftScore, GroupVariant::kPoints);
  CloseTypeDetails(details, name, c);
}

void ComposeCheckpoint(const Readings& r, Composition& c) {
  TextWriter details(c.details);
  const Literal* const name = OpenTypeDetails(details, r.raceType);
  details.PutInteger(r.checkpointCounter);
  details.PutLiteral(" : ");
  details.PutInteger(PlusOne(r.lapCount));
  CloseTypeDetails(details, name, c);

  // The clock matters more than the place in a race against it.
  TextWriter state(c.state);
  state.PutLiteral("Time Left: ");
  TimeLeftReadout(state, r.timeLeft);
}

void ComposeCanyonDuel(const Readings& r, Composition& c) {
  TextWriter details(c.details);
  const Literal* const name = OpenTypeDetails(details, r.raceType);
  PointsReadout(details, r.duelPoints);
  CloseTypeDetails(details, name, c);

  TextWriter state(c.state);
  if (r.duelPhase != 0) {
    state.PutLiteral("Leading Phase (Distance: ");
  } else {
    state.PutLiteral("Following Phase (Distance: ");
  }
  const int32_t distance = DistanceReadout(state, r.duelDistance, r.units);
  state.Put(')');
  // A negative gap means the chaser has got past the leader: that is all the state says.
  if (distance < 0) {
    TextWriter passed(c.state);
    if (r.duelPhase != 0) {
      passed.PutLiteral("Passed!");
    } else {
      passed.PutLiteral("Opponent Passed!");
    }
  }
}

// The race type's reading, in details and state (the place is in state already).
void ComposeRaceTypeTexts(const Readings& r, Composition& c) {
  switch (r.raceType) {
    case kCircuit:
    case kRaceWars:
      ComposeLapRace(r, c);
      return;
    case kSprint:
    case kCanyonSprint:
      ComposeSprint(r, c);
      return;
    case kDrift:
    case kCanyonDrift:
      ComposeDrift(r, c);
      return;
    case kCheckpoint:
      ComposeCheckpoint(r, c);
      return;
    case kSpeedtrap:
      ComposeSpeedtrap(r, c);
      return;
    case kCanyonDuel:
      ComposeCanyonDuel(r, c);
      return;
    default:
      // Police events, Unknown Type and numbers the game may add: the place, nothing else.
      return;
  }
}

// The track's map when its table knows the raw name, else the race type's own image.
template <typename Table>
const char* TrackImage(const Table& table, const char* eventName, const char* fallback) {
  const char* const key = table.FindImageKey(eventName);
  return key != nullptr ? key : fallback;
}

// The event's map, by the race type's own table of tracks; "" for a type without an image.
const char* EventImageKey(int32_t raceType, const char* eventName) {
  switch (raceType) {
    case kCircuit:
      return TrackImage(CircuitTrackKeys, eventName, kRaceCircuitKey);
    case kRaceWars:
      return TrackImage(CircuitTrackKeys, eventName, kRaceRaceWarsKey);
    case kSprint:
    case kCanyonSprint:
      return TrackImage(SprintTrackKeys, eventName, kRaceSprintKey);
    case kDrift:
    case kCanyonDrift:
      return TrackImage(DriftTrackKeys, eventName, kRaceDriftKey);
    case kCheckpoint:
      return TrackImage(CheckpointTrackKeys, eventName, kRaceCheckpointKey);
    case kSpeedtrap:
      return TrackImage(SpeedtrapTrackKeys, eventName, kRaceSpeedtrapKey);
    case kCanyonDuel:
      return TrackImage(CanyonTrackKeys, eventName, kRaceCanyonKey);
    case kPursuitTag:
      return TrackImage(TagTrackKeys, eventName, kRacePursuitTagKey);
    case kPursuitKnockout:
      return TrackImage(KnockoutTrackKeys, eventName, kRacePursuitKnockoutKey);
    case kRandomEncounter:
      return kRaceRandomEncounterKey;
    default:
      return "";
  }
}

// The name the race shows, into c.largeImageText. Police events show none: the region name
// the game gives them is not worth showing.
void ShowEventName(const Readings& r, Composition& c) {
  if (r.raceType == kPursuitTag || r.raceType == kPursuitKnockout ||
      r.raceType == kRandomEncounter) {
    c.largeImageText[0] = '\0';
    return;
  }
  CopyBlocks(c.largeImageText, r.eventName, kTextSize);
  TitleCaseName(c.largeImageText);
  if (SameText(c.largeImageText, kPlaceholderEventName)) c.largeImageText[0] = '\0';
}

void ComposePursuitChallenge(const Readings& r, Composition& c) {
  ComposeRaceChase(r, c);
  ComposeRaceCar(r, c);
  // The chase has the world's pursuit image; only the name is shown. A name long enough to
  // leave no room loses the end of the suffix, never the terminator.
  ShowEventName(r, c);
  TextWriter::Appending(c.largeImageText).PutLiteral(kPursuitChallengeSuffix);
  c.Add({.largeImageKey = kWorldPursuitKey, .largeImageText = c.largeImageText});
}

}  // namespace

void ComposeRace(const Readings& r, Composition& c) {
  if (r.raceType == kPursuitChallenge) {
    ComposePursuitChallenge(r, c);
    return;
  }
  c.state[0] = '\0';
  c.details[0] = '\0';
  // No status object: no place (0 laps completed, so lap 1, is the reader's).
  if (r.playerRaceStatus != 0 && ShowsPlace(r.raceType)) PlaceOrdinal(c.state, r.playerPlace);
  ComposeRaceTypeTexts(r, c);
  ComposeRaceCar(r, c);
  ShowEventName(r, c);
  c.Add({.state = c.state,
         .details = r.raceFinished != 0 ? kRaceFinished : c.details,
         .largeImageKey = EventImageKey(r.raceType, r.eventName),
         .largeImageText = c.largeImageText});
}

}  // namespace tarvesk
