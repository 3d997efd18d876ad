// The screen library: every character the program shows goes through it.
// It writes text straight into text-mode video memory in one current
// attribute (`text_attr`) at one output position, owns the off-screen image
// `scrn_buf` and the formatting buffer `hprintf_buffer`, keeps the Screen
// Stack of saved screens (the screen DOS left is saved at start and shown
// again at the end and by the "view DOS screen" command), and wraps the
// video BIOS services that writing memory cannot do: mode, cursor, scrolls.
//
// One Screen per run, owned by the program's run state; the viewer, status
// line, dialogs, line editor, pick list and colour page all draw through it.
// Its drawing state (`text_attr`, the output position, the display flags,
// the buffers and the stack) is its own and changes only through its
// operations: callers set `text_attr` and the display flags freely, and
// nobody saves or restores them. Positions are not checked: a caller keeps
// its text inside the screen, and offsets wrap within the 64 KB video
// segment; what would land past the last cell of page 0 is dropped.
//
// The screen is as large as the BIOS data area says (80x25 on a standard
// PC, the terminal's size here); every offset is computed from the columns
// it reports at the moment, so text lands in the right cell even when the
// size changed under an open box.
#ifndef KIVO_SCREEN_SCREEN_H_
#define KIVO_SCREEN_SCREEN_H_

#include <cstdint>
#include <string_view>

#include "host/machine.h"

namespace kivo {

struct Utf8Cluster;

inline constexpr int kScreenBufferBytes = kPageBytes + 1;  // hprintf_buffer
// scrn_buf holds the largest page the segment can hold.
inline constexpr int kScreenImageBufferBytes = static_cast<int>(kSegmentBytes) + 1;

// What starting the library or saving the screen came to. The library
// reports nothing itself; its caller tells the user.
enum class ScreenStatus {
  kOk,
  kNoBuffers,       // no memory for the library's buffers
  kScreenNotSaved,  // no memory for a copy of the screen on the stack
};

class Screen {
 public:
  explicit Screen(Machine& pc) : pc_(pc) {}
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Starts the library: notes the video mode, segment, DOS cursor and start
  // attribute, allocates the two buffers, saves the screen on the stack and
  // parks the cursor. kNoBuffers when the buffers cannot be had: nothing is
  // started then. kScreenNotSaved when only the save found no memory: the
  // library runs, with the stack empty.
  [[nodiscard]] ScreenStatus scr_init();
  // Ends it: sets the initial mode again (which also resets the cursor
  // shape), shows the saved DOS screen, puts the cursor back and frees the
  // buffers.
  void scr_term();

  void scr_goto(int16_t row, int16_t col);
  // Writes the text at the output position in `text_attr`; a line feed goes
  // to column 0 of the next row, a carriage return to column 0 of this one.
  // Nothing is clipped: the 81st character of a row lands on the next one.
  void scr_puts(const char* text);
  // Formats into hprintf_buffer (at most 4,000 characters) and writes it.
  void hprintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Writes one viewer row: tabs to multiples of 8 columns, control
  // characters as blanks unless `show_controls`, bit 7 cleared unless
  // `show_eight_bit`, and the row ended after column `right_edge` or at a
  // line feed. Filtered characters are replaced in the caller's buffer.
  void scr_put_text(char* text);
  // Writes one viewer row of UTF-8 text as the characters it encodes, the
  // first `skip_columns` of its screen columns left out: a narrow character
  // in one cell, a wide one in two, a mark with the character before it
  // (through the character plane where the PC has no glyph for it), a wide
  // character cut by either edge as blanks. Tabs, control characters and
  // the row's end as scr_put_text; a byte that is not UTF-8 is the PC's
  // character, bit 7 cleared unless `show_eight_bit`. Every other write
  // clears the plane characters of the cells it writes.
  void scr_put_utf8_text(std::string_view line, int skip_columns);
  // Writes UTF-8 text (a name) as its characters from the output position,
  // up to the screen's last column; control characters, a line feed among
  // them, and bytes that are not UTF-8 show as the PC's glyphs.
  void scr_puts_utf8(std::string_view text);
  // Stores `attr` into the attribute bytes of `cells` cells from the output
  // position on, leaving their characters and the position as they are.
  void scr_paint_attr(uint8_t attr, int cells);
  // Fills the screen's cells of scrn_buf with fill_char in text_attr and
  // homes the position.
  void scr_clear();
  void scr_show();
  // Copies an image of the screen's present size into video memory.
  void scr_put_image(const uint8_t* image);

  // Saves video memory as the new top of the Screen Stack; kScreenNotSaved,
  // with nothing pushed, when there is no memory for it.
  [[nodiscard]] ScreenStatus scr_push();
  // Shows the top image again and discards it; nothing when the stack is
  // empty. An image saved at another screen size shows what fits of it from
  // the top left, blank where it has nothing.
  void scr_pop();
  // Images on the stack.
  int stack_depth() const;

  // Video BIOS wrappers; the low byte of each argument goes to its register.
  void bios_set_mode(int16_t mode);
  void bios_cursor_shape(int16_t start_line, int16_t end_line);
  void bios_set_cursor(int16_t row, int16_t col);
  void bios_get_cursor(int16_t& row, int16_t& col);
  int16_t bios_get_mode(int16_t& columns);
  // The screen's size from the BIOS data area: columns (0040:004A) and rows
  // (0040:0084, which holds the last row's number).
  int16_t bios_screen_columns() const {
    return static_cast<int16_t>(pc_.bios_data_word(kBdaColumns));
  }
  int16_t bios_screen_rows() const {
    return static_cast<int16_t>(pc_.bios_data_byte(kBdaLastRow) + 1);
  }
  // The row that parks the hardware cursor out of sight: the one after the
  // last (25 on the 80x25 screen).
  int16_t park_row() const { return bios_screen_rows(); }
  // Blanks the whole screen in text_attr through the BIOS.
  void blank_screen() {
    bios_scroll_up(0, 0, static_cast<int16_t>(bios_screen_rows() - 1),
                   static_cast<int16_t>(bios_screen_columns() - 1), 0);
  }
  // Scroll the window (inclusive) by `lines`, filling with blanks in
  // text_attr; 0 lines blanks it.
  void bios_scroll_up(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t lines);
  void bios_scroll_down(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t lines);

  Machine& pc() { return pc_; }

  // --- Drawing state -------------------------------------------------------
  // The attribute every write and every BIOS scroll's fill uses.
  uint8_t text_attr() const { return text_attr_; }
  void set_text_attr(uint8_t attr) { text_attr_ = attr; }
  // The output position: set by scr_goto, moved on by every cell written.
  int16_t out_row() const { return out_row_; }
  int16_t out_col() const { return out_col_; }
  uint16_t out_offset() const { return out_offset_; }
  // The display switches of scr_put_text: control characters as their
  // glyphs, and bytes with bit 7 set as they are.
  bool show_controls() const { return show_controls_; }
  void set_show_controls(bool on) { show_controls_ = on; }
  void toggle_show_controls() { show_controls_ = !show_controls_; }
  bool show_eight_bit() const { return show_eight_bit_; }
  void set_show_eight_bit(bool on) { show_eight_bit_ = on; }
  void toggle_show_eight_bit() { show_eight_bit_ = !show_eight_bit_; }
  // The last column scr_put_text writes before it ends a row.
  int16_t right_edge() const { return right_edge_; }
  void set_right_edge(int16_t col) { right_edge_ = col; }
  // Where video memory is (B000h for the monochrome mode 7, else B800h)
  // and the mode found at start, both noted by scr_init.
  uint16_t video_segment() const { return video_segment_; }
  int16_t initial_mode() const { return initial_mode_; }
  // From scr_init, which allocates the buffers, to scr_term, which frees
  // them.
  bool started() const { return scrn_buf_ != nullptr; }

 private:
  struct StackNode {
    StackNode* below;
    uint8_t* image;
    TextGeometry geometry;  // the size the image was saved at
  };

  TextGeometry geometry() const { return TextGeometry{bios_screen_columns(), bios_screen_rows()}; }
  void put_cell(VideoSegment& v, uint8_t ch, size_t page_end, PlaneChar plane = kPcChar);
  bool put_cluster(VideoSegment& v, const Utf8Cluster& c, int cut, size_t end);
  void new_row();
  void free_buffers();

  Machine& pc_;
  uint16_t video_segment_ = kColourSegment;
  int16_t initial_mode_ = kColourTextMode;
  int16_t dos_cursor_row_ = 0;
  int16_t dos_cursor_col_ = 0;
  uint8_t text_attr_ = kNormalAttr;
  uint8_t fill_char_ = ' ';
  int16_t out_row_ = 0;
  int16_t out_col_ = 0;
  uint16_t out_offset_ = 0;
  bool show_controls_ = false;
  bool show_eight_bit_ = true;
  int16_t right_edge_ = kScreenCols - 1;
  uint8_t* scrn_buf_ = nullptr;
  char* hprintf_buffer_ = nullptr;
  StackNode bottom_{&bottom_, nullptr, {}};
  StackNode* screen_stack_top_ = &bottom_;
};

}  // namespace kivo

#endif  // KIVO_SCREEN_SCREEN_H_
