#include "presence/discord_text.h"

#include "presence/text_blocks.h"

namespace tarvesk {

void ToDiscordText(TextBuffer& target, const char* text, std::size_t from) {
  constexpr std::size_t kRoom = kTextSize - 1;
  std::size_t length = from;
  // Plain ASCII is its own UTF-8 and the text and target offsets stay equal over it, so whole
  // blocks go over as they are, as long as a block ends before the terminator's place. Only
  // bytes of the text proper are stored: the slot's bytes past its terminator stay as they
  // were. The rest, from the first block that ends or has a high byte, goes byte by byte.
  __m128i block;
  while (length + kTextBlock <= kRoom && LoadTextBlock(text + length, block)) {
    const unsigned endOrHigh = EndOrHighBits(block);
    if (endOrHigh != 0) {
      // Its first half may still be plain: a short text's tail is often eight bytes or more.
      if ((endOrHigh & 0xFFu) == 0) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(target + length), block);
        length += kTextBlock / 2;
      }
      break;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + length), block);
    length += kTextBlock;
  }
  for (text += length; length < kRoom && *text != '\0'; ++text) {
    const unsigned char c = static_cast<unsigned char>(*text);
    if (c < 0x80) {
      target[length++] = static_cast<char>(c);
    } else {
      // Half a character would make the whole text invalid for Discord: cut before it.
      if (length + 2 > kRoom) break;
      target[length++] = static_cast<char>(0xC0 | (c >> 6));
      target[length++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  target[length] = '\0';
}

}  // namespace tarvesk
