// Where the page stands on the screen: the rows it takes beside the status
// line and the first column of its text beside the arrow marker's column.
// A pure function of the screen's size and the settings that shape the
// page, so that its cases can be read off a table; the status line applies
// it before every page is drawn.
#ifndef KIVO_VIEW_PAGE_GEOMETRY_H_
#define KIVO_VIEW_PAGE_GEOMETRY_H_

#include <cstdint>

#include "host/video.h"

namespace kivo {

// The start values are the 80x25 screen's with the status line on top and
// the arrow marker.
struct PageGeometry {
  int16_t page_first_row = 1;
  int16_t page_last_row = kScreenRows - 1;
  int16_t text_first_col = 1;
  friend bool operator==(const PageGeometry&, const PageGeometry&) = default;
};

// The page on a screen of screen_rows rows: every row without a status line
// (status_position 0), all but the top one (1) or all but the bottom one
// (2); a position outside 0..2 keeps the rows of `previous`. The text
// starts in column 1 under the arrow marker style, which takes column 0,
// and in column 0 otherwise. Line numbers do not move the page: their
// prefix is part of each row's text.
PageGeometry page_geometry(int16_t screen_rows, uint8_t status_position, int marker_style,
                           PageGeometry previous);

}  // namespace kivo

#endif  // KIVO_VIEW_PAGE_GEOMETRY_H_
