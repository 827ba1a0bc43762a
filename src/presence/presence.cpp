#include "presence/presence.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <ctime>

#include "host/floating_point.h"
#include "presence/discord_text.h"
#include "presence/fixed_texts.h"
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
// Found once, at load: the plug-in's image does not move.
const FixedTexts fixedTexts = FindFixedTexts();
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

// Where SameConverted writes a text's conversion. The conversion writes only from `at` to the
// terminator, but SameFrom loads whole blocks; the bytes it loads and masks off are then the
// zeros of load time or an earlier conversion's, never undefined memory. Kept here rather than
// zeroed on the stack for each call, which would cost a store per block on every compare of
// such a text. Only a publish writes it, so the cache's rule above (one publish at a time)
// holds for it too.
TextBuffer converted;

// A text with a byte of 0x80 or above at `at`, whose bytes before it are ASCII and the same
// as the slot's: the rest is compared in the form it would be stored in.
[[gnu::noinline]] bool SameConverted(const char* text, const TextBuffer& slot, std::size_t at) {
  ToDiscordText(converted, text, at);
  return SameFrom(converted, slot, at);
}

// Where a text first differs from a slot, or kSame. Texts are compared in the form they are
// stored in: in UTF-8 and cut to 127 bytes. Plain ASCII is its own UTF-8, so it is compared
// in place; a byte of 0x80 or above sends the text to the conversion. The bytes before a
// difference are plain ASCII and the same in both, so writing the text into the slot can
// start there.
constexpr std::size_t kSame = kTextSize;
constexpr std::size_t kCompared = kTextSize - 1;

// The answer at the first byte where the text stops being the slot's plain ASCII: it differs
// there, ends there, or has a byte of 0x80 or above there.
std::size_t DifferenceAt(const char* text, const TextBuffer& slot, std::size_t at) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  if (c != static_cast<unsigned char>(slot[at])) {
    return c >= 0x80 && SameConverted(text, slot, at) ? kSame : at;
  }
  return c == 0 || SameConverted(text, slot, at) ? kSame : at;
}

// Bit i set where byte i of the text and the slot stop the equal plain-ASCII run; only the
// lowest set bit is meaningful. Sixteen bytes in one go where the text's block can be loaded,
// else byte by byte up to the first such byte, never past it (the next byte may be unmapped).
[[gnu::noinline]] unsigned StopBitsByByte(const char* text, const char* slot) {
  for (std::size_t i = 0; i < kTextBlock; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c != static_cast<unsigned char>(slot[i]) || c == 0 || c >= 0x80) return 1u << i;
  }
  return 0;
}

unsigned StopBits(const char* text, const char* slot) {
  if (!BlockInPage(text)) return StopBitsByByte(text, slot);
  const __m128i block = LoadTextBlock(text);
  const __m128i stored = LoadBlock(slot);
  const __m128i samePlain = _mm_and_si128(PlainBytes(block), _mm_cmpeq_epi8(block, stored));
  return ~static_cast<unsigned>(_mm_movemask_epi8(samePlain)) & 0xFFFFu;
}

// The blocks cover bytes 0 to 126, the last one overlapping its neighbour so that neither the
// text nor the slot is read past byte 126 (the slot's byte 127 is its terminator).
std::size_t DifferenceFrom(const char* text, const TextBuffer& slot) {
  constexpr std::size_t kLastBlock = kCompared - kTextBlock;
  std::size_t at = 0;
  unsigned stops = 0;
  for (; at < kLastBlock && stops == 0; at += kTextBlock) stops = StopBits(text + at, slot + at);
  if (stops != 0) {
    at -= kTextBlock;
  } else {
    at = kLastBlock;
    stops = StopBits(text + at, slot + at);
    if (stops == 0) return kSame;
  }
  return DifferenceAt(text, slot, at + static_cast<std::size_t>(__builtin_ctz(stops)));
}

// Whether the record points at the slot, which decides what its text was last sent as. Once
// bound, the snapshot would copy the current slot into the last-sent copy on every call, and
// a current slot only ever changes together with an update; so the current slot is that
// copy, and comparing with it directly saves copying all six slots on every publish. Before
// binding the last-sent copy stands as it is.
bool Bound(int slot) { return cache.record.*kSlotFields[slot] != nullptr; }

// Where a given text first differs from what its slot last sent, or kSame. A bound slot that
// holds a fixed text is not compared with the same text again.
std::size_t SlotDifference(int slot, const char* text) {
  if (!Bound(slot)) return DifferenceFrom(text, cache.lastSent[slot]);
  if (text == cache.heldFrom[slot]) return kSame;
  const std::size_t from = DifferenceFrom(text, cache.current[slot]);
  if (from == kSame && fixedTexts.Holds(text)) cache.heldFrom[slot] = text;
  return from;
}

void WriteSlot(int slot, const char* text, std::size_t from) {
  ToDiscordText(cache.current[slot], text, from);
  cache.heldFrom[slot] = fixedTexts.Holds(text) ? text : nullptr;
}

// The library may leave the floating-point unit as it likes (modified builds do): the caller
// gets its own state back (floating_point.h).
void SendRecord() {
  const host::LibraryFloatingPoint floatingPoint;
  Discord_UpdatePresence(&cache.record);
}

// Runs with the cache to itself: under the lock, or on the game's thread after the start-up.
void SetPresenceAlone(const char* const (&texts)[kPresenceSlots], int64_t startTime) {
  int firstChanged = kPresenceSlots;
  std::size_t from = kSame;
  for (int slot = 0; slot < kPresenceSlots; ++slot) {
    if (texts[slot] == nullptr) continue;
    from = SlotDifference(slot, texts[slot]);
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
      if (!Bound(slot)) {
        WriteSlot(slot, texts[slot], 0);
        continue;
      }
      if (slot < firstChanged) continue;
      if (slot > firstChanged) from = SlotDifference(slot, texts[slot]);
      if (from != kSame) WriteSlot(slot, texts[slot], from);
    }
    SendRecord();
  }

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
