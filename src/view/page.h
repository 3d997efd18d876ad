// The viewer's page: the lines from the top line down, one screen row each,
// shifted left by the column offset, optionally numbered, in the normal or
// marked colour, with the line marker (an arrow column or a bar) and the
// current line's number at the left end of the status line.
//
// It remembers what it drew last and does the least work that brings the
// screen up to date: only the marker when only the marker moved, one BIOS
// scroll and one row when the top line moved by one, every row otherwise.
// Anything else that draws over the page (a dialog, a list, another screen,
// a load) must call invalidate(), and the next page is drawn in full.
//
// Called by the command loop after every command and by loading once.
#ifndef KIVO_VIEW_PAGE_H_
#define KIVO_VIEW_PAGE_H_

#include <cstdint>
#include <span>

#include "config/settings.h"
#include "dos/dos_limits.h"
#include "screen/screen.h"
#include "view/view_state.h"

namespace kivo {

// "[00042]: " with the widest number a 64-bit count can reach.
inline constexpr int kLineNumberPrefixChars = 23;
inline constexpr int kRowBufferBytes = kLineNumberPrefixChars + kLongestLineBytes;
inline constexpr uint8_t kArrowGlyph = 0x10;
inline constexpr uint8_t kShortLineGlyph = 0x11;

class Page {
 public:
  Page(Screen& scr, const Settings& settings, const ViewState& view)
      : scr_(scr), settings_(settings), view_(view) {}

  // lines: the line table from the slot of top_line on, to its end; a slot
  // may be empty. Draws in the geometry draw_status set just before.
  void draw_page(std::span<char* const> lines, int32_t column_offset, int64_t top_line);
  void invalidate() { valid_ = false; }

  // Drawing since the start, by kind, for tests and benchmarks.
  struct Counts {
    int marker_only = 0, scroll = 0, full = 0;
  };
  const Counts& counts() const { return counts_; }

 private:
  // The current line's number at the left end of the status line.
  void draw_current_number(int64_t top_line);
  // Takes the marker off its last row and draws it on its new one.
  void move_marker(std::span<char* const> lines, int32_t column_offset, int64_t top_line);
  // The page's rows: one scrolled in when the top line moved by one and
  // what the screen shows is `valid`, else all of them.
  void draw_rows(std::span<char* const> lines, int32_t column_offset, int64_t top_line, bool valid);
  void draw_line(const char* line, int64_t n, int i, int32_t column_offset, int64_t top_line);
  void draw_marker(int64_t top_line, int i);
  // Takes the marker of `style` off the row it was last drawn on; the bar's
  // row is drawn again from `lines`, the page from top_line on.
  void erase_marker(int style, std::span<char* const> lines, int32_t column_offset,
                    int64_t top_line);
  bool row_on_page(int row) const;

  // What every row's look depends on besides its line: a change of any of
  // it means a full redraw.
  struct Look {
    int32_t column_offset;
    int64_t mark_start, mark_stop;
    int32_t columns;
    bool show_controls, show_eight_bit, utf8_page;
    uint8_t line_numbers, normal, marked, status;
    int16_t number_columns;
    friend bool operator==(const Look&, const Look&) = default;
  };
  Look look(int32_t column_offset) const;

  Screen& scr_;
  const Settings& settings_;
  const ViewState& view_;
  Look prev_look_{};
  int64_t prev_top_line_ = 0;
  int16_t prev_marker_row_ = 0;
  int16_t prev_marker_style_ = 0;
  PageGeometry prev_geometry_{-1, -1, -1};
  bool valid_ = false;
  int16_t columns_ = kScreenCols;  // the screen's width while drawing
  Counts counts_;
  char row_buffer_[kRowBufferBytes] = {};
};

}  // namespace kivo

#endif  // KIVO_VIEW_PAGE_H_
