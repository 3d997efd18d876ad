// The page's place on the screen for each status position, marker style and
// screen height, over a table.
#include "view/page_geometry.h"

#include <gtest/gtest.h>

#include "config/settings.h"

namespace kivo {
namespace {

TEST(PageGeometry, FollowsTheStatusLineTheArrowColumnAndTheScreenHeight) {
  const PageGeometry before{3, 9, 1};  // what the page had before the call
  struct Case {
    int16_t screen_rows;
    uint8_t status_position;
    int marker_style;
    PageGeometry page;
  } cases[] = {
      {25, 0, kMarkerArrow, {0, 24, 1}},  // no status line: every row
      {25, 1, kMarkerArrow, {1, 24, 1}},  // status line on top
      {25, 2, kMarkerArrow, {0, 23, 1}},  // status line at the bottom
      {25, 1, kMarkerNone, {1, 24, 0}},   // no arrow column: text from column 0
      {25, 1, kMarkerBar, {1, 24, 0}},    // the bar recolours the row, taking no column
      {25, 2, kMarkerNone, {0, 23, 0}},
      {20, 1, kMarkerArrow, {1, 19, 1}},  // a smaller screen
      {50, 2, kMarkerBar, {0, 48, 0}},    // a taller one
      {25, 3, kMarkerArrow, {3, 9, 1}},   // an unknown position keeps the rows
      {25, 255, kMarkerNone, {3, 9, 0}},  // and still follows the style
      {25, 1, 7, {1, 24, 0}},             // an unknown style has no arrow column
  };
  for (const Case& c : cases) {
    const PageGeometry g = page_geometry(c.screen_rows, c.status_position, c.marker_style, before);
    EXPECT_EQ(g, c.page) << c.screen_rows << " rows, position " << int{c.status_position}
                         << ", style " << c.marker_style << ": " << g.page_first_row << ".."
                         << g.page_last_row << " from column " << g.text_first_col;
  }
}

}  // namespace
}  // namespace kivo
