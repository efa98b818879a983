// Code page 437, the character set of the DOS text screen, printers and data
// files, and its conversion to Unicode at the edge of the system: the screen
// presenters draw CP437 bytes as Unicode glyphs, and the terminal key source
// turns typed UTF-8 characters back into CP437 bytes. All 256 codes have a
// glyph, the control codes 0-31 and 127 included (the smileys, arrows and
// house that the display adapter shows for them).
#pragma once

#include <string>
#include <string_view>

namespace dos {

// The Unicode code point that the display shows for a CP437 byte.
char32_t cp437_to_unicode(unsigned char code);

// The CP437 byte whose glyph is code point u, or -1 when CP437 has none.
int unicode_to_cp437(char32_t u);

// UTF-8 of one code point, and of a whole CP437 text.
std::string utf8(char32_t u);
std::string cp437_to_utf8(std::string_view cp437);

}  // namespace dos
