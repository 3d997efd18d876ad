// The viewer's page on the headless machine: what each row shows, in which
// colour, the marker styles, and which way (marker only, one-line scroll or
// every row) the page brings the screen up to date. The status line is
// drawn right before every page, as the program does.
#include "view/page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "host/testing/headless.h"
#include "view/status_line.h"

namespace kivo {
namespace {

constexpr const char* kEndOfFile = "********** End of File **********\n";

// "line 01\n" .. for n lines.
std::vector<std::string> numbered(int n) {
  std::vector<std::string> text;
  for (int i = 1; i <= n; ++i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "line %02d\n", i);
    text.emplace_back(buf);
  }
  return text;
}

// A line table as loading leaves it: the file's lines, the end-of-file line
// and an empty slot after it.
class Lines {
 public:
  Lines() : Lines(std::vector<std::string>{}) {}
  explicit Lines(std::vector<std::string> text) : text_(std::move(text)) {
    text_.emplace_back(kEndOfFile);
    for (std::string& s : text_) table_.push_back(s.data());
    table_.push_back(nullptr);
  }
  // The table points into the text: a move keeps the strings where they
  // are, a copy would not.
  Lines(Lines&&) = default;
  Lines& operator=(Lines&&) = default;
  Lines(const Lines&) = delete;
  Lines& operator=(const Lines&) = delete;

  std::span<char* const> from(int top) const {
    return std::span<char* const>(table_).subspan(static_cast<size_t>(top));
  }
  int16_t count() const { return static_cast<int16_t>(text_.size() - 1); }
  char*& slot(int n) { return table_[static_cast<size_t>(n)]; }

 private:
  std::vector<std::string> text_;
  std::vector<char*> table_;
};

// Normal is 7 on 1 rather than the usual 7 on 0 so that cells the page
// wrote in the normal colour differ from cells nobody wrote.
constexpr uint8_t kNormal = 0x17, kMarked = 0x0F, kStatus = 0x70, kBarMarked = 0x7F;

// One machine with a page and its status line on it.
struct PageRig {
  PageRig() : scr(m) {
    EXPECT_EQ(scr.scr_init(), ScreenStatus::kOk);
    settings.set_byte(kNormalFgOffset, 7);
    settings.set_byte(kNormalBgOffset, 1);
    settings.set_byte(kMarkedFgOffset, 15);
    settings.set_byte(kDialogBgOffset, 7);
    settings.set_byte(kStatusBgOffset, 7);
    settings.set_status_position(1);
    use_style(kMarkerArrow);
  }

  // The marker style, as if it had been in use all along.
  void use_style(int style) {
    settings.set_marker_style(style);
    view.applied_marker_style = static_cast<int16_t>(style);
  }

  void draw() {
    status.draw_status("T.TXT", lines.count());
    page.draw_page(lines.from(view.top_line), view.column_offset, view.top_line);
  }

  std::string rows(int first, int n) const { return m.rows(first, n); }

  // The attributes of a row, a letter a cell: '.' normal, 'm' marked, 's'
  // status, 'b' the bar on a marked line, '?' anything else; trailing
  // normal cells left off.
  std::string attrs(int r) const {
    std::string out;
    for (int c = 0; c < kScreenCols; ++c) {
      const uint8_t a = m.attr_at(r, c);
      out += a == kNormal      ? '.'
             : a == kMarked    ? 'm'
             : a == kStatus    ? 's'
             : a == kBarMarked ? 'b'
                               : '?';
    }
    while (!out.empty() && out.back() == '.') out.pop_back();
    return out;
  }
  std::string attr_rows(int first, int n) const {
    std::string out;
    for (int r = first; r < first + n; ++r) out += attrs(r) + "\n";
    return out;
  }

  // A mark left in video memory, to see whether the page rewrote or moved
  // that cell.
  void poke(int r, int c, char ch) {
    m.video(scr.video_segment())[static_cast<uint16_t>(cell_offset(r, c))] =
        static_cast<uint8_t>(ch);
  }

  bool counts_are(int marker_only, int scroll, int full) const {
    const Page::Counts& c = page.counts();
    return c.marker_only == marker_only && c.scroll == scroll && c.full == full;
  }

  HeadlessMachine m;
  Screen scr;
  Settings settings;
  ViewState view;
  StatusLine status{scr, settings, view};
  Page page{scr, settings, view};
  Lines lines{numbered(40)};
};

class PageTest : public ::testing::Test, public PageRig {};

// A row all in the status colour: the status line, or the bar on a line
// outside the block.
const std::string kStatusRow(80, 's');

TEST_F(PageTest, FirstPageFillsTheRowsBelowTheStatusLine) {
  draw();
  EXPECT_EQ(m.screen(),
            "      1 < Current Line  Start:     1  Stop:     1  Lines    40          T.TXT\n"
            "►line 01\n"
            " line 02\n"
            " line 03\n"
            " line 04\n"
            " line 05\n"
            " line 06\n"
            " line 07\n"
            " line 08\n"
            " line 09\n"
            " line 10\n"
            " line 11\n"
            " line 12\n"
            " line 13\n"
            " line 14\n"
            " line 15\n"
            " line 16\n"
            " line 17\n"
            " line 18\n"
            " line 19\n"
            " line 20\n"
            " line 21\n"
            " line 22\n"
            " line 23\n"
            " line 24\n");
  // Marks 0/0 after a load make line 1 the block.
  EXPECT_EQ(attr_rows(0, 4), kStatusRow + "\nsmmmmmmm\ns\ns\n");
  EXPECT_EQ(attrs(24), "s");
  EXPECT_TRUE(counts_are(0, 0, 1));
}

TEST_F(PageTest, StatusPositionDecidesWhichRowsThePageTakes) {
  struct Case {
    uint8_t position;
    const char* top;  // rows 0, 1, 23 and 24
  };
  const Case cases[] = {
      {0,
       "►line 01\n"
       " line 02\n"
       " line 24\n"
       " line 25\n"},
      {1,
       "      1 < Current Line  Start:     1  Stop:     1  Lines    40          T.TXT\n"
       "►line 01\n"
       " line 23\n"
       " line 24\n"},
      {2,
       "►line 01\n"
       " line 02\n"
       " line 24\n"
       "      1 < Current Line  Start:     1  Stop:     1  Lines    40          T.TXT\n"},
  };
  for (const Case& c : cases) {
    PageRig r;
    r.settings.set_status_position(c.position);
    r.draw();
    EXPECT_EQ(r.rows(0, 2) + r.rows(23, 2), c.top) << int{c.position};
  }
}

TEST_F(PageTest, StatusAreaShowsTheCurrentLineNumber) {
  struct Case {
    uint8_t position;
    int16_t top, marker;
    const char* cells;  // the status line's first 8 cells
  };
  const Case cases[] = {
      {1, 0, 0, "      1 "},
      {1, 95, 4, "    100 "},
      {2, 12339, 5, "  12345 "},
      {1, 32000, 23, "  32024 "},
  };
  Lines few(numbered(3));
  for (const Case& c : cases) {
    PageRig r;
    r.settings.set_status_position(c.position);
    r.view.top_line = c.top;
    r.view.marker_row = c.marker;
    r.status.draw_status("T.TXT", 32767);
    r.page.draw_page(few.from(0), 0, c.top);
    const int row = c.position == 1 ? 0 : 24;
    EXPECT_EQ(r.m.row(row).substr(0, 8), c.cells) << c.top;
    EXPECT_EQ(r.attrs(row), kStatusRow) << c.top;
  }
}

TEST_F(PageTest, BarMovingInsideThePageRepaintsOnlyTheTwoRows) {
  use_style(kMarkerBar);
  view.mark_start = view.mark_stop = 4;  // line 05, on row 5
  view.marker_row = 3;
  draw();
  EXPECT_EQ(attr_rows(1, 7), "\n\n\n" + kStatusRow + "\nmmmmmmm\n\n\n");

  poke(10, 40, '#');
  const std::string text = rows(1, 24);
  std::vector<std::string> before;
  for (int r = 0; r < kScreenRows; ++r) before.push_back(attrs(r));

  // Onto the block: the bar takes the marked foreground.
  view.marker_row = 4;
  draw();
  EXPECT_TRUE(counts_are(1, 0, 1));
  EXPECT_EQ(attr_rows(4, 2), "\n" + std::string(80, 'b') + "\n");
  // Off the block again: the row is as a full redraw draws it, the marked
  // colour under its text alone.
  view.marker_row = 5;
  draw();
  EXPECT_TRUE(counts_are(2, 0, 1));
  EXPECT_EQ(attr_rows(4, 3), "\nmmmmmmm\n" + kStatusRow + "\n");

  EXPECT_EQ(rows(1, 24), text);  // the other rows untouched, the poked cell included
  for (int r = 1; r < kScreenRows; ++r) {
    if (r < 4 || r > 6) {
      EXPECT_EQ(attrs(r), before[static_cast<size_t>(r)]) << r;
    }
  }
  EXPECT_EQ(m.row(0).substr(0, 8), "      6 ");
}

TEST_F(PageTest, ArrowMovingInsideThePageRewritesOnlyTheMarkerColumn) {
  view.marker_row = 2;
  draw();
  poke(10, 40, '#');
  view.marker_row = 3;
  draw();
  EXPECT_TRUE(counts_are(1, 0, 1));
  EXPECT_EQ(rows(1, 5),
            " line 01\n"
            " line 02\n"
            " line 03\n"
            "►line 04\n"
            " line 05\n");
  EXPECT_EQ(m.char_at(10, 40), '#');
  EXPECT_EQ(attr_rows(2, 3), "s\ns\ns\n");
  EXPECT_EQ(m.row(0).substr(0, 8), "      4 ");
}

TEST_F(PageTest, BarOnTheLastRowStaysThereWhileTheTextScrollsUp) {
  use_style(kMarkerBar);
  view.marker_row = 23;
  draw();
  EXPECT_EQ(attrs(24), kStatusRow);
  poke(10, 40, '#');

  view.top_line = 1;
  draw();
  EXPECT_TRUE(counts_are(0, 1, 1));
  EXPECT_EQ(rows(1, 2) + rows(9, 1) + rows(22, 3),
            "line 02\n"
            "line 03\n"
            "line 10                                 #\n"
            "line 23\n"
            "line 24\n"
            "line 25\n");
  // The old bar did not move up with its text.
  EXPECT_EQ(attr_rows(22, 3), "\n\n" + kStatusRow + "\n");
  EXPECT_EQ(m.row(0).substr(0, 8), "     25 ");
}

TEST_F(PageTest, ArrowColumnIsNotScrolledWithTheText) {
  view.marker_row = 5;
  draw();
  poke(12, 0, '#');
  poke(12, 40, '#');

  view.top_line = 1;  // the marker anchored: the text moves under it
  draw();
  EXPECT_TRUE(counts_are(0, 1, 1));
  EXPECT_EQ(rows(5, 8),
            " line 06\n"
            "►line 07\n"
            " line 08\n"
            " line 09\n"
            " line 10\n"
            " line 11\n"
            " line 12                                #\n"
            "#line 13\n");
  EXPECT_EQ(rows(24, 1), " line 25\n");
  EXPECT_EQ(attrs(24), "s");
}

TEST_F(PageTest, UpOnTheFirstRowScrollsDownAndDrawsOnlyTheNewFirstRow) {
  view.top_line = 5;
  draw();
  poke(10, 40, '#');

  view.top_line = 4;
  draw();
  EXPECT_TRUE(counts_are(0, 1, 1));
  EXPECT_EQ(rows(1, 3) + rows(11, 1) + rows(24, 1),
            "►line 05\n"
            " line 06\n"
            " line 07\n"
            " line 15                                #\n"
            " line 28\n");
  EXPECT_EQ(attr_rows(1, 2), "s\ns\n");
  EXPECT_EQ(m.row(0).substr(0, 8), "      5 ");
}

TEST_F(PageTest, ScrollingPastTheEndLeavesTheLastRowEmpty) {
  lines = Lines(numbered(22));  // the end-of-file line on row 23
  draw();
  view.top_line = 1;
  draw();
  view.top_line = 2;
  draw();
  EXPECT_TRUE(counts_are(0, 2, 1));
  EXPECT_EQ(rows(20, 5),
            " line 22\n"
            " ********** End of File **********\n"
            "\n"
            "\n"
            "\n");
  EXPECT_EQ(attr_rows(22, 3), "s\ns\ns\n");
}

TEST_F(PageTest, LineEndingLeftOfTheColumnOffsetShowsTheShortLineMark) {
  struct Case {
    int16_t offset;
    int16_t show_controls;
    uint8_t numbers;
    const char* rows;  // "123456789\n", 10 bytes with the line feed, and the line after it
    const char* attr;  // of the first
  };
  const Case cases[] = {
      {0, 0, 0, "123456789\nabcdefghijklmnop\n", "mmmmmmmmm"},
      {9, 0, 0, "\njklmnop\n", ""},
      {9, 1, 0, "◙\njklmnop◙\n", "m"},
      {10, 0, 0, "◄\nklmnop\n", "m"},
      {10, 1, 0, "◄◙\nklmnop◙\n", "mm"},
      {40, 0, 0, "◄\n◄\n", "m"},
      {10, 0, 1, "[00001]: ◄\n[00002]: klmnop\n", "mmmmmmmmmm"},
      {3, 0, 1, "[00001]: 456789\n[00002]: defghijklmnop\n", "mmmmmmmmmmmmmmm"},
  };
  for (const Case& c : cases) {
    PageRig r;
    r.use_style(kMarkerNone);
    r.lines = Lines({"123456789\n", "abcdefghijklmnop\n"});
    r.scr.set_show_controls(c.show_controls != 0);
    r.settings.set_line_numbers(c.numbers);
    r.view.column_offset = c.offset;
    r.draw();
    EXPECT_EQ(r.rows(1, 2), c.rows) << c.offset << " " << c.show_controls;
    EXPECT_EQ(r.attrs(1), c.attr) << c.offset << " " << c.show_controls;
  }
}

TEST_F(PageTest, TabsStopAtMultiplesOfEightScreenColumns) {
  struct Case {
    int style;
    uint8_t numbers;
    int16_t offset;
    const char* text;  // the 42nd line
    const char* row;
  };
  const Case cases[] = {
      {kMarkerArrow, 1, 0, "\tx\n", "►[00042]:       x"},
      {kMarkerNone, 1, 0, "\tx\n", "[00042]:        x"},
      {kMarkerArrow, 0, 0, "a\tx\n", "►a      x"},
      {kMarkerNone, 0, 0, "a\tx\n", "a       x"},
      {kMarkerNone, 0, 2, "abc\tx\n", "c       x"},
      {kMarkerArrow, 1, 1, "abc\tx\n", "►[00042]: bc    x"},
  };
  for (const Case& c : cases) {
    PageRig r;
    r.use_style(c.style);
    std::vector<std::string> text = numbered(41);
    text.emplace_back(c.text);
    r.lines = Lines(text);
    r.settings.set_line_numbers(c.numbers);
    r.view.top_line = 41;
    r.view.column_offset = c.offset;
    r.draw();
    EXPECT_EQ(r.rows(1, 1), std::string(c.row) + "\n") << c.text << " " << c.style;
    EXPECT_EQ(r.m.char_at(1, 16 - (c.numbers ? 0 : 8)), 'x') << c.text << " " << c.style;
  }
}

TEST_F(PageTest, EveryLineEndsItsRow) {
  // Longer than the row, exactly as long as the screen, without a line feed.
  const std::vector<std::string> text = {std::string(100, 'a') + "\n", "b\n",
                                         std::string(80, 'd') + "\n", "no line feed"};
  const std::string a79(79, 'a'), d79(79, 'd');
  struct Case {
    int style;
    std::string rows;
  };
  const Case cases[] = {
      {kMarkerArrow,
       "►" + a79 + "\n b\n " + d79 + "\n no line feed\n ********** End of File **********\n\n"},
      {kMarkerNone,
       a79 + "a\nb\n" + d79 + "d\nno line feed\n********** End of File **********\n\n"},
  };
  for (const Case& c : cases) {
    PageRig r;
    r.use_style(c.style);
    r.lines = Lines(text);
    r.draw();
    EXPECT_EQ(r.rows(1, 6), c.rows) << c.style;
  }
}

TEST_F(PageTest, SlotsWithoutALineAreEmptyRowsWithTheMarkerColumn) {
  lines = Lines({"one\n", "two\n", "three\n"});
  lines.slot(1) = nullptr;
  draw();
  EXPECT_EQ(rows(1, 5),
            "►one\n"
            "\n"
            " three\n"
            " ********** End of File **********\n"
            "\n");
  EXPECT_EQ(attr_rows(1, 3), "smmm\ns\ns\n");
  EXPECT_EQ(attrs(24), "s");  // past the end of the table
}

TEST_F(PageTest, BlockLinesTakeTheMarkedColourOnlyWhereTheTextIs) {
  lines = Lines({"line 01\n", "line 02\n", "a\tb\n", "line 04\n", "line 05\n", "line 06\n"});
  view.mark_start = 2;
  view.mark_stop = 4;
  draw();
  EXPECT_EQ(attr_rows(1, 7),
            "s\n"
            "s\n"
            "smmmmmmmm\n"
            "smmmmmmm\n"
            "smmmmmmm\n"
            "s\n"
            "s\n");
}

TEST_F(PageTest, AfterInvalidateAMarkerMoveRedrawsThePage) {
  struct Case {
    int style;
    const char* rows;
    std::string attrs;
  };
  const Case cases[] = {
      {kMarkerArrow,
       " line 01\n"
       " line 02\n"
       " line 03\n"
       "►line 04\n"
       " line 05\n"
       " line 06\n"
       " line 07\n",
       "smmmmmmm\ns\ns\ns\ns\ns\ns\n"},
      {kMarkerBar,
       "line 01\n"
       "line 02\n"
       "line 03\n"
       "line 04\n"
       "line 05\n"
       "line 06\n"
       "line 07\n",
       "mmmmmmm\n\n\n" + kStatusRow + "\n\n\n\n"},
  };
  for (const Case& c : cases) {
    PageRig r;
    r.use_style(c.style);
    r.view.marker_row = 2;
    r.draw();
    // A dialog over the page and its marker.
    r.scr.set_text_attr(0x4E);
    for (int16_t row = 2; row <= 6; ++row) {
      r.scr.scr_goto(row, 0);
      r.scr.scr_puts("################ dialog ################");
    }
    r.page.invalidate();
    r.view.marker_row = 3;
    r.draw();
    EXPECT_TRUE(r.counts_are(0, 0, 2)) << c.style;
    EXPECT_EQ(r.rows(1, 7), c.rows) << c.style;
    EXPECT_EQ(r.attr_rows(1, 7), c.attrs) << c.style;
  }
}

TEST_F(PageTest, NewPagePlaceIsDrawnInFull) {
  struct Case {
    const char* what;
    std::function<void(PageRig&)> change;
    const char* rows;  // rows 0..4 and 24
  };
  const Case cases[] = {
      {"status line to the bottom while the marker moves",
       [](PageRig& r) {
         r.settings.set_status_position(2);
         r.view.marker_row = 4;
       },
       " line 01\n"
       " line 02\n"
       " line 03\n"
       " line 04\n"
       "►line 05\n"
       "      5 < Current Line  Start:     1  Stop:     1  Lines    40          T.TXT\n"},
      {"status line away while the text moves by one",
       [](PageRig& r) {
         r.settings.set_status_position(0);
         r.view.top_line = 1;
       },
       " line 02\n"
       " line 03\n"
       " line 04\n"
       "►line 05\n"
       " line 06\n"
       " line 26\n"},
      {"arrow to bar while the text moves by one",
       [](PageRig& r) {
         r.settings.set_marker_style(kMarkerBar);
         r.view.top_line = 1;
       },
       "      5 < Current Line  Start:     1  Stop:     1  Lines    40          T.TXT\n"
       "line 02\n"
       "line 03\n"
       "line 04\n"
       "line 05\n"
       "line 25\n"},
  };
  for (const Case& c : cases) {
    PageRig r;
    r.view.marker_row = 3;
    r.draw();
    c.change(r);
    r.draw();
    EXPECT_TRUE(r.counts_are(0, 0, 2)) << c.what;
    EXPECT_EQ(r.rows(0, 5) + r.rows(24, 1), c.rows) << c.what;
  }
}

TEST_F(PageTest, BarLeavesNoTraceWhenTheStyleChangesAsTheTextScrolls) {
  use_style(kMarkerBar);
  view.top_line = 5;
  draw();
  EXPECT_EQ(attrs(1), kStatusRow);

  settings.set_marker_style(kMarkerNone);
  view.top_line = 4;
  draw();
  EXPECT_TRUE(counts_are(0, 1, 1));
  EXPECT_EQ(rows(1, 3),
            "line 05\n"
            "line 06\n"
            "line 07\n");
  EXPECT_EQ(attr_rows(1, 3), "\n\n\n");
}

}  // namespace
}  // namespace kivo
