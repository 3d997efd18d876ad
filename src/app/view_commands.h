// The viewer's movement commands as pure functions of the view state, so
// that each rule can be checked over a table of cases. The command loop
// calls them; none draws anything.
#ifndef KIVO_APP_VIEW_COMMANDS_H_
#define KIVO_APP_VIEW_COMMANDS_H_

#include <cstdint>

#include "view/view_state.h"

namespace kivo {

inline constexpr int16_t kPageStep = 24;  // PgUp and PgDn, whatever the page height

// How the marker moves: its style and whether it is anchored.
struct MarkerMode {
  int style;
  bool anchor;
};

// Pulls top_line back so that the marker does not stand beyond the last
// line, never below 0.
int16_t corrected_top_line(int16_t top_line, int16_t line_count, int16_t marker_row);

void move_up(ViewState& v, MarkerMode m);
void move_down(ViewState& v, int16_t line_count, MarkerMode m);
void page_up(ViewState& v);
void page_down(ViewState& v, int16_t line_count);
void go_home(ViewState& v);
void go_end(ViewState& v, int16_t line_count);
// Ctrl-Home, Ctrl-End and a found line: bring line `mark` under the marker,
// or show the first page when it lies above the marker row (the marker
// moving to it unless anchored).
void go_to_mark(ViewState& v, int16_t mark, bool anchor);
void move_left(ViewState& v);
void move_right(ViewState& v);
void jump_left(ViewState& v);
void jump_right(ViewState& v);

// F5: none, arrow, bar, none, ...
int next_marker_style(int style);

// Whether a command key leaves the screen as the page drew it, so that the
// next page may be drawn incrementally. `extended` tells an extended code
// from a character.
bool keeps_page(bool extended, uint8_t code);

}  // namespace kivo

#endif  // KIVO_APP_VIEW_COMMANDS_H_
