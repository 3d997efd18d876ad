#include "view/status_line.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "dos/long_names.h"
#include "host/unicode.h"

namespace kivo {

int16_t StatusLine::status_row() const {
  return settings_.status_position() == 1 ? 0 : static_cast<int16_t>(scr_.bios_screen_rows() - 1);
}

void StatusLine::keep_name(const char* name) {
  // The real name; one too long for the status line shows its last 13
  // characters.
  const std::string shown = long_base_name(scr_.pc(), name);
  const char* base = shown.c_str();
  const size_t len = std::strlen(base);
  const size_t keep = kStatusNameBytes - 1;
  std::memcpy(status_name, len > keep ? base + len - keep : base, (len > keep ? keep : len) + 1);
  status_name[keep] = '\0';
  // On a display that shows UTF-8 the name shows as its characters, its
  // last 13 columns.
  shown_name_.clear();
  if (names_in_utf8(scr_.pc())) {
    shown_name_ = last_columns(long_base_name(scr_.pc(), name, true), kStatusNameBytes - 1);
  }
}

void StatusLine::apply_marker_style() {
  const int style = settings_.marker_style();
  if (style != view_.applied_marker_style) {
    if (style == kMarkerArrow) view_.marker_row = view_.saved_marker_row;
    if (style == kMarkerNone) view_.saved_marker_row = view_.marker_row;
    view_.applied_marker_style = static_cast<int16_t>(style);
  }
  if (style == kMarkerNone) view_.marker_row = 0;
  // The marker never stands outside the page.
  const int16_t last_row = static_cast<int16_t>(view_.page_last_row - view_.page_first_row);
  if (view_.marker_row > last_row) view_.marker_row = last_row;
  if (view_.marker_row < 0) view_.marker_row = 0;
}

void StatusLine::format_text(int64_t count) {
  const bool loading = count < 0;
  // Numbers from 1; the end-of-file line is numbered too, one past the
  // count.
  const auto from_one = [](int64_t n) { return n < INT64_MAX ? n + 1 : n; };
  StatusNumbers numbers{from_one(view_.mark_start), from_one(view_.mark_stop), count};
  if (notice != nullptr) numbers.notice = notice;
  int64_t largest = std::max({numbers.start, numbers.stop, from_one(view_.current_line())});
  if (!loading) largest = std::max(largest, from_one(count));
  const int16_t columns = scr_.bios_screen_columns();
  // A name shown in UTF-8 is painted over its field afterwards.
  const size_t name_length =
      shown_name_.empty() ? std::strlen(status_name) : utf8_columns(shown_name_);
  const int16_t digits = number_columns(largest);
  Made now{columns,
           digits,
           name_length,
           loading,
           view_.utf8_page,
           numbers.start,
           numbers.stop,
           numbers.lines,
           std::string(numbers.notice),
           shown_name_.empty() ? std::string(status_name) : shown_name_};
  if (now == made_) return;
  made_ = std::move(now);
  view_.status_layout = status_line_layout(columns, digits, name_length, loading, numbers);
  const std::string text =
      format_status_text(view_.status_layout, numbers, shown_name_.empty() ? status_name : "",
                         !loading && view_.utf8_page ? "U8" : "");
  // Cut at the screen's edge: only numbers far beyond any line table's
  // make even the shortest row too wide.
  const size_t room = static_cast<size_t>(
      std::max(0, std::min<int>(columns, kMaxScreenCols) - view_.status_layout.text_column()));
  const size_t kept = std::min({text.size(), room, sizeof status_text - 1});
  std::memcpy(status_text, text.data(), kept);
  status_text[kept] = '\0';
}

void StatusLine::draw_status(const char* name, int64_t count) {
  if (name != nullptr) keep_name(name);
  view_.set_geometry(page_geometry(scr_.bios_screen_rows(), settings_.status_position(),
                                   settings_.marker_style(), view_.geometry()));
  apply_marker_style();
  format_text(count);
  const uint8_t position = settings_.status_position();
  if (position != 1 && position != 2) return;
  scr_.set_text_attr(settings_.status_attr());
  scr_.scr_goto(status_row(), view_.status_layout.text_column());
  scr_.scr_puts(status_text);
  if (!shown_name_.empty()) {
    // Right-aligned in the name's field, shortened from the left as the
    // field asks.
    const size_t field = static_cast<size_t>(std::max<int>(view_.status_layout.name_columns, 0));
    std::string name = shown_name_;
    if (utf8_columns(name) > field) {
      name = field > 3 ? "..." + last_columns(name, field - 3) : last_columns(name, field);
    }
    const int end = std::min<int>(view_.status_layout.name_end(), scr_.bios_screen_columns());
    scr_.scr_goto(status_row(), static_cast<int16_t>(end - static_cast<int>(utf8_columns(name))));
    scr_.scr_puts_utf8(name);
  }
}

}  // namespace kivo
