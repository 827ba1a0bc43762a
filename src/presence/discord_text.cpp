#include "presence/discord_text.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "text/text_blocks.h"

namespace tarvesk {
namespace {

// Each Latin-1 byte's UTF-8 as the two bytes stored for it, in memory order: a plain byte and
// a zero (which the next byte or the terminator overwrites), or the two bytes of U+0080-U+00FF.
constexpr std::array<uint16_t, 256> kUtf8Pairs = [] {
  std::array<uint16_t, 256> pairs{};
  for (unsigned c = 0; c < 256; ++c) {
    pairs[c] =
        static_cast<uint16_t>(c < 0x80 ? c : (0xC0u | (c >> 6)) | (0x80u | (c & 0x3Fu)) << 8);
  }
  return pairs;
}();

// Writes the UTF-8 of `count` bytes of text, none of them the terminator, where there is room
// for two bytes each: a fixed few steps a byte, whatever mix of plain and high bytes.
std::size_t WritePairs(char* target, const char* text, std::size_t count) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::memcpy(target + length, &kUtf8Pairs[c], 2);
    length += 1 + (c >> 7);
  }
  return length;
}

}  // namespace

void ToDiscordText(TextBuffer& target, const char* text, std::size_t from) {
  constexpr std::size_t kRoom = kTextSize - 1;
  const char* const start = text;
  std::size_t length = from;
  text += from;
  while (length < kRoom) {
    // The address where the bytes taken one at a time stop and a block is tried again; 0 once
    // no block fits the room any more (they then go on to the end).
    uintptr_t bytewiseEnd = 0;
    if (length + kTextBlock <= kRoom) {
      bytewiseEnd = reinterpret_cast<uintptr_t>(text) + 1;
      // Plain ASCII is its own UTF-8, so a run of it goes over a block at a time, as long as
      // the block ends before the terminator's place. Only bytes of the text proper are
      // stored, so the target's bytes past its terminator stay as they were: a block that ends
      // the run gives only its plain start, eight bytes at once where it can.
      if (BlockInPage(text)) {
        const __m128i block = LoadTextBlock(text);
        const unsigned endOrHigh = EndOrHighBits(block);
        if (endOrHigh == 0) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(target + length), block);
          length += kTextBlock;
          text += kTextBlock;
          continue;
        }
        // A block with high bytes and no terminator goes over as pairs, as far as two bytes
        // each are sure to fit.
        const std::size_t pairs = (kRoom - length) / 2;
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128())) == 0 && pairs > 0) {
          const std::size_t count = pairs < kTextBlock ? pairs : kTextBlock;
          length += WritePairs(target + length, text, count);
          text += count;
          continue;
        }
        // From the run's end on, the bytes up to the block's last high byte go one at a time:
        // a block loaded at each of them would only find the next one. (A high byte past the
        // terminator may count; the terminator ends the text before it is reached.)
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(block)) | 1u;
        bytewiseEnd =
            reinterpret_cast<uintptr_t>(text) + 32 - static_cast<unsigned>(__builtin_clz(high));
        std::size_t plain = static_cast<std::size_t>(__builtin_ctz(endOrHigh));
        if (plain >= kTextBlock / 2) {
          _mm_storel_epi64(reinterpret_cast<__m128i*>(target + length), block);
          length += kTextBlock / 2;
          text += kTextBlock / 2;
          plain -= kTextBlock / 2;
        }
        for (; plain > 0; --plain) target[length++] = *text++;
      }
    } else if (length == static_cast<std::size_t>(text - start)) {
      // All plain so far, less than a block of room left: the last block of the room, loaded
      // back over bytes already written, fills it at once if it is plain too (the text's 127
      // bytes, no more, as the last one is the room's end).
      const char* const last = text - (kTextBlock - (kRoom - length));
      if (BlockInPage(last)) {
        const __m128i block = LoadTextBlock(last);
        if (EndOrHighBits(block) == 0) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(target + kRoom - kTextBlock), block);
          target[kRoom] = '\0';
          return;
        }
      }
    }
    // At least the byte that ended the run; the terminator or a cut ends the text.
    do {
      const unsigned char c = static_cast<unsigned char>(*text++);
      if (c == 0) {
        target[length] = '\0';
        return;
      }
      if (c < 0x80) {
        target[length++] = static_cast<char>(c);
        continue;
      }
      // Half a character would make the whole text invalid for Discord: cut before it.
      if (length + 2 > kRoom) {
        target[length] = '\0';
        return;
      }
      target[length++] = static_cast<char>(0xC0 | (c >> 6));
      target[length++] = static_cast<char>(0x80 | (c & 0x3F));
    } while (reinterpret_cast<uintptr_t>(text) != bytewiseEnd && length < kRoom);
  }
  target[length] = '\0';
}

}  // namespace tarvesk
