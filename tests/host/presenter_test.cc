// How attributes and cursor shapes look on a terminal.
#include "host/presenter.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

CellStyle style(int fg, int bg, bool bold = false) {
  CellStyle s;
  s.fg = fg;
  s.bg = bg;
  s.bold = bold;
  return s;
}

CellStyle mono(bool bold, bool underline, bool reverse, bool hidden) {
  CellStyle s;
  s.bold = bold;
  s.underline = underline;
  s.reverse = reverse;
  s.hidden = hidden;
  return s;
}

TEST(CellStyle, ColoursFollowThePcOrder) {
  struct Case {
    uint8_t attr;
    int colours;
    CellStyle want;
  };
  // curses: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
  for (const Case& c : {
           Case{0x07, 256, style(7, 0)},
           Case{0x1E, 256, style(11, 4)},     // yellow on blue
           Case{0x1E, 8, style(3, 4, true)},  // bright by bold on 8 colours
           Case{0x43, 16, style(6, 1)},       // cyan on red
           Case{0x6C, 16, style(9, 3)},       // light red on brown
           Case{0x70, 256, style(0, 7)},
       }) {
    EXPECT_EQ(cell_style(c.attr, false, c.colours), c.want) << std::hex << int(c.attr);
  }
  CellStyle blink = style(7, 4);  // light grey on blue, blinking
  blink.blink = true;
  EXPECT_EQ(cell_style(0x97, false, 256), blink);
}

TEST(CellStyle, MonochromeRules) {
  struct Case {
    uint8_t attr;
    CellStyle want;
  };
  for (const Case& c : {
           Case{0x07, mono(false, false, false, false)},
           Case{0x0F, mono(true, false, false, false)}, Case{0x70, mono(false, false, true, false)},
           Case{0x01, mono(false, true, false, false)}, Case{0x09, mono(true, true, false, false)},
           Case{0x00, mono(false, false, false, true)},
           Case{0x17, mono(false, false, false, false)},  // a colour pair shows as normal
       }) {
    EXPECT_EQ(cell_style(c.attr, true, 256), c.want) << std::hex << int(c.attr);
    EXPECT_EQ(cell_style(c.attr, false, 0), c.want) << std::hex << int(c.attr);
  }
}

TEST(CursorStyle, UnderlineForOneOrTwoScanLinesBlockOtherwiseNoneWhenOff) {
  struct Case {
    uint8_t start, end;
    int want;
  };
  for (const Case& c : {Case{6, 7, 3}, Case{11, 12, 3}, Case{7, 7, 3}, Case{4, 7, 1},
                        Case{7, 12, 1}, Case{0, 7, 1}, Case{7, 4, 1}, Case{0x26, 7, 0}}) {
    EXPECT_EQ(cursor_style(c.start, c.end), c.want) << int(c.start) << "," << int(c.end);
  }
}

}  // namespace
}  // namespace kivo
