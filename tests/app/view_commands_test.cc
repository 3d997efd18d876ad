// The viewer's movement rules over tables of view states.
#include "app/view_commands.h"

#include <gtest/gtest.h>

#include "config/settings.h"

namespace kivo {
namespace {

// Runs the movement commands on hand-built view states and compares the top line and marker row
// they leave, with no file or screen behind them; the length of the file is just a number in the
// table. Most tests loop over a table whose label is streamed into the failure message, and each
// command changes its state in place. The sideways test instead carries one state through
// successive steps, so the order of its lines matters.
constexpr MarkerMode kArrow{kMarkerArrow, false};
constexpr MarkerMode kAnchored{kMarkerArrow, true};
constexpr MarkerMode kNone{kMarkerNone, false};

// A view with the status line at the top (page rows 1..24, marker rows
// 0..23) or, with first_row 0, none (marker rows 0..24).
ViewState at(int16_t top, int16_t marker, int16_t first_row = 1) {
  ViewState v;
  v.top_line = top;
  v.marker_row = marker;
  v.page_first_row = first_row;
  v.page_last_row = 24;
  return v;
}

// One table row for both Down and Up. move_up takes no line count, so lines has no effect in the
// Up table.
struct Move {
  const char* what;
  ViewState before;
  int16_t lines;
  MarkerMode mode;
  int16_t top, marker;  // after
};

TEST(ViewCommands, DownMovesTheMarkerThenScrollsAndStopsAtTheLastLine) {
  // Top line and marker row both count from 0, so their sum is the current line: 97 + 2 = 99 is
  // the last of 100 lines, and so is 96 + 3 when anchored.
  const Move cases[] = {
      {"marker moves", at(0, 3), 100, kArrow, 0, 4},
      {"marker at the page edge scrolls", at(0, 23), 100, kArrow, 1, 23},
      {"no status line: marker goes to row 24", at(0, 23, 0), 100, kArrow, 0, 24},
      {"no status line: row 24 is the edge", at(0, 24, 0), 100, kArrow, 1, 24},
      {"last line: nothing", at(97, 2), 100, kArrow, 97, 2},
      {"short file: marker stops on the last line", at(0, 4), 5, kArrow, 0, 4},
      {"anchored: text scrolls", at(0, 3), 100, kAnchored, 1, 3},
      {"no marker: text scrolls", at(0, 0), 100, kNone, 1, 0},
      {"empty file: nothing", at(0, 0), 0, kArrow, 0, 0},
      {"anchored at the last line: nothing", at(96, 3), 100, kAnchored, 96, 3},
  };
  // The copy is deliberate: the table is const and the command writes to the state.
  for (Move c : cases) {
    move_down(c.before, c.lines, c.mode);
    EXPECT_EQ(c.before.top_line, c.top) << c.what;
    EXPECT_EQ(c.before.marker_row, c.marker) << c.what;
  }
}

TEST(ViewCommands, UpMovesTheMarkerThenScrollsAndStopsAtTheTop) {
  const Move cases[] = {
      {"marker moves", at(5, 3), 100, kArrow, 5, 2},
      {"marker on the first row scrolls", at(5, 0), 100, kArrow, 4, 0},
      {"top of the file: nothing", at(0, 0), 100, kArrow, 0, 0},
      {"anchored: text scrolls", at(5, 3), 100, kAnchored, 4, 3},
      {"anchored at the top: nothing", at(0, 3), 100, kAnchored, 0, 3},
      {"no marker: text scrolls", at(5, 0), 100, kNone, 4, 0},
  };
  for (Move c : cases) {
    move_up(c.before, c.mode);
    EXPECT_EQ(c.before.top_line, c.top) << c.what;
    EXPECT_EQ(c.before.marker_row, c.marker) << c.what;
  }
}

TEST(ViewCommands, PagingAndEndsKeepTheMarkerOnAFileLine) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas may capture nothing and each writes its page step
    // in its body. go_end already has this signature.
    void (*command)(ViewState&, int64_t);
    ViewState before;
    int16_t lines;
    int16_t top;
  };
  // The top line is limited to lines - 1 - marker row, and never goes below 0. PgDn from 90 would
  // reach 114 but stops at 100 - 1 - 3 = 96; with 5 lines and marker row 7 the limit is -3, which
  // gives 0.
  const Case cases[] = {
      {"PgDn", [](ViewState& v, int64_t n) { page_down(v, n, 24); }, at(10, 3), 100, 34},
      {"PgDn by a 49-row screen's step",
       [](ViewState& v, int64_t n) { page_down(v, n, page_step(50)); }, at(10, 3), 100, 59},
      {"PgDn near the end: last line under the marker",
       [](ViewState& v, int64_t n) { page_down(v, n, 24); }, at(90, 3), 100, 96},
      {"PgDn in a file shorter than the marker row",
       [](ViewState& v, int64_t n) { page_down(v, n, 24); }, at(0, 7), 5, 0},
      {"PgUp", [](ViewState& v, int64_t) { page_up(v, 24); }, at(30, 3), 100, 6},
      {"PgUp by a 19-row screen's step", [](ViewState& v, int64_t) { page_up(v, page_step(20)); },
       at(30, 3), 100, 11},
      {"PgUp near the top", [](ViewState& v, int64_t) { page_up(v, 24); }, at(10, 3), 100, 0},
      {"End", go_end, at(0, 3), 100, 96},
      {"End in a short file", go_end, at(0, 3), 2, 0},
      {"Home", [](ViewState& v, int64_t) { go_home(v); }, at(40, 3), 100, 0},
  };
  for (Case c : cases) {
    // Taken before the command runs, because these commands must leave the marker row as it was.
    const int16_t marker = c.before.marker_row;
    c.command(c.before, c.lines);
    EXPECT_EQ(c.before.top_line, c.top) << c.what;
    EXPECT_EQ(c.before.marker_row, marker) << c.what;
  }
  // The limit alone: 20 - 1 - 3 = 16 cuts 50, leaves 10 as it is, and for 2 lines is negative,
  // giving 0.
  EXPECT_EQ(corrected_top_line(50, 20, 3), 16);
  EXPECT_EQ(corrected_top_line(10, 20, 3), 10);
  EXPECT_EQ(corrected_top_line(10, 2, 3), 0);
}

TEST(ViewCommands, GoingToAMarkPutsItUnderTheMarkerOrOnTheFirstPage) {
  struct Case {
    const char* what;
    ViewState before;
    int16_t mark;
    bool anchor;
    int16_t top, marker;
  };
  // The new top line is mark - marker row, here 50 - 10 = 40. A mark of 2 with the marker on row 5
  // would need a negative top, so the page starts at 0 and the marker moves up, unless it is
  // anchored.
  const Case cases[] = {
      {"far down", at(0, 10), 50, false, 40, 10},
      {"on the first page, marker moves to it", at(30, 5), 2, false, 0, 2},
      {"on the first page, anchored marker stays", at(30, 5), 2, true, 0, 5},
      {"exactly the marker row", at(30, 5), 5, false, 0, 5},
  };
  for (Case c : cases) {
    go_to_mark(c.before, c.mark, c.anchor);
    EXPECT_EQ(c.before.top_line, c.top) << c.what;
    EXPECT_EQ(c.before.marker_row, c.marker) << c.what;
  }
}

TEST(ViewCommands, SidewaysStepsStopAtTheLongestLine) {
  ViewState v;
  v.longest_line = 100;
  for (int i = 0; i < 200; ++i) move_right(v);
  // The limit is the longest line less 2.
  EXPECT_EQ(v.column_offset, 98);
  for (int i = 0; i < 200; ++i) move_left(v);
  EXPECT_EQ(v.column_offset, 0);

  // Ctrl-Right from 0 goes to 79, then to the end less 2; Ctrl-Left back.
  jump_right(v);
  EXPECT_EQ(v.column_offset, 79);
  jump_right(v);
  EXPECT_EQ(v.column_offset, 98);
  jump_left(v);
  // The way back does not retrace the way out: 98 - 79 = 19, not 79.
  EXPECT_EQ(v.column_offset, 19);
  jump_left(v);
  EXPECT_EQ(v.column_offset, 0);

  // Continues from offset 0, where the last jump left it.
  v.jump_width = kJumpWidthNumbered;
  jump_right(v);
  EXPECT_EQ(v.column_offset, 71);

  ViewState tiny;
  // 1 - 2 is negative, so the limit must become 0.
  tiny.longest_line = 1;  // a file of empty lines
  jump_right(tiny);
  EXPECT_EQ(tiny.column_offset, 0);
  move_right(tiny);
  EXPECT_EQ(tiny.column_offset, 0);
}

TEST(ViewCommands, SidewaysStepIsTheTextColumnsAPageRowShows) {
  struct Case {
    int16_t cols;
    bool numbered;
    int16_t digits, step;
  };
  // With numbers on, the step is the columns less digits + 4: 80 - 9 = 71, 132 - 15 = 117. With
  // them off, digits has no effect.
  const Case cases[] = {
      {80, false, 5, 79}, {80, true, 5, 71},  {80, false, 8, 79},
      {80, true, 6, 70},  {80, true, 11, 65}, {132, true, 11, 117},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jump_width_for(c.cols, c.numbered, c.digits), c.step)
        << c.cols << " " << c.numbered << " " << c.digits;
    // The prefix and the step fill the row together.
    if (c.numbered) {
      EXPECT_EQ(line_number_prefix(1, c.digits).size() + static_cast<size_t>(c.step),
                static_cast<size_t>(c.cols));
    }
  }
}

TEST(ViewCommands, MarkerStylesCycleThroughNoneArrowBar) {
  EXPECT_EQ(next_marker_style(kMarkerNone), kMarkerArrow);
  EXPECT_EQ(next_marker_style(kMarkerArrow), kMarkerBar);
  EXPECT_EQ(next_marker_style(kMarkerBar), kMarkerNone);
  EXPECT_EQ(next_marker_style(5), kMarkerNone);
}

}  // namespace
}  // namespace kivo
