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

// "Circuit (2nd Lap)": the type's name and its reading; left empty for an unnamed type.
void WriteTypeDetails(RaceTexts& texts, int32_t raceType, const TextBuffer& reading) {
  const char* const name = RaceTypeNames.Find(raceType);
  if (name == nullptr) return;
  PrintText(texts.detailsText, "%s (%s)", name, reading);
}

void ComposeLapRace(const RaceContext& context, RaceTexts& texts, uint32_t playerRaceStatus,
                    const char* fallback) {
  const int32_t lapsCompleted =
      playerRaceStatus != 0 ? reads::PlayerLapsCompleted(playerRaceStatus) : 0;
  int32_t totalLaps = 0;
  reads::GetLapCount(&totalLaps, context.raceHandle);
  TextBuffer lapText = {};
  LapOrdinal(lapText, PlusOne(lapsCompleted), totalLaps);
  texts.raceImageKey = TrackImage(CircuitTrackKeys, context.eventName, fallback);
  WriteTypeDetails(texts, context.raceType, lapText);
}

// A race whose reading is one readout of the game's: the sprints' completion, the speed.
template <typename Table>
void ComposeReadoutRace(const RaceContext& context, RaceTexts& texts, void (*readout)(TextBuffer&),
                        const Table& table, const char* fallback) {
  TextBuffer reading = {};
  readout(reading);
  texts.raceImageKey = TrackImage(table, context.eventName, fallback);
  WriteTypeDetails(texts, context.raceType, reading);
}

void ComposeDrift(const RaceContext& context, RaceTexts& texts) {
  int32_t score = 0;
  reads::GetDriftScore(&score, 0);
  // Unlike the duel's points, a negative drift score is shown as it stands.
  TextBuffer scoreText = {};
  GroupThousands(scoreText, score, GroupVariant::kPoints);
  texts.raceImageKey = TrackImage(DriftTrackKeys, context.eventName, kRaceDriftKey);
  WriteTypeDetails(texts, context.raceType, scoreText);
}

void ComposeCheckpoint(const RaceContext& context, RaceTexts& texts) {
  int32_t reached = 0;
  reads::GetCheckpointCounter(&reached, 0);
  int32_t count = 0;
  reads::GetLapCount(&count, context.raceHandle);
  TextBuffer counterText = {};
  PrintText(counterText, "%d : %d", reached, PlusOne(count));
  TextBuffer timeLeftText = {};
  TimeLeftReadout(timeLeftText);
  texts.raceImageKey = TrackImage(CheckpointTrackKeys, context.eventName, kRaceCheckpointKey);
  WriteTypeDetails(texts, context.raceType, counterText);
  // The clock matters more than the place in a race against it.
  PrintText(texts.stateText, "Time Left: %s", timeLeftText);
}

void ComposeCanyonDuel(const RaceContext& context, RaceTexts& texts) {
  int32_t phase = 0;
  reads::GetDuelPhase(&phase, context.raceHandle);
  const char* const phaseText = phase != 0 ? "Leading Phase" : "Following Phase";

  TextBuffer pointsText = {};
  PointsReadout(pointsText, phase);
  TextBuffer distanceText = {};
  const int32_t distance = DistanceReadout(distanceText);
  texts.raceImageKey = TrackImage(CanyonTrackKeys, context.eventName, kRaceCanyonKey);

  // A negative gap means the chaser has got past the leader.
  if (distance < 0) {
    PrintText(texts.stateText, "%s", phase != 0 ? "Passed!" : "Opponent Passed!");
  } else {
    PrintText(texts.stateText, "%s (Distance: %s)", phaseText, distanceText);
  }
  WriteTypeDetails(texts, context.raceType, pointsText);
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

// A text long enough to leave no room loses the end of the suffix, never the terminator.
void AppendText(TextBuffer& text, const char* suffix) {
  std::size_t length = 0;
  while (length < kTextSize - 1 && text[length] != '\0') ++length;
  while (*suffix != '\0' && length < kTextSize - 1) text[length++] = *suffix++;
  text[length] = '\0';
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

  AppendText(context.eventName, kPursuitChallengeSuffix);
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
