#include "activity/race_activities.h"

#include <cstddef>

#include "activity/pursuit_status.h"
#include "activity/same_text.h"
#include "activity/vehicle_identity.h"
#include "host/game_values.h"
#include "host/tick_reads.h"
#include "presence/presence.h"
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
// details, though its reading is still asked of the game.
const Literal* OpenTypeDetails(TextWriter& details, int32_t raceType) {
  const Literal* const name = RaceTypeNames.FindName(raceType);
  if (name != nullptr) {
    details.PutLiteral(*name);
    details.PutLiteral(" (");
  }
  return name;
}

void CloseTypeDetails(TextWriter& details, const Literal* name, RaceTexts& texts) {
  if (name == nullptr) {
    texts.detailsText[0] = '\0';
    return;
  }
  details.Put(')');
}

void ComposeLapRace(const RaceContext& context, RaceTexts& texts, uint32_t playerRaceStatus) {
  const int32_t lapsCompleted =
      playerRaceStatus != 0 ? reads::PlayerLapsCompleted(playerRaceStatus) : 0;
  int32_t totalLaps = 0;
  reads::GetLapCount(&totalLaps, context.raceHandle);
  TextWriter details(texts.detailsText);
  const Literal* const name = OpenTypeDetails(details, context.raceType);
  LapOrdinal(details, PlusOne(lapsCompleted), totalLaps);
  CloseTypeDetails(details, name, texts);
}

// A race whose reading is one readout of the game's: the sprints' completion, the speed.
void ComposeReadoutRace(const RaceContext& context, RaceTexts& texts,
                        void (*readout)(TextWriter&)) {
  TextWriter details(texts.detailsText);
  const Literal* const name = OpenTypeDetails(details, context.raceType);
  readout(details);
  CloseTypeDetails(details, name, texts);
}

void ComposeDrift(const RaceContext& context, RaceTexts& texts) {
  int32_t score = 0;
  reads::GetDriftScore(&score, 0);
  TextWriter details(texts.detailsText);
  const Literal* const name = OpenTypeDetails(details, context.raceType);
  // Unlike the duel's points, a negative drift score is shown as it stands.
  GroupThousands(details, score, GroupVariant::kPoints);
  CloseTypeDetails(details, name, texts);
}

void ComposeCheckpoint(const RaceContext& context, RaceTexts& texts) {
  int32_t reached = 0;
  reads::GetCheckpointCounter(&reached, 0);
  int32_t count = 0;
  reads::GetLapCount(&count, context.raceHandle);
  TextWriter details(texts.detailsText);
  const Literal* const name = OpenTypeDetails(details, context.raceType);
  details.PutInteger(reached);
  details.PutLiteral(" : ");
  details.PutInteger(PlusOne(count));
  CloseTypeDetails(details, name, texts);

  // The clock matters more than the place in a race against it.
  TextWriter state(texts.stateText);
  state.PutLiteral("Time Left: ");
  TimeLeftReadout(state);
}

void ComposeCanyonDuel(const RaceContext& context, RaceTexts& texts) {
  int32_t phase = 0;
  reads::GetDuelPhase(&phase, context.raceHandle);

  TextWriter details(texts.detailsText);
  const Literal* const name = OpenTypeDetails(details, context.raceType);
  PointsReadout(details, phase);
  CloseTypeDetails(details, name, texts);

  TextWriter state(texts.stateText);
  if (phase != 0) {
    state.PutLiteral("Leading Phase (Distance: ");
  } else {
    state.PutLiteral("Following Phase (Distance: ");
  }
  const int32_t distance = DistanceReadout(state);
  state.Put(')');
  // A negative gap means the chaser has got past the leader: that is all the state says.
  if (distance < 0) {
    TextWriter passed(texts.stateText);
    if (phase != 0) {
      passed.PutLiteral("Passed!");
    } else {
      passed.PutLiteral("Opponent Passed!");
    }
  }
}

// The race type's reading, in details and state (the place is in state already).
void ComposeRaceTypeTexts(const RaceContext& context, RaceTexts& texts, uint32_t playerRaceStatus) {
  switch (context.raceType) {
    case kCircuit:
    case kRaceWars:
      ComposeLapRace(context, texts, playerRaceStatus);
      return;
    case kSprint:
    case kCanyonSprint:
      ComposeReadoutRace(context, texts, CompletionReadout);
      return;
    case kDrift:
    case kCanyonDrift:
      ComposeDrift(context, texts);
      return;
    case kCheckpoint:
      ComposeCheckpoint(context, texts);
      return;
    case kSpeedtrap:
      ComposeReadoutRace(context, texts, SpeedReadout);
      return;
    case kCanyonDuel:
      ComposeCanyonDuel(context, texts);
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

// Rewrites the raw name in place into the name the race shows. Police events show none: the
// region name the game gives them is not worth showing.
void ShowEventName(int32_t raceType, TextBuffer& eventName) {
  if (raceType == kPursuitTag || raceType == kPursuitKnockout || raceType == kRandomEncounter) {
    eventName[0] = '\0';
    return;
  }
  TitleCaseName(eventName);
  if (SameText(eventName, kPlaceholderEventName)) eventName[0] = '\0';
}

// The event's map and shown name follow from the race type and the raw name alone, and both
// stay the same for a whole race: the last answer is kept, so that a tick which finds the same
// two copies it instead of looking the track up and rewriting the name again.
struct ShownEvent {
  int32_t raceType = 0;  // the race path never sees 0, so the empty memory matches no race
  TextBuffer givenName = {};
  const char* imageKey = "";
  TextBuffer shownName = {};
};

ShownEvent lastEvent;

// Rewrites context.eventName into the name the race shows; gives the event's map.
const char* ShowEvent(RaceContext& context) {
  // Whole buffers: bytes after the terminator count too, which can only take two equal names
  // for different ones (and cost a lookup), never the other way round.
  if (context.raceType == lastEvent.raceType &&
      SameBytes(context.eventName, lastEvent.givenName, kTextSize)) {
    CopyBlocks(context.eventName, lastEvent.shownName, kTextSize);
    return lastEvent.imageKey;
  }
  lastEvent.raceType = context.raceType;
  CopyBlocks(lastEvent.givenName, context.eventName, kTextSize);
  lastEvent.imageKey = EventImageKey(context.raceType, context.eventName);
  ShowEventName(context.raceType, context.eventName);
  CopyBlocks(lastEvent.shownName, context.eventName, kTextSize);
  return lastEvent.imageKey;
}

bool RaceFinished() {
  int32_t finished = 0;
  reads::GetRaceFinished(&finished, 0);
  return finished != 0;
}

void ComposePursuitChallenge(RaceContext& context) {
  RacePursuitStatus();
  RaceVehicleStep(context.raceHandle);
  // The chase has the world's pursuit image; only the name is shown.
  ShowEvent(context);
  // Asked as in every race, though a chase ends with its own "Busted!" or clock instead.
  static_cast<void>(RaceFinished());

  // A name long enough to leave no room loses the end of the suffix, never the terminator.
  TextWriter::Appending(context.eventName).PutLiteral(kPursuitChallengeSuffix);
  Publish({.largeImageKey = kWorldPursuitKey, .largeImageText = context.eventName});
}

}  // namespace

void ComposeRaceActivity(RaceContext& context, RaceTexts& texts, uint32_t playerRaceStatus) {
  if (context.raceType == kPursuitChallenge) {
    ComposePursuitChallenge(context);
    return;
  }

  ComposeRaceTypeTexts(context, texts, playerRaceStatus);
  RaceVehicleStep(context.raceHandle);
  const char* const imageKey = ShowEvent(context);
  const char* const details = RaceFinished() ? kRaceFinished : texts.detailsText;
  Publish({.state = texts.stateText,
           .details = details,
           .largeImageKey = imageKey,
           .largeImageText = context.eventName});
}

void ForgetShownEvent() { lastEvent = ShownEvent{}; }

}  // namespace tarvesk
