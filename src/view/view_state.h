// The view state: what the page shows and where the line marker stands.
// One record per run; the command loop owns it, the status line sets the
// page geometry and keeps the marker-style bookkeeping, loading resets the
// block marks and raises longest_line, and the page renderer reads it.
// Indexes count from 0; the current line is top_line + marker_row.
#ifndef KIVO_VIEW_VIEW_STATE_H_
#define KIVO_VIEW_VIEW_STATE_H_

#include <cstdint>

#include "view/page_geometry.h"
#include "view/status_layout.h"

namespace kivo {

inline constexpr int16_t kJumpWidth = 79;
inline constexpr int16_t kJumpWidthNumbered = 71;

struct ViewState {
  int64_t top_line = 0;
  int16_t marker_row = 0;
  int32_t column_offset = 0;
  int16_t jump_width = kJumpWidth;
  int64_t mark_start = 0;
  int64_t mark_stop = 0;
  int16_t page_first_row = PageGeometry{}.page_first_row;
  int16_t page_last_row = PageGeometry{}.page_last_row;
  int16_t text_first_col = PageGeometry{}.text_first_col;
  int32_t longest_line = 0;
  int16_t applied_marker_style = 0;
  int16_t saved_marker_row = 0;
  // The status row's layout, which the page's number cells and its
  // line-number column follow; set by the status line with the geometry.
  StatusLayout status_layout;
  // The page shows its lines as the UTF-8 characters they encode, counting
  // screen columns; else as the PC's characters, one byte a column.
  bool utf8_page = false;

  int64_t current_line() const { return top_line + marker_row; }
  bool marked(int64_t n) const { return mark_start <= n && n <= mark_stop; }
  PageGeometry geometry() const { return {page_first_row, page_last_row, text_first_col}; }
  void set_geometry(const PageGeometry& g) {
    page_first_row = g.page_first_row;
    page_last_row = g.page_last_row;
    text_first_col = g.text_first_col;
  }
};

}  // namespace kivo

#endif  // KIVO_VIEW_VIEW_STATE_H_
