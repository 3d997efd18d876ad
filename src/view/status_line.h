// The status line: the current line's number (written by the page), the
// block marks, the line count and the file's name, or a loading notice, on
// the top row, the bottom row or nowhere. Because it is drawn right before
// every page, it also sets the page geometry from the status position and
// the marker style, and puts the marker row aside and back when the marker
// style changes.
//
// Called by the command loop before every page and by loading once the
// first page is in memory.
#ifndef KIVO_VIEW_STATUS_LINE_H_
#define KIVO_VIEW_STATUS_LINE_H_

#include <cstdint>
#include <string>

#include "config/settings.h"
#include "dos/dos.h"
#include "screen/screen.h"
#include "view/view_state.h"

namespace kivo {

inline constexpr int kStatusNameBytes = 14;  // 13 characters and NUL
inline constexpr int kStatusTextBytes = kMaxScreenCols + 1;

namespace texts {
// In place of the block marks when a followed file was rotated or cut
// (at most 25 characters).
inline constexpr char kFollowReplaced[] = "File replaced: read anew";
inline constexpr char kFollowCut[] = "File cut: read from start";
}  // namespace texts

class StatusLine {
 public:
  StatusLine(Screen& scr, const Settings& settings, ViewState& view)
      : scr_(scr), settings_(settings), view_(view) {}

  // name: the file's name (a path) or null to keep the last; count: the
  // line count, negative while loading. Sets the geometry and the marker
  // bookkeeping even when no status line is shown, and keeps the marker row
  // inside the page.
  void draw_status(const char* name, int64_t count);
  // The screen row of a status line at the top (position 1) or the bottom.
  int16_t status_row() const;

  // Shown in place of the block marks while it is set (the viewer clears
  // it at the next key).
  const char* notice = nullptr;
  char status_name[kStatusNameBytes] = {};
  char status_text[kStatusTextBytes] = {};

 private:
  // Keeps the part of the name after its last separator in status_name.
  void keep_name(const char* name);
  // Puts the marker row aside when the marker goes, brings it back with the
  // arrow, and keeps it inside the page.
  void apply_marker_style();
  // The loading text when count is negative, else the marks, the count and
  // the name.
  void format_text(int64_t count);

  Screen& scr_;
  const Settings& settings_;
  ViewState& view_;
  std::string shown_name_;  // the name in UTF-8, where the display shows it
  // What the status text and layout were last made from: most keys change
  // only the current line's number, which the page writes, and then the
  // text stands as it is.
  struct Made {
    int16_t columns = -1, digits = -1;
    size_t name_length = 0;
    bool loading = false, utf8_page = false;
    int64_t start = 0, stop = 0, count = 0;
    std::string notice, name;
    friend bool operator==(const Made&, const Made&) = default;
  };
  Made made_;
};

}  // namespace kivo

#endif  // KIVO_VIEW_STATUS_LINE_H_
