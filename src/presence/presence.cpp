#include "presence/presence.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <ctime>

#include "host/floating_point.h"
#include "presence/discord_text.h"
#include "presence/presence_lock.h"
#include "tables/image_keys.h"
#include "text/text_blocks.h"

#ifndef TARVESK_DISCORD_APP_ID
#error "TARVESK_DISCORD_APP_ID must be set by the build"
#endif

namespace tarvesk {

const char kDiscordApplicationId[] = TARVESK_DISCORD_APP_ID;

namespace {

// The worker thread's start-up and the game thread's publishes must never overlap
// (presence_lock.h), so that no update reaches the library while Discord_Initialize runs. The
// worker holds the lock for the whole start-up, however long the library takes over it (a
// modified build may take seconds, or never return). The game's thread never waits for it:
// - A publish that finds the lock taken does nothing. Its texts are not sent and the cache is
//   as it was, so the composer's next tick, which composes in full while PresenceEpoch is 0,
//   sends them once the start-up is over.
// - The worker writes the cache only in StartDiscordSession, under the lock, and its last
//   write there is the epoch's release store. It never touches the cache again.
// - A publish that loads the epoch nonzero (acquire) therefore sees the whole start-up done:
//   Discord_Initialize returned, the record bound, the boot presence stored. From then on the
//   cache has one user, the game's thread (only the tick publishes), so it skips the lock (on
//   Windows an SRWLOCK costs well over a hundred instructions a publish, three a tick).
// - A publish that loads zero and gets the lock runs wholly before the start-up or wholly
//   after it.
// ResetPresenceCache writes the cache and sets the epoch back to zero; it is for tests and
// tools that restart the cache while no publish runs.
PresenceCache cache;
static_assert(offsetof(PresenceCache, beyondRecord) == sizeof(DiscordRichPresence),
              "the zeroed space follows the record directly");
// PresenceEpoch's value, and the count it is taken from.
std::atomic<uint32_t> epoch{0};
uint32_t epochs = 0;

const char* DiscordRichPresence::*const kSlotFields[kPresenceSlots] = {
    &DiscordRichPresence::state,         &DiscordRichPresence::details,
    &DiscordRichPresence::largeImageKey, &DiscordRichPresence::largeImageText,
    &DiscordRichPresence::smallImageKey, &DiscordRichPresence::smallImageText,
};

// Whether two of our own buffers hold the same text from `at` on (the bytes before `at` are
// not looked at). Both are whole 128-byte buffers, so any block in them can be loaded; the
// last one ends at their end. (The C runtime's strcmp is a call into a system DLL, several
// times the cost.)
bool SameFrom(const TextBuffer& a, const TextBuffer& b, std::size_t at) {
  constexpr std::size_t kLastBlock = kTextSize - kTextBlock;
  for (;; at += kTextBlock) {
    const std::size_t block = at < kLastBlock ? at : kLastBlock;
    const __m128i left = LoadBlock(a + block);
    // Bit i for the byte at `at` + i.
    const unsigned differs =
        (~static_cast<unsigned>(_mm_movemask_epi8(SameBlock(a + block, b + block))) & 0xFFFFu) >>
        (at - block);
    const unsigned ends =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(left, _mm_setzero_si128()))) >>
        (at - block);
    const unsigned stops = differs | ends;
    // At the first byte that differs or ends a, the texts part, or end together.
    if (stops != 0) return (differs & stops & (0u - stops)) == 0;
  }
}

// The blocks of a slot's text are at 0, 16, ... 112. In the last one, the bit of byte 127
// stands for the end of every text: a slot keeps at most 127 bytes of one.
constexpr std::size_t kLastBlock = kTextSize - kTextBlock;
constexpr unsigned kByte127 = 1u << (kTextBlock - 1);

// The bytes of a given text from `at` on, read no further than its terminator allows and never
// its byte 127.
__m128i GivenBlock(const char* text, std::size_t at) {
  return LoadTextPart(text + at, kTextSize - 1 - at);
}

// Bit i set where byte i of a block of a text is its terminator, or byte 127.
unsigned EndBits(__m128i block, std::size_t at) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128()))) |
         (at == kLastBlock ? kByte127 : 0u);
}

// Where a text first differs from the one its slot was last given, and whether every byte
// before that is plain ASCII. A text equal to it up to 127 bytes, the slot's cut, is the same
// text, whatever bytes it has: the slot's UTF-8, which is that text's conversion, is right.
constexpr std::size_t kSame = kTextSize;
struct Difference {
  std::size_t at;
  bool plainBefore;
};

// Compared a block at a time up to the text's terminator.
Difference DifferenceFromGiven(const char* text, const TextBuffer& given) {
  unsigned highBefore = 0;
  for (std::size_t at = 0;; at += kTextBlock) {
    const __m128i block = GivenBlock(text, at);
    const unsigned differs =
        ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, LoadBlock(given + at)))) &
        (at == kLastBlock ? 0xFFFFu & ~kByte127 : 0xFFFFu);
    const unsigned stops = differs | EndBits(block, at);
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(block));
    if (stops == 0) {
      highBefore |= high;
      continue;
    }
    // The texts part at the first byte that differs, or end together at the first end.
    const unsigned stop = stops & (0u - stops);
    if ((differs & stop) == 0) return {kSame, false};
    return {at + static_cast<std::size_t>(__builtin_ctz(stops)),
            (highBefore | (high & (stop - 1))) == 0};
  }
}

// Stores a text as its slot's given text: at most 127 bytes and the terminator, from the block
// of `from` on (those before it hold the text already). Bytes past the terminator are left as
// they come, from the text's block or an older given text: no comparison reaches them, as it
// stops at the first byte that differs or ends the text.
void KeepGiven(TextBuffer& given, const char* text, std::size_t from) {
  for (std::size_t at = from - from % kTextBlock;; at += kTextBlock) {
    __m128i block = GivenBlock(text, at);
    const unsigned ends = EndBits(block, at);
    if (at == kLastBlock) {
      block = _mm_and_si128(
          block, _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(given + at), block);
    if (ends != 0) return;
  }
}

// Where a new text's UTF-8 is written when it may be the slot's after all. Its bytes past the
// terminator are zeros of load time or an earlier conversion's, never undefined memory, and
// SameFrom masks them off. Only a publish writes it, so the cache's rule above (one publish at
// a time) holds for it too.
TextBuffer converted;

// Makes a text, which differs from its slot's given text as found, the slot's given text and
// its conversion the slot's text; whether that changed what Discord is shown.
bool TakeText(int slot, const char* text, Difference difference) {
  KeepGiven(cache.given[slot], text, difference.at);
  // After a plain start the bytes at the difference are at the same place in UTF-8, and
  // whichever of them is a letter fits: the new text is shown differently, and only its rest
  // needs writing.
  if (difference.plainBefore && difference.at + 2 < kTextSize) {
    ToDiscordText(cache.current[slot], cache.given[slot], difference.at);
    return true;
  }
  // Else the two may differ only past what fits in 127 bytes of UTF-8: then they are the same
  // text for Discord.
  ToDiscordText(converted, cache.given[slot]);
  if (SameFrom(converted, cache.current[slot], 0)) return false;
  CopyBlocks(cache.current[slot], converted, kTextSize);
  return true;
}

// Whether the record points at the slots (StartDiscordSession binds all six at once).
bool Bound() { return cache.record.state != nullptr; }

// The library may leave the floating-point unit as it likes (modified builds do): the caller
// gets its own state back (floating_point.h).
void SendRecord() {
  const host::LibraryFloatingPoint floatingPoint;
  Discord_UpdatePresence(&cache.record);
}

// Runs with the cache to itself: under the lock, or on the game's thread after the start-up.
// Once bound, the current slots are what was last sent (a slot changes only together with an
// update), so each given text is compared with its slot; every given text that changed what
// Discord is shown is stored, and one update sends them all (storing the unchanged ones too
// would change nothing). Before binding, the updates carried no texts, so what was last sent
// is empty in every slot: any text that is not empty is a change, and then all are stored.
void SetPresenceAlone(const char* const (&texts)[kPresenceSlots], int64_t startTime) {
  bool changed = false;
  if (Bound()) {
    for (int slot = 0; slot < kPresenceSlots; ++slot) {
      const char* const text = texts[slot];
      if (text == nullptr) continue;
      const Difference difference = DifferenceFromGiven(text, cache.given[slot]);
      if (difference.at != kSame) changed = TakeText(slot, text, difference) || changed;
    }
  } else {
    for (const char* const text : texts) changed = changed || (text != nullptr && *text != '\0');
    if (changed) {
      for (int slot = 0; slot < kPresenceSlots; ++slot) {
        if (texts[slot] != nullptr) TakeText(slot, texts[slot], {0, true});
      }
    }
  }
  if (changed) SendRecord();

  if (startTime != 0) {
    cache.record.startTimestamp = startTime;
    SendRecord();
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
  if (epoch.load(std::memory_order_acquire) != 0) {
    SetPresenceAlone(texts, startTime);
    return;
  }
  if (!TryLockPresence()) return;
  SetPresenceAlone(texts, startTime);
  UnlockPresence();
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
  SetPresenceAlone(boot, bootTime);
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
