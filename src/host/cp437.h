// The PC character set (code page 437): the glyph each of the 256 character
// codes shows in text mode, as a Unicode code point, and an ASCII stand-in
// for terminals whose locale cannot show Unicode.
//
// Used by the terminal presenter, by the headless machine (which decodes
// video memory into text for tests) and by the key decoder (which turns typed
// UTF-8 characters back into character codes).
#ifndef KIVO_HOST_CP437_H_
#define KIVO_HOST_CP437_H_

#include <cstdint>
#include <optional>
#include <string>

namespace kivo {

// The glyph of a character code. 0x00, 0x20 and 0xFF show as blanks.
char32_t cp437_glyph(uint8_t code);

// A printable ASCII character that resembles the glyph.
char cp437_ascii(uint8_t code);

// The character code whose glyph is the code point; nothing when no code
// shows it. Printable ASCII maps to itself.
std::optional<uint8_t> cp437_from_unicode(char32_t cp);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp);

}  // namespace kivo

#endif  // KIVO_HOST_CP437_H_
