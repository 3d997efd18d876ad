/*
 * Turns the screen height and two settings into zero-based, inclusive page rows and a text column.
 */
#include "view/page_geometry.h"

#include "config/settings.h"

namespace kivo {

PageGeometry page_geometry(int16_t screen_rows, uint8_t status_position, int marker_style,
                           PageGeometry previous) {
  PageGeometry g = previous;
  const int16_t last_screen_row = static_cast<int16_t>(screen_rows - 1);
  switch (status_position) {
    case 0:
      g.page_first_row = 0, g.page_last_row = last_screen_row;
      break;
    case 1:
      g.page_first_row = 1, g.page_last_row = last_screen_row;
      break;
    case 2:
      // On 25 rows the page is 0 to 23, which leaves row 24 free.
      g.page_first_row = 0, g.page_last_row = static_cast<int16_t>(last_screen_row - 1);
      break;
    default:
      break;
  }
  // Set for every position, even one that keeps the previous rows.
  g.text_first_col = marker_style == kMarkerArrow ? 1 : 0;
  return g;
}

}  // namespace kivo
