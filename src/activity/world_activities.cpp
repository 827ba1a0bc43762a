#include "activity/activity.h"
#include "activity/location_hooks.h"
#include "activity/pursuit_status.h"
#include "activity/same_text.h"
#include "activity/vehicle_identity.h"
#include "host/game_values.h"
#include "host/tick_reads.h"
#include "presence/presence.h"
#include "readouts/text_rules.h"
#include "tables/image_keys.h"
#include "text/text_blocks.h"
#include "text/text_buffer.h"
#include "text/text_writer.h"

namespace tarvesk {
namespace {

// The game's bound for its player-name routine, whatever our buffer holds.
constexpr int32_t kPlayerNameLimit = 32;
// While the game reports this default name, the front end shows nothing.
constexpr char kPlaceholderPlayerName[] = "Player";

// Career and game completion come as fractions, scaled here; the challenge series figure is a
// percentage already. The product is taken in single precision on purpose: that is what
// decides the floor (0.57 shows 57, where the product kept in double would floor to 56).
enum class Completion { kFraction, kPercentage };

// "Career Completion: 57%": the label comes with its ": ".
void CompletionText(TextBuffer& text, Literal label, float completion, Completion kind) {
  const float percent = kind == Completion::kFraction ? completion * 100.0f : completion;
  TextWriter writer(text);
  writer.PutLiteral(label);
  writer.PutWhole(FlooredValue(percent));
  writer.Put('%');
}

// A front-end activity gives all six texts, which also clears the car the world showed.
void PublishFrontEnd(PresenceTexts texts) {
  texts.smallImageKey = "";
  texts.smallImageText = "";
  Publish(texts);
}

// The front end: one publish by the game's front-end mode.
void PublishMenuActivity(const TextBuffer& playerName) {
  if (SameText(playerName, kPlaceholderPlayerName)) return;

  int32_t cash = 0;
  reads::GetCash(&cash);
  TextBuffer cashText;
  GroupThousands(cashText, cash, GroupVariant::kCash);

  const uint32_t frontEnd = reads::FrontEndObject();
  if (frontEnd == 0) return;
  const int32_t worldMode = reads::GetWorldMode(frontEnd);

  // One variable receives every completion; a routine that writes nothing leaves what the
  // previous one wrote.
  float completion = 0.0f;
  switch (worldMode) {
    case kSafehouseMode1:
    case kSafehouseMode2:
    case kSafehouseMode3:
    case kSafehouseMode9: {
      reads::GetCareerCompletion(&completion);
      TextBuffer career;
      CompletionText(career, "Career Completion: ", completion, Completion::kFraction);
      PublishFrontEnd({.state = cashText,
                       .details = career,
                       .largeImageKey = kWorldSafehouseKey,
                       .largeImageText = "Safehouse"});
      return;
    }
    case kCarLotMode4:
    case kCarLotMode5:
    case kCarLotMode6:
    case kCarLotMode7:
      PublishFrontEnd({.state = cashText,
                       .details = "",
                       .largeImageKey = kWorldCarLotKey,
                       .largeImageText = "Car Lot"});
      return;
    case kMainMenuMode: {
      TextBuffer challengeSeries;
      TextBuffer game;
      reads::GetChallengeSeriesCompletion(&completion);
      CompletionText(challengeSeries, "Challenge Series Completion: ", completion,
                     Completion::kPercentage);
      reads::GetGameCompletion(&completion);
      CompletionText(game, "Game Completion: ", completion, Completion::kFraction);
      PublishFrontEnd({.state = challengeSeries,
                       .details = game,
                       .largeImageKey = kGameLogoKey,
                       .largeImageText = "Main Menu"});
      return;
    }
    case kStarterCarMode:
      PublishFrontEnd({.state = "",
                       .details = "Choosing a starter car...",
                       .largeImageKey = kGameLogoKey,
                       .largeImageText = kGameTitle});
      return;
    default:
      PublishFrontEnd({.state = "",
                       .details = "",
                       .largeImageKey = kGameLogoKey,
                       .largeImageText = kGameTitle});
      return;
  }
}

}  // namespace

void ComposeWorldActivity(int32_t raceType) {
  // Zeroed before the game fills it, as the tick reads it (ReadTick).
  TextBuffer playerName;
  ZeroBlocks(playerName, sizeof playerName);
  reads::GetPlayerName(playerName, kPlayerNameLimit);

  if (!reads::InWorld()) {
    PublishMenuActivity(playerName);
    return;
  }

  const CarImage car = WorldCarImage(WorldVehicleName());

  int32_t pursuitPresent = 0;
  reads::GetPursuitPresent(&pursuitPresent, -1);
  if (pursuitPresent != 0) {
    WorldPursuitStatus(raceType);
  } else if (HoldFlag == 0) {
    Publish({.state = LocationName,
             .details = "Currently Exploring",
             .largeImageKey = kWorldFreeRoamKey,
             .largeImageText = "Free Roam"});
  }
  // Under a hold the texts already shown stay (often a race's last presence); the car is
  // still kept current.
  PublishCarImage(car.key, car.text);
}

}  // namespace tarvesk
