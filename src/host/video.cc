#include "host/video.h"

#include <algorithm>
#include <cstring>

namespace kivo {

void blank_page(uint8_t* page, size_t bytes) {
  for (size_t i = 0; i + 1 < bytes; i += kBytesPerCell) {
    page[i] = kBlankChar;
    page[i + 1] = kNormalAttr;
  }
}

TextGeometry fit_geometry(int cols, int rows) {
  TextGeometry g;
  g.cols = std::clamp(cols, kMinScreenCols, kMaxScreenCols);
  const int most_rows =
      static_cast<int>(kSegmentBytes / (static_cast<size_t>(g.cols) * kBytesPerCell));
  g.rows = std::clamp(rows, kMinScreenRows, std::min(kMaxScreenRows, most_rows));
  return g;
}

void relay_page(const uint8_t* from, TextGeometry from_geometry, uint8_t* to,
                TextGeometry to_geometry) {
  blank_page(to, to_geometry.page_bytes());
  const int rows = std::min(from_geometry.rows, to_geometry.rows);
  const size_t row_bytes =
      static_cast<size_t>(std::min(from_geometry.cols, to_geometry.cols)) * kBytesPerCell;
  for (int r = 0; r < rows; ++r) {
    std::memcpy(to + to_geometry.offset(r, 0), from + from_geometry.offset(r, 0), row_bytes);
  }
}

}  // namespace kivo
