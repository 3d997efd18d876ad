#include "view/status_line.h"

#include <cstdio>
#include <cstring>

namespace kivo {

void StatusLine::draw_status(const char* name, int16_t count) {
  if (name != nullptr) {
    // A name too long for the status line shows its last 13 characters.
    const char* base = base_name(name);
    const size_t len = std::strlen(base);
    const size_t keep = kStatusNameBytes - 1;
    std::memcpy(status_name, len > keep ? base + len - keep : base, (len > keep ? keep : len) + 1);
    status_name[keep] = '\0';
  }

  switch (settings_.status_position()) {
    case 0:
      view_.page_first_row = 0, view_.page_last_row = 24;
      break;
    case 1:
      view_.page_first_row = 1, view_.page_last_row = 24;
      break;
    case 2:
      view_.page_first_row = 0, view_.page_last_row = 23;
      break;
    default:
      break;
  }

  const int style = settings_.marker_style();
  if (style != view_.applied_marker_style) {
    if (style == kMarkerArrow) view_.marker_row = view_.saved_marker_row;
    if (style == kMarkerNone) view_.saved_marker_row = view_.marker_row;
    view_.applied_marker_style = static_cast<int16_t>(style);
  }
  if (style == kMarkerArrow) {
    view_.text_first_col = 1;
  } else {
    view_.text_first_col = 0;
    if (style == kMarkerNone) view_.marker_row = 0;
  }
  // The marker never stands outside the page.
  const int16_t last_row = static_cast<int16_t>(view_.page_last_row - view_.page_first_row);
  if (view_.marker_row > last_row) view_.marker_row = last_row;
  if (view_.marker_row < 0) view_.marker_row = 0;

  if (count < 0) {
    std::snprintf(status_text, sizeof status_text,
                  "<      Loading file, please stand by . . .              %13s   ", status_name);
  } else {
    std::snprintf(status_text, sizeof status_text,
                  "< Current Line  Start: %5u  Stop: %5u  Lines %5u  %13s   ",
                  static_cast<unsigned>(static_cast<uint16_t>(view_.mark_start + 1)),
                  static_cast<unsigned>(static_cast<uint16_t>(view_.mark_stop + 1)),
                  static_cast<unsigned>(static_cast<uint16_t>(count)), status_name);
  }

  const uint8_t position = settings_.status_position();
  if (position != 1 && position != 2) return;
  scr_.text_attr = settings_.status_attr();
  scr_.scr_goto(position == 1 ? 0 : 24, 8);
  scr_.scr_puts(status_text);
}

}  // namespace kivo
