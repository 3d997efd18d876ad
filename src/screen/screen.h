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
// The fields are the library's state as its callers use it: they set
// `text_attr` and the display flags freely, and nobody saves or restores
// them. Positions are not checked: a caller keeps its text inside the
// screen, and offsets wrap within the 64 KB video segment.
#ifndef KIVO_SCREEN_SCREEN_H_
#define KIVO_SCREEN_SCREEN_H_

#include <cstdint>

#include "host/machine.h"

namespace kivo {

inline constexpr int kScreenBufferBytes = kPageBytes + 1;  // scrn_buf, hprintf_buffer
inline constexpr int16_t kParkRow = 25;                    // the hidden cursor's row

class Screen {
 public:
  explicit Screen(Machine& pc) : pc_(pc) {}
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Starts the library: notes the video mode, segment, DOS cursor and start
  // attribute, allocates the two buffers (ending the program with status 3
  // when it cannot), saves the screen on the stack and parks the cursor.
  void scr_init();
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
  // Fills scrn_buf with fill_char in text_attr and homes the position.
  void scr_clear();
  void scr_show();
  void scr_put_image(const uint8_t* image);

  // Saves video memory as the new top of the Screen Stack. When memory for
  // it cannot be had, the message goes to standard error and nothing is
  // pushed.
  void scr_push();
  // Shows the top image again and discards it; nothing when the stack is
  // empty.
  void scr_pop();
  // Images on the stack.
  int stack_depth() const;

  // Video BIOS wrappers; the low byte of each argument goes to its register.
  void bios_set_mode(int16_t mode);
  void bios_cursor_shape(int16_t start_line, int16_t end_line);
  void bios_set_cursor(int16_t row, int16_t col);
  void bios_get_cursor(int16_t& row, int16_t& col);
  int16_t bios_get_mode(int16_t& columns);
  // Scroll the window (inclusive) by `lines`, filling with blanks in
  // text_attr; 0 lines blanks it.
  void bios_scroll_up(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t lines);
  void bios_scroll_down(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t lines);

  Machine& pc() { return pc_; }

  uint16_t video_segment = kColourSegment;
  int16_t initial_mode = kColourTextMode;
  int16_t dos_cursor_row = 0;
  int16_t dos_cursor_col = 0;
  uint8_t text_attr = kNormalAttr;
  uint8_t fill_char = ' ';
  int16_t out_row = 0;
  int16_t out_col = 0;
  uint16_t out_offset = 0;
  int16_t show_controls = 0;
  int16_t show_eight_bit = 1;
  int16_t right_edge = 79;
  uint8_t* scrn_buf = nullptr;
  char* hprintf_buffer = nullptr;

 private:
  struct StackNode {
    StackNode* below;
    uint8_t* image;
  };

  void put_cell(VideoSegment& v, uint8_t ch);
  void new_row();
  [[noreturn]] void no_memory(const char* what);
  void report(const char* message);
  void free_buffers();

  Machine& pc_;
  StackNode bottom_{&bottom_, nullptr};
  StackNode* screen_stack_top_ = &bottom_;
};

}  // namespace kivo

#endif  // KIVO_SCREEN_SCREEN_H_
