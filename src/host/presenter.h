// Shows video memory page 0 and the BIOS cursor on a terminal through
// ncursesw, in the top-left 80x25 cells: each character code as its code
// page 437 glyph (or an ASCII stand-in when the locale cannot show Unicode),
// each attribute as the PC's colours or, on a monochrome display, the PC's
// monochrome rules. ncurses sends only what changed and may use the
// terminal's scroll regions and line and character insert and delete.
//
// Owned by the terminal machine, which decides when to present and when the
// terminal's own screen is to be shown instead.
#ifndef KIVO_HOST_PRESENTER_H_
#define KIVO_HOST_PRESENTER_H_

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/machine.h"

struct screen;  // ncurses' SCREEN

namespace kivo {

// How a PC attribute looks on a terminal with `colours` colours (0 for
// none): curses colour numbers for foreground and background and the
// attributes to add. Pure, for tests.
struct CellStyle {
  int fg = 7;
  int bg = 0;
  bool bold = false, underline = false, reverse = false, blink = false, hidden = false;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};
CellStyle cell_style(uint8_t attr, bool monochrome, int colours);

// The DECSCUSR cursor style for a BIOS cursor shape: 3 (blinking underline)
// for a shape of one or two scan lines, 1 (blinking block) otherwise; 0 when
// the shape turns the cursor off.
int cursor_style(uint8_t start_line, uint8_t end_line);

class Presenter {
 public:
  Presenter() = default;
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Starts ncurses on the terminal (this enters its alternate screen) or,
  // after leave(), enters it again. Returns false when ncurses cannot run
  // on the terminal.
  bool enter(int tty_fd, bool utf8);
  bool active() const { return entered_; }
  // Shows the terminal's own screen again (ncurses' endwin), keeping what
  // was shown for the next enter().
  void leave();
  // Brings the terminal up to date with the page and cursor.
  void show(const uint8_t* page, bool monochrome, const CursorInfo& cursor);
  // The terminal changed size (or was disturbed): redraw everything.
  void resize(int rows, int cols);
  void invalidate() { valid_ = false; }
  // Whether the terminal must be repainted whatever video memory holds.
  bool needs_redraw() const { return active() && !valid_; }
  void beep();
  // Ends ncurses for good. The caller restores the terminal's modes.
  void close();

 private:
  int pair_for(int fg, int bg);
  void put_cell(int row, int col, uint8_t ch, uint8_t attr, bool monochrome);
  void set_cursor_style(int style);

  struct screen* screen_ = nullptr;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  int fd_ = -1;
  bool entered_ = false;
  bool utf8_ = true;
  bool valid_ = false;  // shown_ matches the terminal
  int colours_ = 0;
  int cursor_style_ = -1;
  std::string set_style_;  // terminfo Ss, when the terminal has it
  std::array<uint8_t, kPageBytes> shown_{};
  std::array<short, 256> pairs_{};  // by fg * 16 + bg; 0 = not yet made
  int next_pair_ = 1;
};

}  // namespace kivo

#endif  // KIVO_HOST_PRESENTER_H_
