// The status line on the headless machine: the name it shows, its text
// while loading and after, where it goes, and the page geometry and marker
// bookkeeping it sets for the page drawn after it.
#include "view/status_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "host/testing/headless.h"

namespace kivo {
namespace {

std::string trimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

class StatusLineTest : public ::testing::Test {
 protected:
  StatusLineTest() : scr(m) {
    EXPECT_EQ(scr.scr_init(), ScreenStatus::kOk);
    settings.set_byte(kNormalFgOffset, 7);
    settings.set_byte(kMarkedFgOffset, 15);
    settings.set_byte(kDialogBgOffset, 7);
    settings.set_byte(kStatusBgOffset, 7);
    settings.set_status_position(1);
    settings.set_marker_style(kMarkerArrow);
    view.applied_marker_style = kMarkerArrow;
  }

  HeadlessMachine m;
  Screen scr;
  Settings settings;
  ViewState view;
  StatusLine status{scr, settings, view};
};

TEST_F(StatusLineTest, NameShowsTheLastPartOfThePathRightAligned) {
  struct Case {
    const char* name;
    const char* field;  // the 13 columns before the three closing blanks
  };
  const Case cases[] = {
      {"C:\\DOCS\\README.TXT", "   README.TXT"},
      {"README.TXT", "   README.TXT"},
      {"docs/notes.md", "     notes.md"},
      {"C:\\a/b\\mixed.c", "      mixed.c"},
      {"x\\y/last.c", "       last.c"},
      {"dir\\sub/", "             "},
      {"ABCDEFGHI.TXT", "ABCDEFGHI.TXT"},
      {"\\VERYLONGFILENAME.TXT", "GFILENAME.TXT"},
      {"C:\\LONGER\\ABCDEFGHIJKLMNOP.DATA", "IJKLMNOP.DATA"},
  };
  const std::string before = "        < Current Line  Start:     1  Stop:     1  Lines     3  ";
  for (const Case& c : cases) {
    status.draw_status(c.name, 3);
    EXPECT_EQ(m.row(0), before + c.field + "   ") << c.name;
  }
  // No name keeps the last one.
  status.draw_status(nullptr, 3);
  EXPECT_EQ(m.row(0), before + "IJKLMNOP.DATA   ");
}

TEST_F(StatusLineTest, TextShowsTheBlockMarksFromOneAndTheLineCount) {
  struct Case {
    int16_t start, stop, count;
    const char* row;
  };
  const Case cases[] = {
      // Right after a load.
      {0, 0, 12,
       "        < Current Line  Start:     1  Stop:     1  Lines    12     README.TXT   "},
      {3, 9, 120,
       "        < Current Line  Start:     4  Stop:    10  Lines   120     README.TXT   "},
      // An empty file is not a load in progress.
      {0, 0, 0, "        < Current Line  Start:     1  Stop:     1  Lines     0     README.TXT   "},
      // The last mark's number does not fit a signed 16-bit count.
      {32766, 32767, 32767,
       "        < Current Line  Start: 32767  Stop: 32768  Lines 32767     README.TXT   "},
  };
  for (const Case& c : cases) {
    view.mark_start = c.start;
    view.mark_stop = c.stop;
    status.draw_status("C:\\DOCS\\README.TXT", c.count);
    EXPECT_EQ(m.row(0), c.row) << c.start << " " << c.stop << " " << c.count;
  }
}

// The text is made again only when what it shows changes: after each change
// the row is the one a status line drawn for the first time shows.
TEST_F(StatusLineTest, EveryChangeOfWhatTheTextShowsRedrawsIt) {
  struct Step {
    const char* what;
    std::function<void(ViewState&, int64_t&, const char*&)> change;
  };
  const Step steps[] = {
      {"the same again", [](ViewState&, int64_t&, const char*&) {}},
      {"a mark", [](ViewState& v, int64_t&, const char*&) { v.mark_start = 7; }},
      {"the other mark", [](ViewState& v, int64_t&, const char*&) { v.mark_stop = 9; }},
      {"more lines", [](ViewState&, int64_t& count, const char*&) { count = 4000; }},
      {"a notice", [](ViewState&, int64_t&, const char*& n) { n = texts::kFollowCut; }},
      {"another notice", [](ViewState&, int64_t&, const char*& n) { n = texts::kFollowReplaced; }},
      {"no notice", [](ViewState&, int64_t&, const char*& n) { n = nullptr; }},
      {"a UTF-8 page", [](ViewState& v, int64_t&, const char*&) { v.utf8_page = true; }},
      {"a wider current line", [](ViewState& v, int64_t&, const char*&) { v.top_line = 123456; }},
      {"loading", [](ViewState&, int64_t& count, const char*&) { count = -1; }},
      {"loaded", [](ViewState&, int64_t& count, const char*&) { count = 200000; }},
  };
  int64_t count = 3;
  const char* notice = nullptr;
  status.draw_status("C:\\DOCS\\README.TXT", count);
  for (const Step& s : steps) {
    s.change(view, count, notice);
    status.notice = notice;
    status.draw_status(nullptr, count);
    const std::string again = m.row(0);
    const StatusLayout layout = view.status_layout;
    StatusLine fresh{scr, settings, view};
    fresh.notice = notice;
    fresh.draw_status("C:\\DOCS\\README.TXT", count);
    EXPECT_EQ(again, m.row(0)) << s.what;
    EXPECT_EQ(layout.number_columns, view.status_layout.number_columns) << s.what;
    EXPECT_EQ(layout.text_column(), view.status_layout.text_column()) << s.what;
  }
}

TEST_F(StatusLineTest, NegativeCountShowsTheLoadingNotice) {
  for (int16_t count : {int16_t{-1}, int16_t{INT16_MIN}}) {
    status.draw_status("\\WORK\\BIG.LOG", count);
    EXPECT_EQ(m.row(0),
              "        <      Loading file, please stand by . . .                    BIG.LOG   ")
        << count;
  }
}

TEST_F(StatusLineTest, TextIsDrawnInTheStatusColourRightOfTheNumberCells) {
  settings.set_byte(kStatusFgOffset, 14);
  settings.set_byte(kStatusBgOffset, 1);
  scr.set_text_attr(0x4C);  // whatever the last caller left
  status.draw_status("A.TXT", 5);
  for (int c = 0; c < 8; ++c) EXPECT_EQ(m.attr_at(0, c), 0x07) << c;  // the page's cells
  for (int c = 8; c < 80; ++c) EXPECT_EQ(m.attr_at(0, c), 0x1E) << c;
  EXPECT_EQ(trimmed(m.row(1)), "");
}

TEST_F(StatusLineTest, PositionSetsThePageRowsAndWhereTheTextGoes) {
  struct Case {
    uint8_t position;
    int16_t first, last;
    const char* top_row;
    const char* bottom_row;
  };
  const char* text =
      "        < Current Line  Start:     1  Stop:     1  Lines     7          A.TXT";
  const Case cases[] = {
      {0, 0, 24, "", ""},
      {1, 1, 24, text, ""},
      {2, 0, 23, "", text},
  };
  for (const Case& c : cases) {
    HeadlessMachine pc;
    Screen screen(pc);
    EXPECT_EQ(screen.scr_init(), ScreenStatus::kOk);
    settings.set_status_position(c.position);
    ViewState v;
    StatusLine line(screen, settings, v);
    line.draw_status("A.TXT", 7);
    EXPECT_EQ(v.page_first_row, c.first) << int{c.position};
    EXPECT_EQ(v.page_last_row, c.last) << int{c.position};
    EXPECT_EQ(trimmed(pc.row(0)), c.top_row) << int{c.position};
    EXPECT_EQ(trimmed(pc.row(24)), c.bottom_row) << int{c.position};
    for (int r = 1; r < 24; ++r) ASSERT_EQ(trimmed(pc.row(r)), "") << int{c.position};
  }
}

TEST_F(StatusLineTest, HiddenStatusLineStillKeepsTheMarkerBookkeeping) {
  settings.set_status_position(0);
  settings.set_marker_style(kMarkerBar);
  view.marker_row = 6;
  status.draw_status("A.TXT", 30);
  settings.set_marker_style(kMarkerNone);
  status.draw_status("A.TXT", 30);
  EXPECT_EQ(view.saved_marker_row, 6);
  EXPECT_EQ(view.marker_row, 0);
  EXPECT_EQ(view.applied_marker_style, kMarkerNone);
  EXPECT_EQ(m.screen(), std::string(25, '\n'));
}

TEST_F(StatusLineTest, MarkerRowIsPutAsideForNoMarkerAndBroughtBackForTheArrow) {
  struct Step {
    int style;
    int16_t set_row;  // the marker row before the call, -1 to leave it
    int16_t row, saved, first_col;
  };
  const Step steps[] = {
      {kMarkerBar, 7, 7, 0, 0},    {kMarkerNone, -1, 0, 7, 0},  // put aside
      {kMarkerNone, 4, 0, 7, 0},                                // no marker stays on the first row
      {kMarkerArrow, -1, 7, 7, 1},                              // back where it was under the bar
      {kMarkerArrow, 3, 3, 7, 1},                              // the same style brings nothing back
      {kMarkerBar, -1, 3, 7, 0},                               // the bar takes the arrow's row
      {kMarkerNone, -1, 0, 3, 0},  {kMarkerBar, -1, 0, 3, 0},  // only the arrow brings the row back
  };
  int n = 0;
  for (const Step& s : steps) {
    settings.set_marker_style(s.style);
    if (s.set_row >= 0) view.marker_row = s.set_row;
    status.draw_status(nullptr, 40);
    EXPECT_EQ(view.marker_row, s.row) << "step " << n;
    EXPECT_EQ(view.saved_marker_row, s.saved) << "step " << n;
    EXPECT_EQ(view.text_first_col, s.first_col) << "step " << n;
    EXPECT_EQ(view.applied_marker_style, s.style) << "step " << n;
    ++n;
  }
}

TEST_F(StatusLineTest, MarkerRowIsKeptInsideThePage) {
  struct Case {
    uint8_t position;
    int16_t row, expected;
  };
  const Case cases[] = {
      {1, 23, 23}, {1, 24, 23}, {1, 30, 23}, {2, 24, 23}, {0, 24, 24}, {0, 30, 24}, {1, -2, 0},
  };
  for (const Case& c : cases) {
    settings.set_status_position(c.position);
    view.marker_row = c.row;
    status.draw_status(nullptr, 100);
    EXPECT_EQ(view.marker_row, c.expected) << int{c.position} << " " << c.row;
  }
}

TEST_F(StatusLineTest, RestoredMarkerRowIsKeptInsideASmallerPage) {
  // Put aside with the page on rows 0..24, brought back with the status
  // line at the bottom.
  settings.set_status_position(0);
  settings.set_marker_style(kMarkerNone);
  view.marker_row = 24;
  status.draw_status(nullptr, 100);
  settings.set_status_position(2);
  settings.set_marker_style(kMarkerArrow);
  status.draw_status(nullptr, 100);
  EXPECT_EQ(view.marker_row, 23);
}

}  // namespace
}  // namespace kivo
