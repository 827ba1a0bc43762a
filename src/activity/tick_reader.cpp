#include "activity/tick_reader.h"

#include <cmath>

#include "host/floating_point.h"
#include "host/game_values.h"
#include "host/host.h"
#include "text/text_blocks.h"
#include "text/text_buffer.h"

namespace tarvesk {
namespace {

namespace a = host_address;

// The event with this handle always shows one fixed car, whatever the car globals hold.
constexpr uint32_t kFixedCarRaceHandle = 0x99C27E3Bu;
// The escape clock only moves away from its reference while the cooldown runs; within this
// the two are taken as equal (float noise).
constexpr float kCooldownThreshold = 0.001f;
// While the game calls the player this, the front end shows nothing.
constexpr char kPlaceholderPlayerName[] = "Player";

// A game routine that answers through its first argument: preset to 0, then called.
template <typename Value, typename... Parameters, typename... Arguments>
Value Ask(void (*routine)(Value*, Parameters...), Arguments... arguments) {
  Value value = 0;
  routine(&value, arguments...);
  return value;
}

// Kept in single precision, as the game's clocks are; a difference that is not a number fails
// the test and shows the bounty. Computed in the plug-in's floating-point state.
bool InCooldown(float escapeTimer, float reference) {
  const host::PluginFloatingPoint floatingPoint;
  // The compiler may move arithmetic across the MXCSR write; the values pass through this
  // barrier after it, so the subtraction and the test cannot run before it.
  asm volatile("" : "+x"(escapeTimer), "+x"(reference));
  bool cooldown = std::fabs(reference - escapeTimer) > kCooldownThreshold;
  asm volatile("" : "+r"(cooldown));
  return cooldown;
}

// A chase that is on and not busted: the clocks, and outside the cooldown the bounty's figures.
void ReadChaseOn(Readings& r) {
  r.escapeTimer = Ask(host::GetEscapeTimer);
  r.escapeTimerReference = Ask(host::GetEscapeTimerReference);
  if (InCooldown(r.escapeTimer, r.escapeTimerReference)) {
    r.chase = ChaseState::kCooldown;
    return;
  }
  r.chase = ChaseState::kBounty;
  r.bounty = Ask(host::GetBounty);
  r.heatLevel = Ask(host::GetHeatLevel, a::kHeatLevelArgument);
  r.costToState = Ask(host::GetCostToState);
  r.copsDisabled = Ask(host::GetCopsDisabled);
}

void ReadChase(Readings& r) {
  r.bustedFlag = Ask(host::GetBustedFlag);
  if (r.bustedFlag != 0) {
    r.chase = ChaseState::kBusted;
    return;
  }
  ReadChaseOn(r);
}

void ReadRaceCar(Readings& r, const host::HeldName& held) {
  r.raceCarIsWorldCar = Ask(host::GetRaceCarIsWorldCar, r.raceHandle);
  if (r.raceCarIsWorldCar != 0) {
    if (r.raceHandle == kFixedCarRaceHandle) {
      r.carRoute = CarRoute::kFixedCar;
      return;
    }
    r.carRoute = CarRoute::kWorldCar;
    r.carName = host::WorldCarNameUnlessHeld(held);
    return;
  }
  r.raceCarIsModel = Ask(host::GetRaceCarIsModel, r.raceHandle);
  if (r.raceCarIsModel != 0) {
    r.carRoute = CarRoute::kModel;
    r.raceCarModel = Ask(host::GetRaceCarModel, r.raceHandle);
    return;
  }
  r.carRoute = CarRoute::kRaceCar;
  r.carName = host::RaceCarNameUnlessHeld(held);
}

bool MetricUnitsAsked(Readings& r) {
  r.units = Ask(host::GetUnits);
  return r.units == 1;
}

// The race type's own readings.
void ReadRaceType(Readings& r) {
  switch (r.raceType) {
    case kCircuit:
    case kRaceWars:
      r.playerLapsCompleted =
          r.playerRaceStatus != 0 ? host::PlayerLapsCompleted(r.playerRaceStatus) : 0;
      r.lapCount = Ask(host::GetLapCount, r.raceHandle);
      return;
    case kSprint:
    case kCanyonSprint:
      r.completion = Ask(host::GetCompletion, a::kCompletionArgument);
      return;
    case kDrift:
    case kCanyonDrift:
      r.driftScore = Ask(host::GetDriftScore, a::kDriftScoreArgument);
      return;
    case kCheckpoint:
      r.checkpointCounter = Ask(host::GetCheckpointCounter, a::kCheckpointCounterArgument);
      r.lapCount = Ask(host::GetLapCount, r.raceHandle);
      r.timeLeft = Ask(host::GetTimeLeft, a::kTimeLeftArgument);
      return;
    case kSpeedtrap:
      r.speed = Ask(host::GetSpeed, a::kSpeedArgument);
      MetricUnitsAsked(r);
      return;
    case kCanyonDuel:
      r.duelPhase = Ask(host::GetDuelPhase, r.raceHandle);
      r.duelPoints = Ask(host::GetDuelPoints, a::kDuelPointsArgument, r.duelPhase);
      r.duelDistance = Ask(host::GetDuelDistance, a::kDuelDistanceArgument);
      MetricUnitsAsked(r);
      return;
    default:
      // Police events, Unknown Type and numbers the game may add read nothing of their own.
      return;
  }
}

void ReadRace(Readings& r, const host::HeldName& held) {
  r.raceGate = -1;
  host::GetRaceGate(&r.raceGate, r.raceHandle);
  if (r.raceGate < 0) {
    r.scene = TickScene::kRaceHeldBack;
    return;
  }
  r.scene = TickScene::kRace;
  // 0 when the game has no status object it lets us read: no place, and lap 1 for the laps.
  r.playerRaceStatus = host::PlayerRaceStatus();
  if (r.playerRaceStatus != 0) r.playerPlace = host::PlayerPlace(r.playerRaceStatus);

  if (r.raceType == kPursuitChallenge) {
    ReadChase(r);
  } else {
    ReadRaceType(r);
  }
  ReadRaceCar(r, held);
  r.raceFinished = Ask(host::GetRaceFinished, a::kRaceFinishedArgument);
}

void ReadFrontEnd(Readings& r) {
  if (SameText(r.playerName, kPlaceholderPlayerName)) {
    r.scene = TickScene::kPlayerUnnamed;
    return;
  }
  r.cash = Ask(host::GetCash);
  r.frontEndObject = host::FrontEndObject();
  if (r.frontEndObject == 0) {
    r.scene = TickScene::kNoFrontEnd;
    return;
  }
  r.scene = TickScene::kFrontEnd;
  r.worldMode = host::GetWorldMode(r.frontEndObject);
  switch (r.worldMode) {
    case kSafehouseMode1:
    case kSafehouseMode2:
    case kSafehouseMode3:
    case kSafehouseMode9:
      r.careerCompletion = Ask(host::GetCareerCompletion);
      return;
    case kMainMenuMode:
      // Each completion has its own variable, preset before its own call: a routine that
      // writes nothing shows 0, never the figure the routine before it wrote.
      r.challengeSeriesCompletion = Ask(host::GetChallengeSeriesCompletion);
      r.gameCompletion = Ask(host::GetGameCompletion);
      return;
    default:
      return;
  }
}

void ReadWorld(Readings& r, const host::HeldName& held) {
  host::GetPlayerName(r.playerName, a::kPlayerNameArgument);
  r.inWorld = host::InWorld();
  if (!r.inWorld) {
    ReadFrontEnd(r);
    return;
  }
  r.scene = TickScene::kDriving;
  r.carName = host::WorldCarNameUnlessHeld(held);
  r.pursuitPresent = Ask(host::GetPursuitPresent, a::kPursuitPresentArgument);
  if (r.pursuitPresent == 0) return;
  // Race type 0 is the game's "Pursuit End": the player got away.
  if (r.raceType == kPursuitEnd) {
    r.chase = ChaseState::kEscaped;
    return;
  }
  ReadChase(r);
}

static_assert(sizeof(Readings::playerName) == a::kPlayerNameArgument);
static_assert(sizeof(Readings::eventName) == a::kEventNameArgument);

}  // namespace

void ReadGame(Readings& r, const host::HeldName& held) {
  ZeroBlocks(&r, sizeof r);
  r.raceType = -1;
  host::GetRaceHandle(&r.raceHandle, a::kRaceHandleArgument);
  host::GetEventName(r.eventName, a::kEventNameArgument, r.raceHandle);
  host::GetRaceType(&r.raceType, r.raceHandle);
  if (r.raceType > 0) {
    ReadRace(r, held);
  } else {
    ReadWorld(r, held);
  }
}

}  // namespace tarvesk
