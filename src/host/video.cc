/*
 * Maps the memory of a text screen and sizes, blanks and copies its two layers: character and
 * attribute bytes, and a plane of 16-bit entries. relay_page() and relay_plane() cut and fill by
 * the same top-left rule, so the layers stay in step when both get the same geometries. PlaneFont
 * numbers texts in order of arrival, and text() and cells() turn those numbers back.
 */
#include "host/video.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace kivo {

VideoSegment::VideoSegment() {
  void* p =
      mmap(nullptr, sizeof(Memory), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap reports failure as MAP_FAILED, which is not null.
  if (p == MAP_FAILED) throw std::bad_alloc();
  memory_ = static_cast<Memory*>(p);
}

VideoSegment::~VideoSegment() {
  munmap(memory_, sizeof(Memory));
}

void blank_page(uint8_t* page, size_t bytes) {
  for (size_t i = 0; i + 1 < bytes; i += kBytesPerCell) {
    page[i] = kBlankChar;
    page[i + 1] = kNormalAttr;
  }
}

TextGeometry fit_geometry(int cols, int rows) {
  TextGeometry g;
  g.cols = std::clamp(cols, kMinScreenCols, kMaxScreenCols);
  // Columns are settled first because they limit the rows: 255 columns leave 65536 / 510 = 128
  // rows, while 80 would allow 409 and the 255 cap applies.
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
  // Row by row, since a row starts at a different offset when the widths differ.
  for (int r = 0; r < rows; ++r) {
    std::memcpy(to + to_geometry.offset(r, 0), from + from_geometry.offset(r, 0), row_bytes);
  }
}

void clear_plane(PlaneChar* plane, size_t cells) {
  std::fill(plane, plane + cells, kPcChar);
}

void relay_plane(const PlaneChar* from, TextGeometry from_geometry, PlaneChar* to,
                 TextGeometry to_geometry) {
  const auto cells = [](TextGeometry g) { return g.page_bytes() / kBytesPerCell; };
  clear_plane(to, cells(to_geometry));
  const int rows = std::min(from_geometry.rows, to_geometry.rows);
  const int cols = std::min(from_geometry.cols, to_geometry.cols);
  for (int r = 0; r < rows; ++r) {
    const PlaneChar* src = from + static_cast<size_t>(r) * static_cast<size_t>(from_geometry.cols);
    PlaneChar* dst = to + static_cast<size_t>(r) * static_cast<size_t>(to_geometry.cols);
    std::copy(src, src + cols, dst);
    // A wide character cut by the new right edge loses its right half: its
    // cell shows the PC character beneath.
    if (cols < from_geometry.cols && cols > 0 && src[cols] == kWideRightHalf)
      dst[cols - 1] = kPcChar;
  }
}

PlaneChar PlaneFont::add(std::string_view utf8, int cells) {
  const std::string key(utf8);
  // A known text keeps its first number, and the cells given then.
  if (auto it = ids_.find(key); it != ids_.end()) return it->second;
  // Leaves 65,279 entries, the last numbered 0xFFFE, so no text gets kWideRightHalf.
  if (entries_.size() >= kWideRightHalf - kFirstPlaneChar) return kPcChar;
  const auto id = static_cast<PlaneChar>(kFirstPlaneChar + entries_.size());
  entries_.push_back(Entry{key, cells});
  ids_.emplace(key, id);
  return id;
}

// The view points into entries_; use it before the next add(), which may move them.
std::string_view PlaneFont::text(PlaneChar c) const {
  if (c < kFirstPlaneChar || c == kWideRightHalf) return {};
  const size_t i = c - kFirstPlaneChar;
  return i < entries_.size() ? std::string_view(entries_[i].text) : std::string_view();
}

int PlaneFont::cells(PlaneChar c) const {
  if (c < kFirstPlaneChar || c == kWideRightHalf) return 0;
  const size_t i = c - kFirstPlaneChar;
  return i < entries_.size() ? entries_[i].cells : 0;
}

}  // namespace kivo
