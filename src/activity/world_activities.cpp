// The world path: free roam, chases in the world and the front end (race type 0 or less).
#include "activity/compose.h"
#include "host/game_values.h"
#include "readouts/text_rules.h"
#include "tables/image_keys.h"
#include "text/text_writer.h"

namespace tarvesk {
namespace {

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
void AddFrontEnd(Composition& c, PresenceTexts texts) {
  texts.smallImageKey = "";
  texts.smallImageText = "";
  c.Add(texts);
}

// The front end: one publish by the game's front-end mode.
void ComposeFrontEnd(const Readings& r, Composition& c) {
  switch (r.worldMode) {
    case kSafehouseMode1:
    case kSafehouseMode2:
    case kSafehouseMode3:
    case kSafehouseMode9:
      GroupThousands(c.state, r.cash, GroupVariant::kCash);
      CompletionText(c.details, "Career Completion: ", r.careerCompletion, Completion::kFraction);
      AddFrontEnd(c, {.state = c.state,
                      .details = c.details,
                      .largeImageKey = kWorldSafehouseKey,
                      .largeImageText = "Safehouse"});
      return;
    case kCarLotMode4:
    case kCarLotMode5:
    case kCarLotMode6:
    case kCarLotMode7:
      GroupThousands(c.state, r.cash, GroupVariant::kCash);
      AddFrontEnd(c, {.state = c.state,
                      .details = "",
                      .largeImageKey = kWorldCarLotKey,
                      .largeImageText = "Car Lot"});
      return;
    case kMainMenuMode:
      CompletionText(c.state, "Challenge Series Completion: ", r.challengeSeriesCompletion,
                     Completion::kPercentage);
      CompletionText(c.details, "Game Completion: ", r.gameCompletion, Completion::kFraction);
      AddFrontEnd(c, {.state = c.state,
                      .details = c.details,
                      .largeImageKey = kGameLogoKey,
                      .largeImageText = "Main Menu"});
      return;
    case kStarterCarMode:
      AddFrontEnd(c, {.state = "",
                      .details = "Choosing a starter car...",
                      .largeImageKey = kGameLogoKey,
                      .largeImageText = kGameTitle});
      return;
    default:
      AddFrontEnd(c, {.state = "",
                      .details = "",
                      .largeImageKey = kGameLogoKey,
                      .largeImageText = kGameTitle});
      return;
  }
}

void ComposeDriving(const Readings& r, const HookTexts& hooks, Composition& c) {
  if (r.chase != ChaseState::kNone) {
    ComposeWorldChase(r, c);
  } else if (hooks.holdFlag == 0) {
    c.Add({.state = hooks.locationName,
           .details = "Currently Exploring",
           .largeImageKey = kWorldFreeRoamKey,
           .largeImageText = "Free Roam"});
  }
  // Under a hold the texts already shown stay (often a race's last presence); the car is
  // still kept current.
  ComposeWorldCar(r, c);
}

}  // namespace

void ComposeWorld(const Readings& r, const HookTexts& hooks, Composition& c) {
  switch (r.scene) {
    case TickScene::kDriving:
      ComposeDriving(r, hooks, c);
      return;
    case TickScene::kFrontEnd:
      ComposeFrontEnd(r, c);
      return;
    default:
      // The placeholder player or no front-end object: nothing is shown, what was sent stays.
      return;
  }
}

}  // namespace tarvesk
