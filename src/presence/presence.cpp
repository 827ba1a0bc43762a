#include "presence/presence.h"

#include <atomic>
#include <cstring>
#include <ctime>

#include "presence/discord_text.h"
#include "presence/presence_lock.h"
#include "tables/image_keys.h"

#ifndef TARVESK_DISCORD_APP_ID
#error "TARVESK_DISCORD_APP_ID must be set by the build"
#endif

namespace tarvesk {

const char kDiscordApplicationId[] = TARVESK_DISCORD_APP_ID;

namespace {

// The worker thread's start-up and the game thread's publishes must never overlap
// (presence_lock.h), so that no update reaches the library while Discord_Initialize runs. A
// plain lock is enough: the worker holds it only for the start-up, once.
PresenceCache cache;
// PresenceEpoch's value, and the count it is taken from.
std::atomic<uint32_t> epoch{0};
uint32_t epochs = 0;

const char* DiscordRichPresence::*const kSlotFields[kPresenceSlots] = {
    &DiscordRichPresence::state,         &DiscordRichPresence::details,
    &DiscordRichPresence::largeImageKey, &DiscordRichPresence::largeImageText,
    &DiscordRichPresence::smallImageKey, &DiscordRichPresence::smallImageText,
};

// A text with a byte of 0x80 or above at `at`, whose bytes before it are ASCII and the same
// as the slot's: the rest is compared in the form it would be stored in.
[[gnu::noinline]] bool SameConverted(const char* text, const TextBuffer& slot, std::size_t at) {
  TextBuffer converted;
  ToDiscordText(converted, text, at);
  return std::strcmp(converted + at, slot + at) == 0;
}

// Where a text first differs from a slot, or kSame. Texts are compared in the form they are
// stored in: in UTF-8 and cut to 127 bytes. Plain ASCII is its own UTF-8, so it is compared
// in place, byte by byte (a plain loop, because the C runtime's strncmp is a call per text on
// the game's every tick); a byte of 0x80 or above sends the text to the conversion. One test
// on each equal byte finds both the end and such a byte: as unsigned, c - 1 is below 0x7F
// for 1..0x7F only. The bytes before a difference are plain ASCII and the same in both, so
// writing the text into the slot can start there.
constexpr std::size_t kSame = kTextSize;

std::size_t DifferenceFrom(const char* text, const TextBuffer& slot) {
  for (std::size_t at = 0; at < kTextSize - 1; ++at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c != static_cast<unsigned char>(slot[at])) {
      return c >= 0x80 && SameConverted(text, slot, at) ? kSame : at;
    }
    if (static_cast<unsigned char>(c - 1) >= 0x7F) {
      return c == 0 || SameConverted(text, slot, at) ? kSame : at;
    }
  }
  return kSame;
}

// What a text was last sent as. Once the record is bound, the snapshot would copy the current
// slot into the last-sent copy on every call, and a current slot only ever changes together
// with an update; so the current slot is that copy, and comparing with it directly saves
// copying all six slots on every publish. Before binding the last-sent copy stands as it is.
const TextBuffer& LastSent(int slot) {
  return cache.record.*kSlotFields[slot] != nullptr ? cache.current[slot] : cache.lastSent[slot];
}

void SetPresenceLocked(const char* const (&texts)[kPresenceSlots], int64_t startTime) {
  int firstChanged = kPresenceSlots;
  std::size_t from = kSame;
  for (int slot = 0; slot < kPresenceSlots; ++slot) {
    if (texts[slot] == nullptr) continue;
    from = DifferenceFrom(texts[slot], LastSent(slot));
    if (from != kSame) {
      firstChanged = slot;
      break;
    }
  }

  if (firstChanged < kPresenceSlots) {
    for (int slot = 0; slot < kPresenceSlots; ++slot) {
      if (texts[slot] == nullptr) continue;
      // A bound slot that already holds its text (found so above, or found so now) is left
      // as it is: writing it again would change nothing. Before binding, the comparison was
      // with the last-sent copy, so every given slot is written.
      const bool bound = cache.record.*kSlotFields[slot] != nullptr;
      if (!bound) {
        ToDiscordText(cache.current[slot], texts[slot]);
        continue;
      }
      if (slot < firstChanged) continue;
      if (slot > firstChanged) from = DifferenceFrom(texts[slot], cache.current[slot]);
      if (from != kSame) ToDiscordText(cache.current[slot], texts[slot], from);
    }
    Discord_UpdatePresence(&cache.record);
  }

  if (startTime != 0) {
    cache.record.startTimestamp = startTime;
    Discord_UpdatePresence(&cache.record);
  }
}

int64_t CalendarTime() {
#ifdef _WIN32
  return _time64(nullptr);
#else
  return static_cast<int64_t>(std::time(nullptr));
#endif
}

}  // namespace

void SetPresence(const char* state, const char* details, const char* largeImageKey,
                 const char* largeImageText, const char* smallImageKey, const char* smallImageText,
                 int64_t startTime) {
  const char* const texts[kPresenceSlots] = {state,          details,       largeImageKey,
                                             largeImageText, smallImageKey, smallImageText};
  PresenceLockHold hold;
  SetPresenceLocked(texts, startTime);
}

void StartDiscordSession() {
  PresenceLockHold hold;
  Discord_Initialize(kDiscordApplicationId, nullptr, 1, nullptr);

  DiscordRichPresence& record = cache.record;
  for (int slot = 0; slot < kPresenceSlots; ++slot) {
    record.*kSlotFields[slot] = cache.current[slot];
  }
  record.startTimestamp = 0;
  record.endTimestamp = 0;
  record.partyId = nullptr;
  record.partySize = 0;
  record.partyMax = 0;
  record.matchSecret = nullptr;
  record.joinSecret = nullptr;
  record.spectateSecret = nullptr;
  record.instance = 0;

  const int64_t bootTime = CalendarTime();
  const char* const boot[kPresenceSlots] = {nullptr,    "Booting up...", kGameLogoKey,
                                            kGameTitle, nullptr,         nullptr};
  SetPresenceLocked(boot, bootTime);
  epoch.store(++epochs, std::memory_order_release);
}

uint32_t PresenceEpoch() { return epoch.load(std::memory_order_acquire); }

const PresenceCache& CurrentPresenceCache() { return cache; }

void ResetPresenceCache() {
  PresenceLockHold hold;
  std::memset(&cache, 0, sizeof cache);
  epoch.store(0, std::memory_order_release);
}

}  // namespace tarvesk
