/*
 * Turns PC character codes and attribute bytes into what a terminal can show. Glyphs gives each
 * code a glyph and each glyph its output bytes, while StyleTable runs cell_style over all 256
 * attributes and packs the results into bit masks for lookup by attribute.
 */
#include "term/writer_cells.h"

#include "host/cp437.h"

namespace kivo {
namespace {

constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kIntensityBit = 0x08;
// Terminal colour numbers of the PC's colours 0..7 (black, blue, green,
// cyan, red, magenta, brown, light grey).
constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

CellStyle cell_style(uint8_t attr, bool monochrome, int colours) {
  CellStyle s;
  s.blink = (attr & kBlinkBit) != 0;
  const int fg = attr & 0x07;
  const int bg = (attr >> 4) & 0x07;
  if (monochrome || colours < 8) {
    // The monochrome adapter knows normal, bright, underlined, reverse and
    // hidden text.
    if (fg == 0 && bg == 7) {
      s.reverse = true;
    } else if (fg == 0 && bg == 0) {
      s.hidden = true;
      // Attributes 00h and 80h both come out as hidden alone, without blink or bold.
      s.blink = false;
    } else if (fg == 1 && bg == 0) {
      s.underline = true;
    }
    s.bold = !s.hidden && (attr & kIntensityBit) != 0;
    return s;
  }
  s.fg = kTerminalColour[fg];
  if ((attr & kIntensityBit) != 0) {
    // For attribute 1Eh, foreground 6 maps to 3 and background 1 to 4; with 16 colours the
    // foreground becomes 11, with 8 it stays 3 and turns bold.
    if (colours >= 16) {
      s.fg += 8;
    } else {
      s.bold = true;
    }
  }
  s.bg = kTerminalColour[bg];
  return s;
}

namespace writer {

Glyphs::Glyphs(bool utf8) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<uint8_t>(code);
    if (utf8) {
      // Codes that look like a space share one glyph, so they compare equal.
      glyph_of_[c] = cp437_glyph(c) == U' ' ? kBlank : c;
      append_utf8(bytes_[c], cp437_glyph(c));
    } else {
      glyph_of_[c] = static_cast<uint8_t>(cp437_ascii(c));
      bytes_[c] = std::string(1, static_cast<char>(c));
    }
  }
  for (size_t g = 0; g < 256; ++g) length_[g] = static_cast<uint8_t>(bytes_[g].size());
}

void StyleTable::build(bool monochrome, int colours) {
  // The table is rebuilt only when the monochrome setting differs from the last build.
  if (mode_ == static_cast<int>(monochrome)) return;
  mode_ = static_cast<int>(monochrome);
  const bool mono = monochrome || colours < 8;
  for (int a = 0; a < 256; ++a) {
    const CellStyle s = cell_style(static_cast<uint8_t>(a), mono, colours);
    Style st = mono ? kPlain : static_cast<Style>(s.fg | s.bg << kBgShift);
    if (s.bold) st |= kBold;
    if (s.underline) st |= kUnderline;
    if (s.blink) st |= kBlink;
    if (s.reverse) st |= kReverse;
    style_[static_cast<size_t>(a)] = st;
    hidden_[static_cast<size_t>(a)] = s.hidden;
  }
}

}  // namespace writer
}  // namespace kivo
