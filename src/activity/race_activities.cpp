#include "activity/race_activities.h"

#include <cstring>

#include "activity/pursuit_status.h"
#include "activity/vehicle_identity.h"
#include "host/host.h"
#include "presence/presence.h"
#include "readouts/readouts.h"
#include "readouts/text_rules.h"
#include "tables/image_keys.h"
#include "tables/race_type_names.h"
#include "tables/track_image_tables.h"

namespace tarvesk {
namespace {

enum RaceTypeNumber : int32_t {
  kCircuit = 1,
  kSprint = 2,
  kCanyonSprint = 3,
  kDrift = 5,
  kCanyonDrift = 6,
  kCheckpoint = 7,
  kSpeedtrap = 8,
  kCanyonDuel = 9,
  kPursuitTag = 10,
  kPursuitKnockout = 11,
  kRandomEncounter = 12,
  kPursuitChallenge = 13,
  kRaceWars = 14,
};

// The game names events it has no name for like this; such a name is not shown.
constexpr char kPlaceholderEventName[] = "Default String";
constexpr char kPursuitChallengeSuffix[] = " (Pursuit Challenge)";
constexpr char kRaceFinished[] = "Race Finished!";

// The track's map when its table knows the raw name, else the race type's own image.
template <typename Table>
const char* TrackImage(const Table& table, const char* eventName, const char* fallback) {
  return table.Contains(eventName) ? table.ImageKey(eventName) : fallback;
}

// Wraps instead of overflowing: the game's counts are never near the limit, but a stray
// value must not be undefined behaviour.
int32_t PlusOne(int32_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) + 1u);
}

// "Circuit (2nd Lap)": the type's name and its reading; left empty for an unnamed type.
void WriteTypeDetails(RaceTexts& texts, int32_t raceType, const TextBuffer& reading) {
  if (!RaceTypeNames.Contains(raceType)) return;
  PrintText(texts.DetailsText, "%s (%s)", RaceTypeNames.Name(raceType), reading);
}

void ComposeLapRace(const RaceContext& context, RaceTexts& texts, uint32_t playerRaceStatus,
                    const char* fallback) {
  const int32_t lapsCompleted =
      playerRaceStatus != 0 ? host::PlayerLapsCompleted(playerRaceStatus) : 0;
  int32_t totalLaps = 0;
  host::GetLapCount(&totalLaps, context.RaceHandle);
  TextBuffer lapText = {};
  LapOrdinal(lapText, PlusOne(lapsCompleted), totalLaps);
  texts.RaceImageKey = TrackImage(CircuitTrackKeys, context.EventName, fallback);
  WriteTypeDetails(texts, context.RaceType, lapText);
}

// A race whose reading is one readout of the game's: the sprints' completion, the speed.
template <typename Table>
void ComposeReadoutRace(const RaceContext& context, RaceTexts& texts,
                        void (*readout)(TextBuffer&), const Table& table, const char* fallback) {
  TextBuffer reading = {};
  readout(reading);
  texts.RaceImageKey = TrackImage(table, context.EventName, fallback);
  WriteTypeDetails(texts, context.RaceType, reading);
}

void ComposeDrift(const RaceContext& context, RaceTexts& texts) {
  int32_t score = 0;
  host::GetDriftScore(&score, 0);
  // Unlike the duel's points, a negative drift score is shown as it stands.
  TextBuffer scoreText = {};
  GroupThousands(scoreText, score, GroupVariant::kPoints);
  texts.RaceImageKey = TrackImage(DriftTrackKeys, context.EventName, kRaceDriftKey);
  WriteTypeDetails(texts, context.RaceType, scoreText);
}

void ComposeCheckpoint(const RaceContext& context, RaceTexts& texts) {
  int32_t reached = 0;
  host::GetCheckpointCounter(&reached, 0);
  int32_t count = 0;
  host::GetLapCount(&count, context.RaceHandle);
  TextBuffer counterText = {};
  PrintText(counterText, "%d : %d", reached, PlusOne(count));
  TextBuffer timeLeftText = {};
  TimeLeftReadout(timeLeftText);
  texts.RaceImageKey = TrackImage(CheckpointTrackKeys, context.EventName, kRaceCheckpointKey);
  WriteTypeDetails(texts, context.RaceType, counterText);
  // The clock matters more than the place in a race against it.
  PrintText(texts.StateText, "Time Left: %s", timeLeftText);
}

void ComposeCanyonDuel(const RaceContext& context, RaceTexts& texts) {
  int32_t phase = 0;
  host::GetDuelPhase(&phase, context.RaceHandle);
  const char* const phaseText = phase != 0 ? "Leading Phase" : "Following Phase";
  PrintText(texts.StateText, "%s", phaseText);

  TextBuffer pointsText = {};
  PointsReadout(pointsText, phase);
  TextBuffer distanceText = {};
  const int32_t distance = DistanceReadout(distanceText);
  texts.RaceImageKey = TrackImage(CanyonTrackKeys, context.EventName, kRaceCanyonKey);

  // A negative gap means the chaser has got past the leader.
  if (distance < 0) {
    PrintText(texts.StateText, "%s", phase != 0 ? "Passed!" : "Opponent Passed!");
  } else {
    PrintText(texts.StateText, "%s (Distance: %s)", phaseText, distanceText);
  }
  WriteTypeDetails(texts, context.RaceType, pointsText);
}

// Police events: no reading, and the region name the game gives is not worth showing.
template <typename Table>
void ComposePoliceEvent(RaceContext& context, RaceTexts& texts, const Table& table,
                        const char* fallback) {
  texts.RaceImageKey = TrackImage(table, context.EventName, fallback);
  context.EventName[0] = '\0';
}

void ComposeRaceTypeTexts(RaceContext& context, RaceTexts& texts, uint32_t playerRaceStatus) {
  switch (context.RaceType) {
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
      texts.RaceImageKey = kRaceRandomEncounterKey;
      context.EventName[0] = '\0';
      return;
    default:
      // Unknown Type and numbers the game may add: the place and the name, nothing else.
      return;
  }
}

void ShowEventName(TextBuffer& eventName) {
  TitleCaseName(eventName);
  if (std::strcmp(eventName, kPlaceholderEventName) == 0) eventName[0] = '\0';
}

// A text long enough to leave no room loses the end of the suffix, never the terminator.
void AppendText(TextBuffer& text, const char* suffix) {
  std::size_t length = std::strlen(text);
  while (*suffix != '\0' && length < kTextSize - 1) text[length++] = *suffix++;
  text[length] = '\0';
}

bool RaceFinished() {
  int32_t finished = 0;
  host::GetRaceFinished(&finished, 0);
  return finished != 0;
}

void ComposePursuitChallenge(RaceContext& context, RaceTexts& texts) {
  RacePursuitStatus();
  RaceVehicleStep(context.RaceHandle, texts.CarImageKeyText);
  ShowEventName(context.EventName);
  // Asked as in every race, though a chase ends with its own "Busted!" or clock instead.
  static_cast<void>(RaceFinished());

  AppendText(context.EventName, kPursuitChallengeSuffix);
  SetPresence(nullptr, nullptr, kWorldPursuitKey, context.EventName, nullptr, nullptr, 0);
}

}  // namespace

void ComposeRaceActivity(RaceContext& context, RaceTexts& texts, uint32_t playerRaceStatus) {
  if (context.RaceType == kPursuitChallenge) {
    ComposePursuitChallenge(context, texts);
    return;
  }

  ComposeRaceTypeTexts(context, texts, playerRaceStatus);
  RaceVehicleStep(context.RaceHandle, texts.CarImageKeyText);
  ShowEventName(context.EventName);
  const char* const details = RaceFinished() ? kRaceFinished : texts.DetailsText;
  SetPresence(texts.StateText, details, texts.RaceImageKey, context.EventName, nullptr, nullptr,
              0);
}

}  // namespace tarvesk
