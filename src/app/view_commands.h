// The viewer's movement commands as pure functions of the view state, so
// that each rule can be checked over a table of cases. The command loop
// calls them; none draws anything.
#ifndef KIVO_APP_VIEW_COMMANDS_H_
#define KIVO_APP_VIEW_COMMANDS_H_

#include <cstdint>

#include "host/video.h"
#include "view/status_layout.h"
#include "view/view_state.h"

namespace kivo {

// PgUp and PgDn move by one line less than the screen has rows, whatever the
// page's height: 24 lines on the 80x25 screen.
constexpr int16_t page_step(int16_t screen_rows) {
  return static_cast<int16_t>(screen_rows - 1);
}

// The step of Ctrl-Left and Ctrl-Right: the screen's width less one, or
// less the line-number prefix too once "#" has turned the numbers on (79
// and 71 on the 80-column screen), a prefix that widens with the numbers'
// digits.
constexpr int16_t jump_width_for(int16_t screen_columns, bool numbered,
                                 int16_t number_columns = kMinNumberColumns) {
  const int prefix = kScreenCols - kJumpWidthNumbered + number_columns - kMinNumberColumns;
  return static_cast<int16_t>(screen_columns - (numbered ? prefix : kScreenCols - kJumpWidth));
}

// How the marker moves: its style and whether it is anchored.
struct MarkerMode {
  int style;
  bool anchor;
};

// Pulls top_line back so that the marker does not stand beyond the last
// line, never below 0.
int64_t corrected_top_line(int64_t top_line, int64_t line_count, int16_t marker_row);

void move_up(ViewState& v, MarkerMode m);
void move_down(ViewState& v, int64_t line_count, MarkerMode m);
void page_up(ViewState& v, int16_t step);
void page_down(ViewState& v, int64_t line_count, int16_t step);
void go_home(ViewState& v);
void go_end(ViewState& v, int64_t line_count);
// Ctrl-Home, Ctrl-End and a found line: bring line `mark` under the marker,
// or show the first page when it lies above the marker row (the marker
// moving to it unless anchored).
void go_to_mark(ViewState& v, int64_t mark, bool anchor);
void move_left(ViewState& v);
void move_right(ViewState& v);
void jump_left(ViewState& v);
void jump_right(ViewState& v);

// F5: none, arrow, bar, none, ...
int next_marker_style(int style);

}  // namespace kivo

#endif  // KIVO_APP_VIEW_COMMANDS_H_
