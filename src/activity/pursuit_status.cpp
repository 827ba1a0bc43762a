// Police chases: the escape clock in the cooldown, else bounty, heat and cost to the state.
#include "activity/compose.h"
#include "readouts/readouts.h"
#include "readouts/text_rules.h"
#include "tables/image_keys.h"
#include "text/text_writer.h"

namespace tarvesk {
namespace {

constexpr char kPursuitText[] = "Pursuit";
constexpr char kCooldownText[] = "Cooldown";
constexpr char kBustedText[] = "Busted!";
constexpr char kEscapedText[] = "Pursuit Escaped!";

// State and details of the chase the reader found.
PresenceTexts ChaseTexts(const Readings& r, Composition& c) {
  switch (r.chase) {
    case ChaseState::kEscaped:
      return {.state = "", .details = kEscapedText};
    case ChaseState::kBusted:
      return {.state = "", .details = kBustedText};
    case ChaseState::kCooldown: {
      TextWriter state(c.state);
      state.PutLiteral("Time to escape: ");
      FormatRaceClock(state, r.escapeTimer);
      return {.state = c.state, .details = kCooldownText};
    }
    case ChaseState::kBounty:
    case ChaseState::kNone:
      break;
  }
  TextWriter details(c.details);
  details.PutLiteral("Bounty: ");
  BountyReadout(details, r.bounty);
  details.PutLiteral(" (Heat ");
  details.PutWhole(FlooredValue(r.heatLevel));
  details.Put(')');

  TextWriter state(c.state);
  state.PutLiteral("Cost to State: ");
  CostToStateReadout(state, r.costToState);
  state.PutLiteral(" (Cops Disabled: ");
  CopsDisabledReadout(state, r.copsDisabled);
  state.Put(')');
  return {.state = c.state, .details = c.details};
}

}  // namespace

void ComposeRaceChase(const Readings& r, Composition& c) {
  // The race's large image and the car are published by the race itself.
  c.Add(ChaseTexts(r, c));
}

void ComposeWorldChase(const Readings& r, Composition& c) {
  PresenceTexts texts = ChaseTexts(r, c);
  if (r.chase == ChaseState::kEscaped || r.chase == ChaseState::kBusted) {
    // The last word and the image in one publish.
    texts.largeImageKey = kWorldPursuitKey;
    texts.largeImageText = kPursuitText;
    c.Add(texts);
    return;
  }
  // Apart from the texts: the clock changes almost every tick, the image almost never, so
  // this second publish nearly always finds nothing to send.
  c.Add(texts);
  c.Add({.largeImageKey = kWorldPursuitKey, .largeImageText = kPursuitText});
}

}  // namespace tarvesk
