/*
 * Keeps the cells and plane characters of two text-mode segments in step and answers INT 10h calls
 * against page 0. A service first calls take_over on the console, then works on the state or
 * segment the current mode selects, sized by geometry_. Scrolls go through scroll_window, whose
 * result decides whether the console hears of a moved window. A size change relays both segments
 * and adjusts the cursor while geometry_ still holds the old size, then publishes the new one in
 * the BIOS data area.
 */
#include "host/video_bios.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kivo {
namespace {

// Columns left to right are both included. A copy is no longer than the part already filled, so
// source and target do not overlap, as memcpy requires. For 80 cells (160 bytes) the filled part
// grows 2, 4, 8 up to 128, and a seventh copy adds the last 32.
void blank_cells(uint8_t* row_start, int left, int right, uint8_t attr) {
  if (left > right) return;
  uint8_t* first = row_start + static_cast<size_t>(left) * kBytesPerCell;
  first[0] = kBlankChar;
  first[1] = attr;
  // Each copy doubles the blanked cells: a few copies a row, not a step a cell.
  const size_t total = static_cast<size_t>(right - left + 1) * kBytesPerCell;
  for (size_t done = kBytesPerCell; done < total;) {
    const size_t n = std::min(done, total - done);
    std::memcpy(first + done, first, n);
    done += n;
  }
}

// Moves the plane characters of a window's row with its cells; a wide
// character cut by the window's edge loses the half outside it.
void move_plane_row(PlaneChar* plane, TextGeometry g, int to, int from, int left, int right) {
  PlaneChar* dst = plane + static_cast<size_t>(to) * static_cast<size_t>(g.cols);
  const PlaneChar* src = plane + static_cast<size_t>(from) * static_cast<size_t>(g.cols);
  std::copy(src + left, src + right + 1, dst + left);
  // This character's left half lies outside the window and did not move with it.
  if (dst[left] == kWideRightHalf) dst[left] = kPcChar;
  // The cell past the window still holds a right half whose left half was just overwritten.
  // Clearing the cell beside it keeps a left half that moved in from pairing with it.
  if (right + 1 < g.cols && dst[right + 1] == kWideRightHalf) dst[right] = kPcChar;
}

// A wide character whose other half is gone is shown by the display as a
// blank (its left half) or as the PC character (its right half).
void clear_plane_row(PlaneChar* plane, TextGeometry g, int r, int left, int right) {
  PlaneChar* row = plane + static_cast<size_t>(r) * static_cast<size_t>(g.cols);
  std::fill(row + left, row + right + 1, kPcChar);
}

// Scrolls the window and returns what moved, or a window of 0 lines when
// the window was blanked or is empty.
WindowScroll scroll_window(VideoSegment& v, TextGeometry g, bool up, int lines, uint8_t attr,
                           int top, int left, int bottom, int right) {
  bottom = std::min(bottom, g.rows - 1);
  right = std::min(right, g.cols - 1);
  if (top > bottom || left > right) return {};
  const int height = bottom - top + 1;
  const size_t width_bytes = static_cast<size_t>(right - left + 1) * kBytesPerCell;
  auto row = [&](int r) { return v.page0() + g.offset(r, 0); };
  auto move = [&](int to, int from) {
    std::memcpy(row(to) + left * kBytesPerCell, row(from) + left * kBytesPerCell, width_bytes);
    move_plane_row(v.plane0(), g, to, from, left, right);
  };
  auto blank = [&](int r) {
    blank_cells(row(r), left, right, attr);
    clear_plane_row(v.plane0(), g, r, left, right);
  };
  if (lines == 0 || lines >= height) {
    for (int r = top; r <= bottom; ++r) blank(r);
    return {};
  }
  // The order reads each row before it is overwritten: top down when scrolling up, bottom up when
  // scrolling down. With rows 5 to 14 and 3 lines up, rows 8 to 14 land on 5 to 11 and rows 12 to
  // 14 are blanked.
  if (up) {
    for (int r = top; r + lines <= bottom; ++r) move(r, r + lines);
    for (int r = bottom - lines + 1; r <= bottom; ++r) blank(r);
  } else {
    for (int r = bottom; r - lines >= top; --r) move(r, r - lines);
    for (int r = top; r < top + lines; ++r) blank(r);
  }
  return WindowScroll{static_cast<uint8_t>(top),    static_cast<uint8_t>(left),
                      static_cast<uint8_t>(bottom), static_cast<uint8_t>(right),
                      static_cast<uint8_t>(lines),  up};
}

}  // namespace

VideoBios::VideoBios(Console& console) : console_(console) {
  blank_page(colour_.page0());
  blank_page(mono_.page0());
  write_geometry_to_bda();
}

void VideoBios::write_geometry_to_bda() {
  // Low byte first, as the PC reads words: 4,000 bytes is 0FA0h, stored as A0h, then 0Fh.
  const auto word = [this](uint16_t offset, size_t v) {
    bda_[offset] = static_cast<uint8_t>(v);
    bda_[offset + 1] = static_cast<uint8_t>(v >> 8);
  };
  word(kBdaColumns, static_cast<size_t>(geometry_.cols));
  // A page of the whole segment does not fit the word; it is reported as 0,
  // as 64 KB wraps to 0 in 16 bits.
  word(kBdaPageBytes, geometry_.page_bytes());
  bda_[kBdaLastRow] = static_cast<uint8_t>(geometry_.rows - 1);
}

bool VideoBios::set_text_geometry(int cols, int rows) {
  const TextGeometry next = fit_geometry(cols, rows);
  if (next == geometry_) return false;
  for (VideoSegment* segment : {&colour_, &mono_}) {
    // The relay writes to the memory it would read from, with another row length, so it works from
    // a copy.
    std::vector<uint8_t> old(segment->page0(), segment->page0() + geometry_.page_bytes());
    relay_page(old.data(), geometry_, segment->page0(), next);
    std::vector<PlaneChar> old_plane(segment->plane0(),
                                     segment->plane0() + geometry_.page_bytes() / kBytesPerCell);
    relay_plane(old_plane.data(), geometry_, segment->plane0(), next);
  }
  // A parked cursor moves to the new parking row; left on row 25 while the screen grew from 25 to
  // 50 rows, it would come into view.
  if (cursor_.row >= geometry_.rows) {
    cursor_.row = static_cast<uint8_t>(next.rows);
  } else if (cursor_.row >= next.rows || cursor_.col >= next.cols) {
    cursor_.row = static_cast<uint8_t>(next.rows);  // its cell is gone: out of sight
  }
  // Set after the relays and cursor tests, which need the old size, and before the data area is
  // written from it.
  geometry_ = next;
  write_geometry_to_bda();
  return true;
}

uint8_t* VideoBios::page_for_mode() {
  return mode_ == kMonoTextMode ? mono_.page0() : colour_.page0();
}

void VideoBios::int10_set_mode(uint8_t mode) {
  console_.take_over();
  // Comes first because the page and plane blanked below are the new mode's; the other segment
  // keeps its contents.
  mode_ = mode;
  blank_page(page_for_mode(), geometry_.page_bytes());
  clear_plane(segment_for_mode().plane0(), geometry_.page_bytes() / kBytesPerCell);
  cursor_.row = cursor_.col = 0;
  if (mode == kMonoTextMode) {
    cursor_.start_line = kMonoCursorStart;
    cursor_.end_line = kMonoCursorEnd;
  } else {
    cursor_.start_line = kColourCursorStart;
    cursor_.end_line = kColourCursorEnd;
  }
}

void VideoBios::int10_set_cursor_shape(uint8_t start_line, uint8_t end_line) {
  console_.take_over();
  cursor_.start_line = start_line;
  cursor_.end_line = end_line;
}

void VideoBios::int10_set_cursor(uint8_t page, uint8_t row, uint8_t col) {
  console_.take_over();
  if (page != 0) return;
  cursor_.row = row;
  cursor_.col = col;
}

CursorInfo VideoBios::int10_get_cursor(uint8_t page) {
  console_.take_over();
  // The shape is shared by all pages, while a page other than 0 reports the home position.
  if (page != 0) return CursorInfo{0, 0, cursor_.start_line, cursor_.end_line};
  return cursor_;
}

void VideoBios::int10_scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
                                uint8_t bottom, uint8_t right) {
  console_.take_over();
  const WindowScroll s =
      scroll_window(segment_for_mode(), geometry_, true, lines, attr, top, left, bottom, right);
  // A blanked or empty window comes back with 0 lines, so the console is not told of a scroll.
  if (s.lines != 0) console_.on_scroll(s);
}

void VideoBios::int10_scroll_down(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
                                  uint8_t bottom, uint8_t right) {
  console_.take_over();
  const WindowScroll s =
      scroll_window(segment_for_mode(), geometry_, false, lines, attr, top, left, bottom, right);
  if (s.lines != 0) console_.on_scroll(s);
}

void VideoBios::int10_write_char_attr(uint8_t ch, uint8_t page, uint8_t attr, uint16_t count) {
  console_.take_over();
  if (page != 0 || cursor_.row >= geometry_.rows || cursor_.col >= geometry_.cols) return;
  uint8_t* p = page_for_mode();
  const size_t end = geometry_.page_bytes();
  // The run crosses row ends but stops at the page's end: from row 24, column 78 of an 80x25 page
  // the offset is 3,996, so a count of 5 writes two cells.
  for (size_t off = geometry_.offset(cursor_.row, cursor_.col); count > 0 && off < end;
       off += kBytesPerCell, --count) {
    p[off] = ch;
    p[off + 1] = attr;
    segment_for_mode().plane0()[off / kBytesPerCell] = kPcChar;
  }
}

VideoModeInfo VideoBios::int10_get_mode() {
  console_.take_over();
  return VideoModeInfo{mode_, static_cast<uint8_t>(geometry_.cols), 0};
}

}  // namespace kivo
