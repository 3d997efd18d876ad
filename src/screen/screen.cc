/*
 * Draws text by storing characters, attributes and plane entries directly into video memory at a
 * running output position. Plain text goes byte by byte to put_cell; UTF-8 text is first split by
 * next_cluster, and put_cluster then chooses between a PC glyph, a plane character and blanks.
 * scr_init must come first, since it chooses the segment and allocates the buffers that scr_clear
 * and hprintf fill. Saved screens form a linked stack of heap blocks ending in bottom_, and
 * scr_term shows the top one again before it frees the buffers.
 */
#include "screen/screen.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "host/unicode.h"

namespace kivo {
namespace {

constexpr uint8_t kStartAttrMask = 0x77;  // blink and intensity cleared

// Keeps the low byte alone, so -1 becomes 255 and 256 becomes 0; a scroll by 256 lines therefore
// blanks the window.
uint8_t low(int16_t v) {
  return static_cast<uint8_t>(v & 0xFF);
}

size_t plane_cells(TextGeometry g) {
  return g.page_bytes() / kBytesPerCell;
}

}  // namespace

// One character of a UTF-8 row as it is shown: its bytes in the line, the
// cells it takes, and either the PC character that shows it or the text
// (the character and the marks drawn on it) for the character plane.
struct Utf8Cluster {
  // The defaults describe one raw byte in one cell, which is what an invalid byte or a control
  // character stays; at least one byte is consumed, so the callers' loops advance.
  size_t bytes = 1;
  int cells = 1;
  uint8_t pc = ' ';
  bool plane = false;
  bool valid = true;
  std::string text;
};

namespace {

// Needs at < line.size(). Takes the character there plus the zero-width marks after it, so that
// they share its cells. An invalid byte or a control character returns early with an empty text
// and its own byte in pc.
Utf8Cluster next_cluster(std::string_view line, size_t at) {
  Utf8Cluster c;
  const Utf8Char first = decode_utf8(line, at);
  c.pc = static_cast<uint8_t>(line[at]);
  c.valid = first.valid;
  if (!first.valid || first.cp < 0x20 || first.cp == 0x7F) return c;
  c.bytes = static_cast<size_t>(first.length);
  c.cells = char_cells(first.cp);
  if (c.cells == 0) {
    // A mark with no character before it is drawn on a blank.
    c.cells = 1;
    c.text = " ";
  }
  c.text.append(line.substr(at, c.bytes));
  while (at + c.bytes < line.size()) {
    const Utf8Char mark = decode_utf8(line, at + c.bytes);
    // The 80h test ends the cluster at an ASCII byte whatever width char_cells gives it, so a line
    // feed is left for the caller to see.
    if (!mark.valid || mark.cp < 0x80 || char_cells(mark.cp) != 0) break;
    c.text.append(line.substr(at + c.bytes, static_cast<size_t>(mark.length)));
    c.bytes += static_cast<size_t>(mark.length);
  }
  if (first.cp < 0x80 && c.bytes == 1) return c;  // ASCII
  const std::optional<uint8_t> code = cp437_from_unicode(first.cp);
  // Goes straight into the cell only when it is one cell wide, has no marks and its code is 80h or
  // above. Anything else is drawn from the plane, with its code or a question mark kept in the
  // cell.
  if (code && c.cells == 1 && c.bytes == static_cast<size_t>(first.length) && *code >= 0x80) {
    c.pc = *code;  // a glyph of the PC's own
  } else {
    c.pc = code && c.cells == 1 ? *code : '?';
    c.plane = true;
  }
  return c;
}

}  // namespace

Screen::~Screen() {
  // A run that ends without scr_term (a test, a fatal path) still gives its
  // blocks back.
  while (screen_stack_top_ != &bottom_) {
    // The link and the image pointer live in the node, so both are used before the node is freed.
    StackNode* node = screen_stack_top_;
    screen_stack_top_ = node->below;
    pc_.heap_free(node->image);
    pc_.heap_free(node);
  }
  free_buffers();
}

// The pointers are cleared because started() and hprintf test them for null.
void Screen::free_buffers() {
  pc_.heap_free(scrn_buf_);
  pc_.heap_free(hprintf_buffer_);
  scrn_buf_ = nullptr;
  hprintf_buffer_ = nullptr;
}

// --- Start and end -------------------------------------------------------------

ScreenStatus Screen::scr_init() {
  int16_t columns = 0;
  initial_mode_ = bios_get_mode(columns);
  video_segment_ = initial_mode_ == kMonoTextMode ? kMonoSegment : kColourSegment;
  out_offset_ = 0;
  scrn_buf_ = static_cast<uint8_t*>(pc_.heap_alloc(kScreenImageBufferBytes));
  if (scrn_buf_ != nullptr) {
    hprintf_buffer_ = static_cast<char*>(pc_.heap_alloc(kScreenBufferBytes));
  }
  // One test covers both allocations, as the second is not tried when the first fails;
  // free_buffers then gives back whichever was had.
  if (hprintf_buffer_ == nullptr) {
    free_buffers();
    return ScreenStatus::kNoBuffers;
  }
  // Read before the cursor is parked below, so that scr_term can put it back.
  bios_get_cursor(dos_cursor_row_, dos_cursor_col_);
  // Takes the attribute byte of the top left cell; 1Fh, for example, becomes 17h.
  text_attr_ = pc_.video(video_segment_)[1] & kStartAttrMask;
  const ScreenStatus saved = scr_push();
  bios_set_cursor(park_row(), 0);
  return saved;
}

void Screen::scr_term() {
  // Setting the mode blanks the page and homes the cursor, so it has to precede the pop and the
  // cursor restore. The pop shows whatever image is on top: the DOS screen appears when every
  // later scr_push has been matched by a scr_pop.
  bios_set_mode(initial_mode_);
  scr_pop();
  bios_set_cursor(dos_cursor_row_, dos_cursor_col_);
  free_buffers();
}

// --- Text output ---------------------------------------------------------------

void Screen::scr_goto(int16_t row, int16_t col) {
  out_row_ = row;
  out_col_ = col;
  // Row 2, column 5 on 80 columns gives (2 * 80 + 5) * 2 = 330.
  out_offset_ = static_cast<uint16_t>((row * bios_screen_columns() + col) * kBytesPerCell);
}

void Screen::put_cell(VideoSegment& v, uint8_t ch, size_t page_end, PlaneChar plane) {
  if (out_offset_ < page_end) {
    v[out_offset_] = ch;
    v[static_cast<uint16_t>(out_offset_ + 1)] = text_attr_;
    v.plane0()[out_offset_ / kBytesPerCell] = plane;
  }
  // The position moves on even when the cell was dropped, so tab stops and right edge tests keep
  // counting.
  out_offset_ = static_cast<uint16_t>(out_offset_ + kBytesPerCell);
  ++out_col_;
}

void Screen::new_row() {
  out_col_ = 0;
  ++out_row_;
  scr_goto(out_row_, 0);
}

void Screen::scr_puts(const char* text) {
  VideoSegment& v = pc_.video(video_segment_);
  const size_t end = geometry().page_bytes();
  for (const char* p = text; *p != '\0'; ++p) {
    const uint8_t ch = static_cast<uint8_t>(*p);
    if (ch == '\n') {
      new_row();
    } else if (ch == '\r') {
      out_col_ = 0;
      scr_goto(out_row_, 0);
    } else {
      put_cell(v, ch, end);
    }
  }
}

void Screen::hprintf(const char* format, ...) {
  if (hprintf_buffer_ == nullptr) return;
  va_list args;
  va_start(args, format);
  // Longer output is cut and still ends in a null. No argument may point into hprintf_buffer_,
  // because source and target would overlap.
  std::vsnprintf(hprintf_buffer_, kScreenBufferBytes, format, args);
  va_end(args);
  scr_puts(hprintf_buffer_);
}

void Screen::scr_put_text(char* text) {
  VideoSegment& v = pc_.video(video_segment_);
  const size_t end = geometry().page_bytes();
  for (char* p = text; *p != '\0'; ++p) {
    uint8_t ch = static_cast<uint8_t>(*p);
    if (ch == '\n') {
      if (show_controls_) put_cell(v, ch, end);
      new_row();
      continue;
    }
    if (ch == '\t') {
      if (show_controls_) {
        put_cell(v, ch, end);
      } else {
        // Writes at least one blank: from column 5 three blanks reach column 8, and from column 8
        // eight reach column 16.
        do {
          put_cell(v, ' ', end);
        } while (out_col_ % 8 != 0);
      }
    } else {
      if (!show_controls_ && ch < 0x20) ch = ' ';
      if (!show_eight_bit_ && (ch & 0x80) != 0) ch &= 0x7F;
      *p = static_cast<char>(ch);
      put_cell(v, ch, end);
    }
    // The rest of the text is neither drawn nor filtered once the row is full.
    if (out_col_ > right_edge_) {
      new_row();
      return;
    }
  }
}

// Writes one character of a UTF-8 row at the output position, of which the
// first `cut` cells are left of the row's start; false once the row is full.
bool Screen::put_cluster(VideoSegment& v, const Utf8Cluster& c, int cut, size_t end) {
  if (c.pc == '\t' && !show_controls_) {
    do {
      put_cell(v, ' ', end);
    } while (out_col_ % 8 != 0);
  } else if (cut > 0 || (c.cells == 2 && out_col_ + 1 > right_edge_)) {
    // A wide character cut by either edge shows as blanks.
    for (int k = cut; k < c.cells && out_col_ <= right_edge_; ++k) put_cell(v, ' ', end);
  } else if (c.plane) {
    // When add returns kPcChar, the cell falls back to c.pc and the second cell of a wide
    // character becomes a plain blank rather than a right half.
    const PlaneChar id = pc_.plane_font().add(c.text, c.cells);
    put_cell(v, c.pc, end, id);
    if (c.cells == 2) put_cell(v, ' ', end, id == kPcChar ? kPcChar : kWideRightHalf);
  } else {
    uint8_t ch = c.pc;
    if (!show_controls_ && ch < 0x20) ch = ' ';
    // Bit 7 is cleared for raw bytes alone; a decoded character whose PC code is 80h or above
    // keeps its glyph.
    if (!c.valid && !show_eight_bit_) ch &= 0x7F;
    put_cell(v, ch, end);
  }
  return out_col_ <= right_edge_;
}

void Screen::scr_put_utf8_text(std::string_view line, int skip_columns) {
  VideoSegment& v = pc_.video(video_segment_);
  const size_t end = geometry().page_bytes();
  int col = 0;  // the line's columns passed
  for (size_t i = 0; i < line.size();) {
    if (line[i] == '\n') {
      if (show_controls_ && col >= skip_columns) put_cell(v, '\n', end);
      new_row();
      return;
    }
    const Utf8Cluster c = next_cluster(line, i);
    i += c.bytes;
    // cut counts the character's cells left of the first shown column. With 5 columns skipped, a
    // wide character at column 4 gives cut 1 and shows one blank, while a narrow one there is
    // passed over entirely.
    const int cut = col < skip_columns ? skip_columns - col : 0;
    col += c.cells;
    if (cut >= c.cells) continue;
    if (!put_cluster(v, c, cut, end)) {
      new_row();
      return;
    }
  }
}

void Screen::scr_puts_utf8(std::string_view text) {
  VideoSegment& v = pc_.video(video_segment_);
  const size_t end = geometry().page_bytes();
  // Every byte shows: control characters (a line feed too) as their glyphs.
  const int16_t edge = right_edge_;
  // put_cluster reads these switches from the object, so they are changed for this call and
  // restored below; the loop leaves by break rather than return for that reason.
  const bool controls = show_controls_, eight_bit = show_eight_bit_;
  right_edge_ = static_cast<int16_t>(bios_screen_columns() - 1);
  show_controls_ = show_eight_bit_ = true;
  for (size_t i = 0; i < text.size();) {
    const Utf8Cluster c = next_cluster(text, i);
    i += c.bytes;
    if (!put_cluster(v, c, 0, end)) break;
  }
  right_edge_ = edge;
  show_controls_ = controls;
  show_eight_bit_ = eight_bit;
}

void Screen::scr_paint_attr(uint8_t attr, int cells) {
  VideoSegment& v = pc_.video(video_segment_);
  for (int c = 0; c < cells; ++c) {
    // Attributes sit at odd offsets: from offset 330 this writes 331, 333 and so on. Plane entries
    // stay, so plane characters are recoloured too.
    v[static_cast<uint16_t>(out_offset_ + c * kBytesPerCell + 1)] = attr;
  }
}

void Screen::scr_clear() {
  // Works on the off-screen buffer, so nothing shows until scr_show. The buffer holds a whole
  // segment and thus fits any page size.
  const size_t bytes = geometry().page_bytes();
  for (size_t i = 0; i < bytes; i += kBytesPerCell) {
    scrn_buf_[i] = fill_char_;
    scrn_buf_[i + 1] = text_attr_;
  }
  scr_goto(0, 0);
}

void Screen::scr_show() {
  scr_put_image(scrn_buf_);
}

void Screen::scr_put_image(const uint8_t* image) {
  VideoSegment& v = pc_.video(video_segment_);
  std::memcpy(v.page0(), image, geometry().page_bytes());
  // The image carries cells without plane entries; old ones would otherwise remain over the new
  // cells.
  clear_plane(v.plane0(), plane_cells(geometry()));
}

// --- Screen Stack --------------------------------------------------------------

ScreenStatus Screen::scr_push() {
  void* node_block = pc_.heap_alloc(sizeof(StackNode));
  if (node_block == nullptr) return ScreenStatus::kScreenNotSaved;
  // Read once so that the allocation, the copies and the size recorded for scr_pop agree.
  const TextGeometry g = geometry();
  // The cells, then their character plane.
  const size_t plane_bytes = plane_cells(g) * sizeof(PlaneChar);
  auto* image = static_cast<uint8_t*>(pc_.heap_alloc(g.page_bytes() + plane_bytes));
  if (image == nullptr) {
    pc_.heap_free(node_block);
    return ScreenStatus::kScreenNotSaved;
  }
  const VideoSegment& v = pc_.video(video_segment_);
  std::memcpy(image, v.page0(), g.page_bytes());
  std::memcpy(image + g.page_bytes(), v.plane0(), plane_bytes);
  // Linked in after both allocations have succeeded, so a failed push leaves the stack as it was.
  screen_stack_top_ = new (node_block) StackNode{screen_stack_top_, image, g};
  return ScreenStatus::kOk;
}

void Screen::scr_pop() {
  StackNode* node = screen_stack_top_;
  // bottom_ is a member of the Screen, not a heap block, and must not be freed.
  if (node == &bottom_) return;
  VideoSegment& v = pc_.video(video_segment_);
  relay_page(node->image, node->geometry, v.page0(), geometry());
  // The plane was saved as raw bytes behind the cells, so it is copied into real PlaneChar objects
  // before relay_plane reads it.
  std::vector<PlaneChar> plane(plane_cells(node->geometry));
  std::memcpy(plane.data(), node->image + node->geometry.page_bytes(),
              plane.size() * sizeof(PlaneChar));
  relay_plane(plane.data(), node->geometry, v.plane0(), geometry());
  pc_.heap_free(node->image);
  screen_stack_top_ = node->below;
  pc_.heap_free(node);
}

int Screen::stack_depth() const {
  int n = 0;
  // bottom_ is not counted, so an empty stack gives 0.
  for (const StackNode* p = screen_stack_top_; p != &bottom_; p = p->below) ++n;
  return n;
}

// --- BIOS video ----------------------------------------------------------------

void Screen::bios_set_mode(int16_t mode) {
  pc_.int10_set_mode(low(mode));
}

void Screen::bios_cursor_shape(int16_t start_line, int16_t end_line) {
  pc_.int10_set_cursor_shape(low(start_line), low(end_line));
}

void Screen::bios_set_cursor(int16_t row, int16_t col) {
  pc_.int10_set_cursor(0, low(row), low(col));
}

void Screen::bios_get_cursor(int16_t& row, int16_t& col) {
  CursorInfo c = pc_.int10_get_cursor(0);
  row = c.row;
  col = c.col;
}

int16_t Screen::bios_get_mode(int16_t& columns) {
  VideoModeInfo m = pc_.int10_get_mode();
  columns = m.columns;
  return m.mode;
}

void Screen::bios_scroll_up(int16_t top, int16_t left, int16_t bottom, int16_t right,
                            int16_t lines) {
  // Coordinates beyond the screen's last row or column are clipped by the BIOS service, not here.
  pc_.int10_scroll_up(low(lines), text_attr_, low(top), low(left), low(bottom), low(right));
}

void Screen::bios_scroll_down(int16_t top, int16_t left, int16_t bottom, int16_t right,
                              int16_t lines) {
  pc_.int10_scroll_down(low(lines), text_attr_, low(top), low(left), low(bottom), low(right));
}

}  // namespace kivo
