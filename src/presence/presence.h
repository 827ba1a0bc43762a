// The only path to Discord: the presence cache, its change detection and the boot presence.
#pragma once

#include <cstdint>

#include "discord_rpc.h"
#include "text/text_buffer.h"

namespace tarvesk {

enum PresenceSlot : int {
  kStateSlot,
  kDetailsSlot,
  kLargeImageKeySlot,
  kLargeImageTextSlot,
  kSmallImageKeySlot,
  kSmallImageTextSlot,
  kPresenceSlots,
};

struct PresenceCache {
  DiscordRichPresence record;
  // Never written: builds of the library that other mods ship read fields past the record's
  // 72 bytes (button texts after partyId, a privacy field), and here they find nulls and zeros.
  alignas(8) unsigned char beyondRecord[64];
  // The texts as Discord is given them: in UTF-8, converted from the game's Latin-1.
  TextBuffer current[kPresenceSlots];
  // Each slot's text as the composer last gave it, in Latin-1: at most 127 bytes, terminated.
  // The slot's UTF-8 is its conversion, so the same text given again is found unchanged
  // without converting it.
  TextBuffer given[kPresenceSlots];
};

// Publishes the texts that are given (null leaves a slot alone, "" clears it) when any of them
// differs from what was last sent, both in the UTF-8 form Discord gets; a non-zero startTime
// is stored and sent on its own. While the worker thread is in the start-up, a call does
// nothing at all rather than wait for it.
void SetPresence(const char* state, const char* details, const char* largeImageKey,
                 const char* largeImageText, const char* smallImageKey, const char* smallImageText,
                 int64_t startTime);

// The slots of one publish, named: a slot left out stays as it is, "" clears it.
struct PresenceTexts {
  const char* state = nullptr;
  const char* details = nullptr;
  const char* largeImageKey = nullptr;
  const char* largeImageText = nullptr;
  const char* smallImageKey = nullptr;
  const char* smallImageText = nullptr;
};

// SetPresence by slot name, as the composer writes it:
//   Publish({.smallImageKey = key, .smallImageText = name});
// The composer never changes the start time.
inline void Publish(const PresenceTexts& texts) {
  SetPresence(texts.state, texts.details, texts.largeImageKey, texts.largeImageText,
              texts.smallImageKey, texts.smallImageText, 0);
}

// Runs once on the worker thread: connects, binds the record, posts the boot presence. The
// library may take any time over it; the game's thread never waits for it.
void StartDiscordSession();

// 0 until the boot presence has bound the slots, then a value that stays until the cache is
// restarted (ResetPresenceCache) and is new after each boot. While it holds, only the game's
// thread publishes, and publishing the same texts again sends nothing. While it is 0 a publish
// may be dropped (the start-up holds the cache), so texts composed then count as unsent.
uint32_t PresenceEpoch();

// The application identifier baked in at build time.
extern const char kDiscordApplicationId[];

// For tests and tools that inspect or restart the module-level cache.
const PresenceCache& CurrentPresenceCache();
void ResetPresenceCache();

}  // namespace tarvesk
