#include "activity/race_activities.h"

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
#include "text/text_writer.h"

namespace tarvesk {
namespace {

// The game names events it has no name for like this; such a name is not shown.
constexpr char kPlaceholderEventName[] = "Default String";
constexpr char kPursuitChallengeSuffix[] = " (Pursuit Challenge)";
constexpr char kRaceFinished[] = "Race Finished!";

// The track's map when its table knows the raw name, else the race type's own image.
template <typename Table>
const char* TrackImage(const Table& table, const char* eventName, const char* fallback) {
  const char* const key = table.FindImageKey(eventName);
  return key != nullptr ? key : fallback;
}

// Wraps instead of overflowing: the game's counts are never near the limit, but a stray
// value must not be undefined behaviour.
int32_t PlusOne(int32_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) + 1u); }

// "Circuit (2nd Lap)", written in one pass: OpenTypeDetails writes the type's name and " (",
// the caller appends the reading, CloseTypeDetails the ")". A type without a name shows no
// details, though its reading is still asked of the game.
const char* OpenTypeDetails(TextWriter& details, int32_t raceType) {
  const char* const name = RaceTypeNames.Find(raceType);
  if (name != nullptr) {
    details.PutText(name);
    details.PutLiteral(" (");
  }
  return name;
}

void CloseTypeDetails(TextWriter& details, const char* name, RaceTexts& texts) {
  if (name == nullptr) {
    texts.detailsText[0] = '\0';
    return;
  }
  details.Put(')');
}

void ComposeLapRace(const RaceContext& context, RaceTexts& texts, uint32_t playerRaceStatus,
                    const char* fallback) {
  const int32_t lapsCompleted =
      playerRaceStatus != 0 ? reads::PlayerLapsCompleted(playerRaceStatus) : 0;
  int32_t totalLaps = 0;
  reads::GetLapCount(&totalLaps, context.raceHandle);
  texts.raceImageKey = TrackImage(CircuitTrackKeys, context.eventName, fallback);
  TextWriter details(texts.detailsText);
  const char* const name = OpenTypeDetails(details, context.raceType);
  LapOrdinal(details, PlusOne(lapsCompleted), totalLaps);
  CloseTypeDetails(details, name, texts);
}

// A race whose reading is one readout of the game's: the sprints' completion, the speed.
template <typename Table>
void ComposeReadoutRace(const RaceContext& context, RaceTexts& texts, void (*readout)(TextWriter&),
                        const Table& table, const char* fallback) {
  TextWriter details(texts.detailsText);
  const char* const name = OpenTypeDetails(details, context.raceType);
  readout(details);
  CloseTypeDetails(details, name, texts);
  texts.raceImageKey = TrackImage(table, context.eventName, fallback);
}

void ComposeDrift(const RaceContext& context, RaceTexts& texts) {
  int32_t score = 0;
  reads::GetDriftScore(&score, 0);
  texts.raceImageKey = TrackImage(DriftTrackKeys, context.eventName, kRaceDriftKey);
  TextWriter details(texts.detailsText);
  const char* const name = OpenTypeDetails(details, context.raceType);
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
  const char* const name = OpenTypeDetails(details, context.raceType);
  details.PutInteger(reached);
  details.PutLiteral(" : ");
  details.PutInteger(PlusOne(count));
  CloseTypeDetails(details, name, texts);

  // The clock matters more than the place in a race against it.
  TextWriter state(texts.stateText);
  state.PutLiteral("Time Left: ");
  TimeLeftReadout(state);
  texts.raceImageKey = TrackImage(CheckpointTrackKeys, context.eventName, kRaceCheckpointKey);
}

void ComposeCanyonDuel(const RaceContext& context, RaceTexts& texts) {
  int32_t phase = 0;
  reads::GetDuelPhase(&phase, context.raceHandle);

  TextWriter details(texts.detailsText);
  const char* const name = OpenTypeDetails(details, context.raceType);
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
  texts.raceImageKey = TrackImage(CanyonTrackKeys, context.eventName, kRaceCanyonKey);
}

// Police events: no reading, and the region name the game gives is not worth showing.
template <typename Table>
void ComposePoliceEvent(RaceContext& context, RaceTexts& texts, const Table& table,
                        const char* fallback) {
  texts.raceImageKey = TrackImage(table, context.eventName, fallback);
  context.eventName[0] = '\0';
}

void ComposeRaceTypeTexts(RaceContext& context, RaceTexts& texts, uint32_t playerRaceStatus) {
  switch (context.raceType) {
    case kCircuit:
      ComposeLapRace(context, texts, playerRaceStatus, kRaceCircuitKey);
      return;
    case kRaceWars:
      ComposeLapRace(context, texts, playerRaceStatus, kRaceRaceWarsKey);
      return;
    case kSprint:
    case kCanyonSprint:
      ComposeReadoutRace(context, texts, CompletionReadout, SprintTrackKeys, kRaceSprintKey);
      return;
    case kDrift:
    case kCanyonDrift:
      ComposeDrift(context, texts);
      return;
    case kCheckpoint:
      ComposeCheckpoint(context, texts);
      return;
    case kSpeedtrap:
      ComposeReadoutRace(context, texts, SpeedReadout, SpeedtrapTrackKeys, kRaceSpeedtrapKey);
      return;
    case kCanyonDuel:
      ComposeCanyonDuel(context, texts);
      return;
    case kPursuitTag:
      ComposePoliceEvent(context, texts, TagTrackKeys, kRacePursuitTagKey);
      return;
    case kPursuitKnockout:
      ComposePoliceEvent(context, texts, KnockoutTrackKeys, kRacePursuitKnockoutKey);
      return;
    case kRandomEncounter:
      texts.raceImageKey = kRaceRandomEncounterKey;
      context.eventName[0] = '\0';
      return;
    default:
      // Unknown Type and numbers the game may add: the place and the name, nothing else.
      return;
  }
}

void ShowEventName(TextBuffer& eventName) {
  TitleCaseName(eventName);
  if (SameText(eventName, kPlaceholderEventName)) eventName[0] = '\0';
}

bool RaceFinished() {
  int32_t finished = 0;
  reads::GetRaceFinished(&finished, 0);
  return finished != 0;
}

void ComposePursuitChallenge(RaceContext& context) {
  RacePursuitStatus();
  RaceVehicleStep(context.raceHandle);
  ShowEventName(context.eventName);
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
  ShowEventName(context.eventName);
  const char* const details = RaceFinished() ? kRaceFinished : texts.detailsText;
  Publish({.state = texts.stateText,
           .details = details,
           .largeImageKey = texts.raceImageKey,
           .largeImageText = context.eventName});
}

}  // namespace tarvesk
