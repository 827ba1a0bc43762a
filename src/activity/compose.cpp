#include "activity/compose.h"

namespace tarvesk {

void ComposePresence(const Readings& r, const HookTexts& hooks, Composition& c) {
  c.count = 0;
  switch (r.scene) {
    case TickScene::kRace:
      ComposeRace(r, c);
      return;
    case TickScene::kRaceHeldBack:
      // The game has nothing to show for the race now; what was sent stays.
      return;
    default:
      ComposeWorld(r, hooks, c);
      return;
  }
}

}  // namespace tarvesk
