#include "presence/discord_text.h"

namespace tarvesk {

void ToDiscordText(TextBuffer& target, const char* text, std::size_t from) {
  constexpr std::size_t kRoom = kTextSize - 1;
  std::size_t length = from;
  for (text += from; length < kRoom && *text != '\0'; ++text) {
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
