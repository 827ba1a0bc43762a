// How a game text is written for Discord. The game's texts are Latin-1 and Discord reads
// UTF-8; Latin-1's bytes 0x80-0xFF are the code points U+0080-U+00FF, two bytes each in UTF-8.
#pragma once

#include "text/text_buffer.h"

namespace tarvesk {

// Writes text into target in UTF-8. A text whose UTF-8 form is longer than kTextSize - 1
// bytes is cut after the last whole character that fits, so target is always valid UTF-8
// and terminated. Reads at most kTextSize - 1 bytes of text, and bytes past its terminator
// only inside the terminator's page (they are loaded with the text's block, never used).
// With `from`, the first `from` bytes of text are plain ASCII already in target, and only
// the rest is written: a caller that has just compared that much need not convert it again.
void ToDiscordText(TextBuffer& target, const char* text, std::size_t from = 0);

}  // namespace tarvesk
