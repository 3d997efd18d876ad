// The PC character set's glyphs, their ASCII stand-ins and the way back
// from Unicode.
#include "host/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace kivo {
namespace {

std::string glyph(uint8_t code) {
  std::string s;
  append_utf8(s, cp437_glyph(code));
  return s;
}

TEST(Cp437, GlyphsOfTheCodesTheProgramDraws) {
  struct Case {
    uint8_t code;
    const char* glyph;
    char ascii;
  };
  for (const Case& c :
       {Case{0x00, " ", ' '}, Case{0x20, " ", ' '}, Case{0x41, "A", 'A'}, Case{0x10, "►", '>'},
        Case{0x11, "◄", '<'}, Case{0x09, "○", 'o'}, Case{0x0A, "◙", 'O'}, Case{0x7F, "⌂", '^'},
        Case{0xC9, "╔", '+'}, Case{0xCD, "═", '='}, Case{0xBB, "╗", '+'}, Case{0xBA, "║", '|'},
        Case{0x82, "é", 'e'}, Case{0xE9, "Θ", 'O'}, Case{0xDB, "█", '#'}, Case{0xFF, " ", ' '}}) {
    EXPECT_EQ(glyph(c.code), c.glyph) << std::hex << int(c.code);
    EXPECT_EQ(cp437_ascii(c.code), c.ascii) << std::hex << int(c.code);
  }
}

TEST(Cp437, EveryCodeHasAPrintableStandInAndEveryGlyphLeadsBack) {
  for (int code = 0; code < 256; ++code) {
    const char a = cp437_ascii(static_cast<uint8_t>(code));
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << code;
    const char32_t g = cp437_glyph(static_cast<uint8_t>(code));
    if (code == 0x00 || code == 0xFF) continue;  // blanks: 0x20 stands for them
    EXPECT_EQ(cp437_from_unicode(g), static_cast<uint8_t>(code)) << code;
  }
  EXPECT_EQ(cp437_from_unicode(U' '), 0x20);
  EXPECT_FALSE(cp437_from_unicode(U'\u20AC').has_value());  // the euro sign has no code
}

}  // namespace
}  // namespace kivo
