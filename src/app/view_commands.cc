/*
 * Moves the view by changing ViewState alone. The line under the marker is top_line plus
 * marker_row, so the limits downwards subtract the marker row from the line count, and the limits
 * to the right come from longest_line.
 */
#include "app/view_commands.h"

#include <algorithm>

#include "config/settings.h"

namespace kivo {

int64_t corrected_top_line(int64_t top_line, int64_t line_count, int16_t marker_row) {
  // With 100 lines and the marker on row 4 the limit is 95, as 95 + 4 is the last line, 99. A text
  // shorter than the marker row makes it negative, hence the max below.
  const int64_t limit = line_count - marker_row - 1;
  if (top_line > limit) top_line = limit;
  return std::max<int64_t>(top_line, 0);
}

void move_up(ViewState& v, MarkerMode m) {
  // A free marker climbs to row 0 before the page scrolls; an anchored or hidden one scrolls it at
  // once.
  if (v.marker_row > 0 && m.style != kMarkerNone && !m.anchor) {
    --v.marker_row;
  } else if (v.top_line > 0) {
    --v.top_line;
  }
}

void move_down(ViewState& v, int64_t line_count, MarkerMode m) {
  if (v.marker_row < v.page_last_row - v.page_first_row &&
      v.marker_row < line_count - v.top_line - 1 && m.style != kMarkerNone && !m.anchor) {
    ++v.marker_row;
  } else if (v.top_line < line_count - v.marker_row - 1) {
    ++v.top_line;
  }
}

void page_up(ViewState& v, int16_t step) {
  v.top_line = std::max<int64_t>(v.top_line - step, 0);
}

void page_down(ViewState& v, int64_t line_count, int16_t step) {
  v.top_line = corrected_top_line(v.top_line + step, line_count, v.marker_row);
}

void go_home(ViewState& v) {
  v.top_line = 0;
}

void go_end(ViewState& v, int64_t line_count) {
  v.top_line = std::max<int64_t>(line_count - v.marker_row - 1, 0);
}

void go_to_mark(ViewState& v, int64_t mark, bool anchor) {
  const int64_t d = mark - v.marker_row;
  if (d >= 0) {
    v.top_line = d;
  } else {
    v.top_line = 0;
    // Mark 3 with the marker on row 10 gives d = -7, so the marker moves to row 3 of the first
    // page.
    if (!anchor) v.marker_row = static_cast<int16_t>(mark);
  }
}

void move_left(ViewState& v) {
  if (v.column_offset > 0) --v.column_offset;
}

void move_right(ViewState& v) {
  if (v.column_offset < v.longest_line - 2) ++v.column_offset;
}

void jump_left(ViewState& v) {
  v.column_offset = std::max(v.column_offset - v.jump_width, 0);
}

void jump_right(ViewState& v) {
  int32_t offset = v.column_offset + v.jump_width;
  if (offset > v.longest_line) offset = std::max(v.longest_line - 2, 0);
  v.column_offset = offset;
}

int next_marker_style(int style) {
  if (style == kMarkerNone) return kMarkerArrow;
  if (style == kMarkerArrow) return kMarkerBar;
  return kMarkerNone;
}

}  // namespace kivo
