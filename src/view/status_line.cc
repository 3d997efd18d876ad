#include "view/status_line.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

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

void StatusLine::format_text(int16_t count) {
  // On a screen wider than 80 columns the text widens before the name, so
  // that the name stays at the end of the row.
  const int widen = std::max(0, scr_.bios_screen_columns() - kScreenCols);
  if (count < 0) {
    std::snprintf(status_text, sizeof status_text,
                  "<      Loading file, please stand by . . .              %*s%13s   ", widen, "",
                  shown_name_.empty() ? status_name : "");
  } else {
    std::snprintf(status_text, sizeof status_text,
                  "< Current Line  Start: %5u  Stop: %5u  Lines %5u  %*s%13s %2s",
                  static_cast<unsigned>(static_cast<uint16_t>(view_.mark_start + 1)),
                  static_cast<unsigned>(static_cast<uint16_t>(view_.mark_stop + 1)),
                  static_cast<unsigned>(static_cast<uint16_t>(count)), widen, "",
                  shown_name_.empty() ? status_name : "", view_.utf8_page ? "U8" : "");
  }
}

void StatusLine::draw_status(const char* name, int16_t count) {
  if (name != nullptr) keep_name(name);
  view_.set_geometry(page_geometry(scr_.bios_screen_rows(), settings_.status_position(),
                                   settings_.marker_style(), view_.geometry()));
  apply_marker_style();
  format_text(count);
  const uint8_t position = settings_.status_position();
  if (position != 1 && position != 2) return;
  scr_.set_text_attr(settings_.status_attr());
  scr_.scr_goto(status_row(), 8);
  scr_.scr_puts(status_text);
  if (!shown_name_.empty()) {
    // Right-aligned in the name's 13 columns, before the last three.
    const auto end = static_cast<int16_t>(8 + std::strlen(status_text) - 3);
    scr_.scr_goto(status_row(), static_cast<int16_t>(end - utf8_columns(shown_name_)));
    scr_.scr_puts_utf8(shown_name_);
  }
}

}  // namespace kivo
