/*
 * Draws a text page of character and attribute bytes on a terminal through ncurses, sending only
 * the cells that differ from a saved copy of the last page. show() draws nothing until enter() has
 * succeeded; it then passes changed cells through the style and colour-pair lookups, places the
 * cursor and refreshes. leave() gives the terminal back but keeps the curses screen, so a later
 * enter() can repaint it, while close() frees it. The cursor shape goes straight to the
 * descriptor, outside ncurses' output.
 */
#include "host/presenter.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "host/cp437.h"

namespace kivo {
namespace {

// curses colour numbers of the PC's colours 0..7 (black, blue, green, cyan,
// red, magenta, brown, light grey).
constexpr int kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kIntensityBit = 0x08;

}  // namespace

// Attribute 1Eh has foreground 6 and background 1. With 16 colours that gives curses yellow plus 8
// (11) on blue (4); with 8 colours, yellow (3) in bold on blue.
CellStyle cell_style(uint8_t attr, bool monochrome, int colours) {
  CellStyle s;
  s.blink = (attr & kBlinkBit) != 0;
  const int fg = attr & 0x07;
  const int bg = (attr >> 4) & 0x07;
  if (monochrome || colours < 8) {
    // The monochrome adapter knows normal, bright, underlined, reverse and
    // hidden text.
    if (fg == 0 && bg == 7) {
      s.reverse = true;
    } else if (fg == 0 && bg == 0) {
      // Hidden also cancels blink and bold, so 88h gives a plain blank.
      s.hidden = true;
      s.blink = false;
    } else if (fg == 1 && bg == 0) {
      s.underline = true;
    }
    s.bold = !s.hidden && (attr & kIntensityBit) != 0;
    return s;
  }
  s.fg = kCursesColour[fg];
  if ((attr & kIntensityBit) != 0) {
    if (colours >= 16) {
      s.fg += 8;
    } else {
      s.bold = true;
    }
  }
  s.bg = kCursesColour[bg];
  return s;
}

int cursor_style(uint8_t start_line, uint8_t end_line) {
  if ((start_line & kCursorOffBit) != 0) return 0;
  const int start = start_line & 0x1F;
  const int end = end_line & 0x1F;
  return end >= start && end - start <= 1 ? 3 : 1;
}

Presenter::~Presenter() {
  close();
}

bool Presenter::enter(int tty_fd, bool utf8) {
  if (entered_) return true;
  if (screen_ == nullptr) {
    fd_ = tty_fd;
    utf8_ = utf8;
    // The streams get duplicates, so that closing them in close() leaves the caller's descriptor
    // open.
    out_ = fdopen(dup(tty_fd), "w");
    in_ = fdopen(dup(tty_fd), "r");
    if (out_ == nullptr || in_ == nullptr) return false;
    screen_ = newterm(nullptr, out_, in_);
    if (screen_ == nullptr) return false;
    set_term(screen_);
    // The machine reads and decodes the keyboard itself; ncurses only
    // draws.
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    idlok(stdscr, TRUE);
    idcok(stdscr, TRUE);
    // Otherwise a write to the bottom-right cell could scroll the whole window.
    scrollok(stdscr, FALSE);
    if (has_colors()) {
      start_color();
      // Every PC attribute gets a pair of its own, so pair 0 is only the
      // state ncurses returns to after each update; the terminal's own
      // colours make that return cheapest.
      use_default_colors();
      // COLORS is set by start_color(); without colour support colours_ stays 0, which selects the
      // monochrome rules.
      colours_ = COLORS;
    }
    const char* ss = tigetstr(const_cast<char*>("Ss"));
    if (ss != nullptr && ss != reinterpret_cast<char*>(-1)) set_style_ = ss;
    valid_ = false;
  } else {
    // Back from the terminal's own screen: repaint it all from what
    // ncurses holds.
    clearok(curscr, TRUE);
  }
  entered_ = true;
  // Forgets the last style, so the next visible cursor sends its shape again.
  cursor_style_ = -1;
  return true;
}

void Presenter::leave() {
  if (!entered_) return;
  set_cursor_style(0);
  endwin();
  entered_ = false;
}

void Presenter::close() {
  if (screen_ == nullptr) return;
  leave();
  delscreen(screen_);
  screen_ = nullptr;
  // The streams must outlive the curses screen that uses them.
  std::fclose(out_);
  std::fclose(in_);
  out_ = in_ = nullptr;
}

void Presenter::resize(int rows, int cols) {
  if (screen_ == nullptr) return;
  resizeterm(rows, cols);
  clearok(curscr, TRUE);
  valid_ = false;
}

void Presenter::beep() {
  if (entered_) {
    ::beep();
  } else if (fd_ >= 0) {
    (void)!::write(fd_, "\a", 1);
  }
}

// Pairs are made on first use and remembered: foreground 11 on background 4 is slot 180. When the
// pairs run out, a new combination gets pair 0.
int Presenter::pair_for(int fg, int bg) {
  short& pair = pairs_[static_cast<size_t>(fg * 16 + bg)];
  if (pair == 0 && next_pair_ < COLOR_PAIRS) {
    init_pair(static_cast<short>(next_pair_), static_cast<short>(fg), static_cast<short>(bg));
    pair = static_cast<short>(next_pair_++);
  }
  return pair;
}

void Presenter::put_cell(int row, int col, uint8_t ch, uint8_t attr, bool monochrome) {
  const CellStyle s = cell_style(attr, monochrome, colours_);
  attr_t a = A_NORMAL;
  if (s.bold) a |= A_BOLD;
  if (s.underline) a |= A_UNDERLINE;
  if (s.reverse) a |= A_REVERSE;
  if (s.blink) a |= A_BLINK;
  if (s.hidden) ch = ' ';
  const bool colour = !monochrome && colours_ >= 8;
  const int pair = colour ? pair_for(s.fg, s.bg) : 0;
  if (utf8_) {
    const wchar_t text[2] = {static_cast<wchar_t>(cp437_glyph(ch)), 0};
    cchar_t cell;
    setcchar(&cell, text, a, static_cast<short>(pair), nullptr);
    mvwadd_wch(stdscr, row, col, &cell);
  } else {
    const chtype c = static_cast<unsigned char>(cp437_ascii(ch));
    mvwaddch(stdscr, row, col, c | a | static_cast<chtype>(COLOR_PAIR(pair)));
  }
}

void Presenter::set_cursor_style(int style) {
  if (set_style_.empty() || style == cursor_style_) return;
  const char* s = tiparm(set_style_.c_str(), style);
  // This bypasses ncurses' buffer, so show() calls it only after doupdate().
  if (s != nullptr) (void)!::write(fd_, s, std::strlen(s));
  cursor_style_ = style;
}

void Presenter::show(const uint8_t* page, bool monochrome, const CursorInfo& cursor) {
  if (!entered_) return;
  // A smaller terminal shows just the top-left part; resize() clears valid_, so cells that come
  // into view later are drawn.
  const int rows = std::min(LINES, kScreenRows);
  const int cols = std::min(COLS, kScreenCols);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const size_t off = cell_offset(r, c);
      if (valid_ && shown_[off] == page[off] && shown_[off + 1] == page[off + 1]) continue;
      put_cell(r, c, page[off], page[off + 1], monochrome);
    }
  }
  std::memcpy(shown_.data(), page, kPageBytes);
  valid_ = true;

  const int style = cursor_style(cursor.start_line, cursor.end_line);
  // A cursor parked below the last row, such as row 25 of 25, counts as hidden.
  const bool visible = style != 0 && cursor.row < rows && cursor.col < cols;
  leaveok(stdscr, visible ? FALSE : TRUE);
  if (visible) wmove(stdscr, cursor.row, cursor.col);
  curs_set(visible ? 1 : 0);
  wnoutrefresh(stdscr);
  doupdate();
  if (visible) set_cursor_style(style);
}

}  // namespace kivo
