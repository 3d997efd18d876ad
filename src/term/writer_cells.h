// What the screen writer knows of a terminal cell: the glyph it shows and
// its look (colours and attributes), packed in 32 bits so that whole rows
// compare with memcmp. Owns the packing, the rule that blanks differing only
// in what does not show are one cell, the table from a PC character to the
// bytes of its glyph, and the table from a PC attribute to a look.
//
// Pure: no output, no terminfo. The writer's other parts (pen, cursor,
// scroll replayer, row planner) all speak in these cells.
#ifndef KIVO_TERM_WRITER_CELLS_H_
#define KIVO_TERM_WRITER_CELLS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/video.h"

namespace kivo {

// How a PC attribute looks on a terminal with `colours` colours (0 for
// none): colour numbers in the terminal's order (0 black, 1 red, 2 green,
// 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, 8..15 their bright forms)
// and the attributes to add. Pure, for tests.
struct CellStyle {
  int fg = 7;
  int bg = 0;
  bool bold = false, underline = false, reverse = false, blink = false, hidden = false;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};
CellStyle cell_style(uint8_t attr, bool monochrome, int colours);

namespace writer {

// A cell is glyph << 16 | style. A glyph below 256 is the PC character's,
// one from 256 up a plane character of the machine's (video.h), whose text
// the font gives; the right half of a wide one is kWideRightHalf and sends
// nothing of its own. A style packs the foreground and
// background colour (16 is the terminal's own) and the attributes.
using Cell = uint32_t;
using Style = uint16_t;

inline constexpr Style kDefaultColour = 16;
inline constexpr Style kFgMask = 0x1F;
inline constexpr int kBgShift = 5;
inline constexpr Style kBgMask = 0x1F << kBgShift;
inline constexpr Style kBold = 1 << 10, kUnderline = 1 << 11, kBlink = 1 << 12, kReverse = 1 << 13;
inline constexpr Style kPlain = kDefaultColour | kDefaultColour << kBgShift;
// What a blank shows: its background, underline and reverse.
inline constexpr Style kBlankLook = kBgMask | kUnderline | kReverse;

inline constexpr uint8_t kBlank = 0x20;
inline constexpr Cell kUnknown = 0xFFFFFFFF;  // a cell whose content is not known

inline Style fg_of(Style s) {
  return s & kFgMask;
}
inline Style bg_of(Style s) {
  return static_cast<Style>((s & kBgMask) >> kBgShift);
}
using Glyph = uint16_t;
inline Glyph glyph_of(Cell cell) {
  return static_cast<Glyph>(cell >> 16);
}
inline Style style_of(Cell cell) {
  return static_cast<Style>(cell & 0xFFFF);
}
inline bool is_blank(Cell cell) {
  return cell != kUnknown && glyph_of(cell) == kBlank && (style_of(cell) & kReverse) == 0;
}

// Blanks that differ only in what does not show are the same cell.
inline Cell canonical(Glyph glyph, Style style) {
  if (glyph == kBlank && (style & kReverse) == 0) {
    style = static_cast<Style>((style & ~(kFgMask | kBold | kBlink)) | kDefaultColour);
  }
  return static_cast<Cell>(glyph) << 16 | style;
}

// A rows x cols image of cells, row after row.
struct CellGrid {
  int rows = 0, cols = 0;
  std::vector<Cell> cells;

  void assign(int r, int c, Cell fill) {
    rows = r;
    cols = c;
    cells.assign(static_cast<size_t>(r) * static_cast<size_t>(c), fill);
  }
  Cell* row(int r) { return cells.data() + static_cast<size_t>(r) * static_cast<size_t>(cols); }
  const Cell* row(int r) const {
    return cells.data() + static_cast<size_t>(r) * static_cast<size_t>(cols);
  }
};

// The glyph each PC character shows and the bytes that show it: code page
// 437 in UTF-8, or an ASCII stand-in where the terminal's character set is
// not UTF-8.
class Glyphs {
 public:
  explicit Glyphs(bool utf8);
  // The glyph a character code shows (codes that show the same glyph as a
  // blank show the blank).
  uint8_t of(uint8_t code) const { return glyph_of_[code]; }
  std::string_view bytes(Glyph glyph) const {
    return glyph < 256 ? std::string_view(bytes_[glyph]) : font_text(glyph);
  }
  int length(Glyph glyph) const {
    return glyph < 256 ? length_[glyph] : static_cast<int>(font_text(glyph).size());
  }
  // The plane characters' texts and widths: the machine's font.
  void set_font(const PlaneFont* font) { font_ = font; }
  // The cells a glyph takes: 2 for a wide plane character, else 1.
  int cells(Glyph glyph) const {
    return glyph >= kFirstPlaneChar && glyph != kWideRightHalf && font_ != nullptr
               ? font_->cells(glyph)
               : 1;
  }

 private:
  std::string_view font_text(Glyph glyph) const {
    return font_ != nullptr ? font_->text(glyph) : std::string_view();
  }

  const PlaneFont* font_ = nullptr;
  std::array<uint8_t, 256> glyph_of_{};
  std::array<std::string, 256> bytes_;
  std::array<uint8_t, 256> length_{};
};

// The look of each PC attribute, under the colour or the monochrome rules.
class StyleTable {
 public:
  // Fills the table for a terminal of `colours` colours; does nothing when
  // it already holds the rules asked for.
  void build(bool monochrome, int colours);
  // Which rules the table holds: 1 monochrome, 0 colour, -1 none yet.
  int mode() const { return mode_; }
  Style style(uint8_t attr) const { return style_[attr]; }
  // The attribute hides its text (the monochrome rules' 00h).
  bool hidden(uint8_t attr) const { return hidden_[attr]; }

 private:
  int mode_ = -1;
  std::array<Style, 256> style_{};
  std::array<bool, 256> hidden_{};
};

}  // namespace writer
}  // namespace kivo

#endif  // KIVO_TERM_WRITER_CELLS_H_
