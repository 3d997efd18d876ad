#include "view/page.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "host/unicode.h"

namespace kivo {

Page::Look Page::look(int32_t column_offset) const {
  return Look{column_offset,           view_.mark_start,
              view_.mark_stop,         scr_.bios_screen_columns(),
              scr_.show_controls(),    scr_.show_eight_bit(),
              view_.utf8_page,         settings_.line_numbers(),
              settings_.normal_attr(), settings_.marked_attr(),
              settings_.status_attr(), view_.status_layout.number_columns};
}

bool Page::row_on_page(int row) const {
  return row >= view_.page_first_row && row <= view_.page_last_row;
}

void Page::draw_marker(int64_t top_line, int i) {
  scr_.set_text_attr(settings_.status_attr());
  const int style = settings_.marker_style();
  if (i == view_.marker_row) {
    if (style == kMarkerArrow) {
      const char arrow[] = {static_cast<char>(kArrowGlyph), '\0'};
      scr_.scr_puts(arrow);
    } else if (style == kMarkerBar) {
      if (view_.marked(top_line + i)) scr_.set_text_attr(settings_.bar_marked_attr());
      scr_.scr_paint_attr(scr_.text_attr(), columns_);
    }
  } else if (style == kMarkerArrow) {
    scr_.scr_puts(" ");
  }
}

void Page::erase_marker(int style, std::span<char* const> lines, int32_t column_offset,
                        int64_t top_line) {
  const int16_t row = static_cast<int16_t>(view_.page_first_row + prev_marker_row_);
  if (style == kMarkerArrow) {
    scr_.scr_goto(row, 0);
    scr_.set_text_attr(settings_.status_attr());
    scr_.scr_puts(" ");
  } else if (style == kMarkerBar) {
    // The row is drawn again as a full redraw draws it: the marked colour
    // only under the text of a marked line.
    scr_.set_text_attr(settings_.normal_attr());
    scr_.bios_scroll_up(row, view_.text_first_col, row, static_cast<int16_t>(columns_ - 1), 0);
    scr_.scr_goto(row, 0);
    const int64_t n = prev_top_line_ + prev_marker_row_;
    const int64_t i = n - top_line;  // where the line is in `lines`
    if (i >= 0 && static_cast<size_t>(i) < lines.size()) {
      draw_line(lines[static_cast<size_t>(i)], n, static_cast<int>(i), column_offset, top_line);
    }
  }
}

void Page::draw_line(const char* line, int64_t n, int i, int32_t column_offset, int64_t top_line) {
  if (settings_.marker_style() == kMarkerArrow) draw_marker(top_line, i);
  scr_.set_text_attr(view_.marked(n) ? settings_.marked_attr() : settings_.normal_attr());
  if (line == nullptr) {
    scr_.scr_puts("\n");
    return;
  }
  size_t prefix = 0;
  if (settings_.line_numbers() != 0) {
    const std::string number = line_number_prefix(n + 1, view_.status_layout.number_columns);
    prefix = std::min(number.size(), static_cast<size_t>(kLineNumberPrefixChars));
    std::memcpy(row_buffer_, number.data(), prefix);
  }
  const size_t length = std::strlen(line);
  const size_t offset = static_cast<size_t>(std::max(column_offset, 0));
  const int16_t row = scr_.out_row();
  const std::string_view text(line, length);
  const size_t columns = view_.utf8_page ? utf8_columns(text) : length;
  if (offset >= columns) {
    // The line ends left of the column offset: the viewer's own mark, shown
    // as its glyph whatever the display of control characters, then the
    // line feed as every line shows it.
    row_buffer_[prefix] = '\0';
    scr_.scr_put_text(row_buffer_);
    const char mark[] = {static_cast<char>(kShortLineGlyph), '\0'};
    scr_.scr_puts(mark);
    char line_feed[] = "\n";
    scr_.scr_put_text(line_feed);
    return;
  }
  if (view_.utf8_page) {
    row_buffer_[prefix] = '\0';
    scr_.scr_put_text(row_buffer_);
    scr_.scr_put_utf8_text(text, static_cast<int>(offset));
    if (scr_.out_row() == row) scr_.scr_goto(static_cast<int16_t>(row + 1), 0);
    return;
  }
  // A row never shows more cells than the screen has columns, and every
  // byte takes at least one, so this much of a line is all a row can show.
  size_t take = length - offset;
  if (take > static_cast<size_t>(columns_) + 1) take = static_cast<size_t>(columns_) + 1;
  std::memcpy(row_buffer_ + prefix, line + offset, take);
  row_buffer_[prefix + take] = '\0';
  scr_.scr_put_text(row_buffer_);
  // A line without a line feed (or cut above) ends its row all the same.
  if (scr_.out_row() == row) {
    scr_.scr_goto(static_cast<int16_t>(row + 1), 0);
  }
}

void Page::draw_current_number(int64_t top_line) {
  const uint8_t position = settings_.status_position();
  if (position != 1 && position != 2) return;
  scr_.set_text_attr(settings_.status_attr());
  scr_.scr_goto(position == 1 ? 0 : static_cast<int16_t>(scr_.bios_screen_rows() - 1), 0);
  const std::string number =
      current_number_text(view_.status_layout, top_line + view_.marker_row + 1);
  scr_.scr_puts(number.c_str());
}

void Page::move_marker(std::span<char* const> lines, int32_t column_offset, int64_t top_line) {
  ++counts_.marker_only;
  const int16_t first = view_.page_first_row;
  erase_marker(prev_marker_style_, lines, column_offset, top_line);
  scr_.scr_goto(static_cast<int16_t>(first + view_.marker_row), 0);
  draw_marker(top_line, view_.marker_row);
}

void Page::draw_rows(std::span<char* const> lines, int32_t column_offset, int64_t top_line,
                     bool valid) {
  const int16_t first = view_.page_first_row;
  const int16_t last = view_.page_last_row;
  const int16_t right = static_cast<int16_t>(columns_ - 1);
  const int16_t k = static_cast<int16_t>(last - first);
  auto slot = [&](int i) -> const char* {
    return static_cast<size_t>(i) < lines.size() ? lines[static_cast<size_t>(i)] : nullptr;
  };
  scr_.set_text_attr(settings_.normal_attr());
  const int64_t d = prev_top_line_ - top_line;
  const bool same_marker = view_.marker_row == prev_marker_row_;
  if (valid && d == -1 && same_marker) {
    ++counts_.scroll;
    scr_.bios_scroll_up(first, view_.text_first_col, last, right, 1);
    scr_.scr_goto(last, 0);
    if (slot(k) != nullptr) draw_line(slot(k), top_line + k, k, column_offset, top_line);
  } else if (valid && d == 1 && same_marker) {
    ++counts_.scroll;
    scr_.bios_scroll_down(first, view_.text_first_col, last, right, 1);
    scr_.scr_goto(first, 0);
    draw_line(slot(0), top_line, 0, column_offset, top_line);
  } else {
    ++counts_.full;
    scr_.bios_scroll_up(first, view_.text_first_col, last, right, 0);
    scr_.scr_goto(first, 0);
    for (int i = 0; i <= k; ++i) draw_line(slot(i), top_line + i, i, column_offset, top_line);
  }
}

void Page::draw_page(std::span<char* const> lines, int32_t column_offset, int64_t top_line) {
  columns_ = scr_.bios_screen_columns();
  scr_.set_right_edge(static_cast<int16_t>(columns_ - 1));
  draw_current_number(top_line);
  const int style = settings_.marker_style();
  const int16_t first = view_.page_first_row;
  // What the screen shows can be built on only if nothing drew over it and
  // the page still has the same place.
  const Look now = look(column_offset);
  const bool valid = valid_ && view_.geometry() == prev_geometry_ && now == prev_look_;

  if (valid && top_line == prev_top_line_ && style == prev_marker_style_ &&
      view_.marker_row != prev_marker_row_) {
    move_marker(lines, column_offset, top_line);
  } else {
    // The bar last drawn goes first, even when the style has just changed:
    // a scroll would otherwise carry its colour along with the text.
    if (valid && prev_marker_style_ == kMarkerBar && row_on_page(first + prev_marker_row_)) {
      erase_marker(prev_marker_style_, lines, column_offset, top_line);
    }
    draw_rows(lines, column_offset, top_line, valid);
    if (style == kMarkerBar) {
      scr_.scr_goto(static_cast<int16_t>(first + view_.marker_row), 0);
      draw_marker(top_line, view_.marker_row);
    }
  }
  prev_top_line_ = top_line;
  prev_marker_style_ = static_cast<int16_t>(style);
  prev_marker_row_ = view_.marker_row;
  prev_geometry_ = view_.geometry();
  prev_look_ = now;
  valid_ = true;
}

}  // namespace kivo
