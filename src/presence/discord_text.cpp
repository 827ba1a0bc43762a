#include "presence/discord_text.h"

#include <cstdint>

#include "text/text_blocks.h"

namespace tarvesk {

void ToDiscordText(TextBuffer& target, const char* text, std::size_t from) {
  constexpr std::size_t kRoom = kTextSize - 1;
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
