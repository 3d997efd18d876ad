// The screen writer: how attributes and cursor shapes look on a terminal,
// and the bytes of every kind of update fed to a terminal emulator
// (libvterm), whose screen must then show the page, for each terminal type
// the program is tried on.
#include "term/screen_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "host/testing/headless.h"
#include "host/unicode.h"
#include "screen/screen.h"
#include "term/terminfo.h"

namespace kivo {
namespace {

CellStyle style(int fg, int bg, bool bold = false) {
  CellStyle s;
  s.fg = fg;
  s.bg = bg;
  s.bold = bold;
  return s;
}

CellStyle mono(bool bold, bool underline, bool reverse, bool hidden) {
  CellStyle s;
  s.bold = bold;
  s.underline = underline;
  s.reverse = reverse;
  s.hidden = hidden;
  return s;
}

TEST(CellStyle, ColoursFollowThePcOrder) {
  struct Case {
    uint8_t attr;
    int colours;
    CellStyle want;
  };
  // Terminal colours: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
  for (const Case& c : {
           Case{0x07, 256, style(7, 0)},
           Case{0x1E, 256, style(11, 4)},     // yellow on blue
           Case{0x1E, 8, style(3, 4, true)},  // bright by bold on 8 colours
           Case{0x43, 16, style(6, 1)},       // cyan on red
           Case{0x6C, 16, style(9, 3)},       // light red on brown
           Case{0x70, 256, style(0, 7)},
       }) {
    EXPECT_EQ(cell_style(c.attr, false, c.colours), c.want) << std::hex << int(c.attr);
  }
  CellStyle blink = style(7, 4);  // light grey on blue, blinking
  blink.blink = true;
  EXPECT_EQ(cell_style(0x97, false, 256), blink);
}

TEST(CellStyle, MonochromeRules) {
  struct Case {
    uint8_t attr;
    CellStyle want;
  };
  for (const Case& c : {
           Case{0x07, mono(false, false, false, false)},
           Case{0x0F, mono(true, false, false, false)}, Case{0x70, mono(false, false, true, false)},
           Case{0x01, mono(false, true, false, false)}, Case{0x09, mono(true, true, false, false)},
           Case{0x00, mono(false, false, false, true)},
           Case{0x17, mono(false, false, false, false)},  // a colour pair shows as normal
       }) {
    EXPECT_EQ(cell_style(c.attr, true, 256), c.want) << std::hex << int(c.attr);
    EXPECT_EQ(cell_style(c.attr, false, 0), c.want) << std::hex << int(c.attr);
  }
}

TEST(CursorStyle, UnderlineForOneOrTwoScanLinesBlockOtherwiseNoneWhenOff) {
  struct Case {
    uint8_t start, end;
    int want;
  };
  for (const Case& c : {Case{6, 7, 3}, Case{11, 12, 3}, Case{7, 7, 3}, Case{4, 7, 1},
                        Case{7, 12, 1}, Case{0, 7, 1}, Case{7, 4, 1}, Case{0x26, 7, 0}}) {
    EXPECT_EQ(cursor_style(c.start, c.end), c.want) << int(c.start) << "," << int(c.end);
  }
}

// --- A terminal emulator to read the bytes back --------------------------------

class Emulator {
 public:
  Emulator(int rows, int cols, bool crlf) : crlf_(crlf) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    static const VTermScreenCallbacks kCallbacks = [] {
      VTermScreenCallbacks cb{};
      cb.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
        auto* e = static_cast<Emulator*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) e->cursor_visible_ = val->boolean;
        if (prop == VTERM_PROP_CURSORSHAPE) e->cursor_shape_ = val->number;
        if (prop == VTERM_PROP_ALTSCREEN) e->alternate_ = val->boolean;
        return 1;
      };
      return cb;
    }();
    vterm_screen_set_callbacks(screen_, &kCallbacks, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(const std::string& bytes) {
    std::string wire;
    for (char ch : bytes) {
      if (ch == '\n' && crlf_) wire += '\r';  // the tty driver's carriage return
      wire += ch;
    }
    vterm_input_write(vt_, wire.data(), wire.size());
    vterm_screen_flush_damage(screen_);
  }
  void resize(int rows, int cols) { vterm_set_size(vt_, rows, cols); }

  struct Look {
    char32_t glyph = U' ';
    int fg = -1, bg = -1;  // -1 the terminal's own colour
    bool bold = false, underline = false, blink = false, reverse = false;
  };
  Look cell(int row, int col) const {
    VTermScreenCell c;
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
    Look l;
    l.glyph = c.chars[0] == 0 ? U' ' : c.chars[0];
    l.fg = colour(c.fg, true);
    l.bg = colour(c.bg, false);
    l.bold = c.attrs.bold;
    l.underline = c.attrs.underline != 0;
    l.blink = c.attrs.blink;
    l.reverse = c.attrs.reverse;
    return l;
  }
  int cursor_row() const { return pos().row; }
  int cursor_col() const { return pos().col; }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }
  bool alternate() const { return alternate_; }

 private:
  static int colour(const VTermColor& c, bool fg) {
    if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return -2;
  }
  VTermPos pos() const {
    VTermPos p;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p;
  }

  bool crlf_;
  VTerm* vt_;
  VTermScreen* screen_;
  bool cursor_visible_ = true;
  int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool alternate_ = false;
};

// How the emulator must show a cell of the page.
Emulator::Look expected(uint8_t ch, uint8_t attr, bool monochrome, const TermCaps& caps,
                        bool utf8) {
  const bool mono = monochrome || caps.colours < 8;
  const CellStyle s = cell_style(attr, mono, caps.colours);
  Emulator::Look l;
  l.glyph = s.hidden ? U' ' : utf8 ? cp437_glyph(ch) : static_cast<char32_t>(cp437_ascii(ch));
  l.fg = mono ? -1 : s.fg;
  l.bg = mono ? -1 : s.bg;
  l.bold = s.bold;
  l.underline = s.underline;
  l.blink = s.blink;
  l.reverse = s.reverse;
  return l;
}

// Whether two cells look the same: a blank shows only its background,
// underline and reverse.
bool same_look(const Emulator::Look& got, const Emulator::Look& want) {
  if (want.glyph == U' ' && !want.reverse) {
    return got.glyph == U' ' && !got.reverse && got.bg == want.bg &&
           got.underline == want.underline;
  }
  return got.glyph == want.glyph && got.fg == want.fg && got.bg == want.bg &&
         got.bold == want.bold && got.underline == want.underline && got.blink == want.blink &&
         got.reverse == want.reverse;
}

std::string describe(const Emulator::Look& l) {
  std::string s;
  append_utf8(s, l.glyph);
  char buf[64];
  std::snprintf(buf, sizeof buf, " fg %d bg %d%s%s%s%s", l.fg, l.bg, l.bold ? " bold" : "",
                l.underline ? " underline" : "", l.blink ? " blink" : "",
                l.reverse ? " reverse" : "");
  return s + buf;
}

// The first cell where the emulator differs from the frame (cells beyond
// the frame must be blank in the terminal's own colours), or "".
std::string first_difference(const Emulator& e, const Frame& f, int rows, int cols,
                             const TermCaps& caps, bool utf8) {
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      Emulator::Look want;
      if (r < f.rows && c < f.cols) {
        const uint8_t* p = f.cells + (r * f.cols + c) * kBytesPerCell;
        want = expected(p[0], p[1], f.monochrome, caps, utf8);
      }
      const Emulator::Look got = e.cell(r, c);
      if (!same_look(got, want)) {
        return "row " + std::to_string(r) + " col " + std::to_string(c) + ": got " + describe(got) +
               ", want " + describe(want);
      }
    }
  }
  return "";
}

TermCaps caps_of(const char* type) {
  const int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  const bool loaded = terminfo_load_type(type, fd);
  ::close(fd);
  EXPECT_TRUE(loaded) << type;
  TermCaps caps = TermCaps::from_terminfo();
  terminfo_release();
  return caps;
}

// --- Pages like the viewer's -----------------------------------------------------

constexpr uint8_t kStatusAttr = 0x70;
constexpr uint8_t kTextAttr = 0x07;
constexpr uint8_t kArrow = 0x10;

uint8_t* page(HeadlessMachine& m) {
  return m.video(m.mode() == kMonoTextMode ? kMonoSegment : kColourSegment).page0();
}

void put_text(HeadlessMachine& m, int row, int col, const std::string& text, uint8_t attr) {
  uint8_t* p = page(m);
  for (size_t i = 0; i < text.size() && col + static_cast<int>(i) < kScreenCols; ++i) {
    p[cell_offset(row, col + static_cast<int>(i))] = static_cast<uint8_t>(text[i]);
    p[cell_offset(row, col + static_cast<int>(i)) + 1] = attr;
  }
}

// Line n of a file of lines of varied length, a few longer than a row.
std::string line_text(int n) {
  static const char* const kWords[] = {"alpha", "bravo", "tab\t", "delta", "echo", "x", "golf"};
  std::string s = "L" + std::to_string(10000 + n) + " ";
  const int words = (n * 7) % 23;
  for (int w = 0; w < words; ++w) s += kWords[(n + w) % 7] + std::string(" ");
  std::string out;
  for (char ch : s) {
    if (ch == '\t') {
      do out += ' ';
      while (out.size() % 8 != 0);
    } else {
      out += ch;
    }
  }
  return out;
}

// The viewer's page: the status line on row 0, the marker column, lines
// from `top` on shifted left by `offset` columns.
struct Viewer {
  int top = 0, marker = 3, offset = 0;

  void row(HeadlessMachine& m, int r) const {
    put_text(m, r, 0, std::string(1, r - 1 == marker ? kArrow : ' '), kStatusAttr);
    std::string t = line_text(top + r - 1);
    t = offset < static_cast<int>(t.size()) ? t.substr(static_cast<size_t>(offset)) : "\x11";
    t.resize(kScreenCols - 1, ' ');
    put_text(m, r, 1, t, kTextAttr);
  }
  void status(HeadlessMachine& m) const {
    char buf[81];
    std::snprintf(buf, sizeof buf, "  %5d < Current Line  Start:     1  Stop:     1  Lines  9998",
                  top + marker + 1);
    std::string s = buf;
    s.resize(kScreenCols, ' ');
    put_text(m, 0, 0, s, kStatusAttr);
  }
  void all(HeadlessMachine& m) const {
    status(m);
    for (int r = 1; r < kScreenRows; ++r) row(m, r);
  }
};

// The viewer's one-line scroll: the text moves, the marker column stays.
void scroll_by_one(HeadlessMachine& m, Viewer& v, bool up) {
  if (up) {
    ++v.top;
    m.int10_scroll_up(1, kTextAttr, 1, 1, 24, 79);
  } else {
    --v.top;
    m.int10_scroll_down(1, kTextAttr, 1, 1, 24, 79);
  }
  v.status(m);
  v.row(m, up ? 24 : 1);
}

// One step of a session: changes video memory (and the cursor) as the
// program would.
struct Step {
  const char* name;
  std::function<void(HeadlessMachine&, Viewer&)> change;
  int max_bytes;  // on xterm-256color; 0 for no limit
};

const std::vector<Step>& session() {
  static const std::vector<Step> kSteps = {
      {"first page", [](HeadlessMachine& m, Viewer& v) { v.all(m); }, 0},
      {"marker down",
       [](HeadlessMachine& m, Viewer& v) {
         ++v.marker;
         v.status(m);
         v.row(m, v.marker);
         v.row(m, v.marker + 1);
       },
       30},
      {"marker down to the last row",
       [](HeadlessMachine& m, Viewer& v) {
         v.marker = 23;
         v.status(m);
         v.row(m, 5);
         v.row(m, 24);
       },
       40},
      {"scroll up by one", [](HeadlessMachine& m, Viewer& v) { scroll_by_one(m, v, true); }, 130},
      {"scroll up by one again", [](HeadlessMachine& m, Viewer& v) { scroll_by_one(m, v, true); },
       130},
      {"scroll down by one",
       [](HeadlessMachine& m, Viewer& v) {
         --v.top;
         v.marker = 0;
         v.all(m);  // the marker jumps to the top row first
         m.take_scrolls();
       },
       0},
      {"scroll down by one with the marker on top",
       [](HeadlessMachine& m, Viewer& v) { scroll_by_one(m, v, false); }, 130},
      {"a page down",
       [](HeadlessMachine& m, Viewer& v) {
         v.top += 24;
         m.int10_scroll_up(0, kTextAttr, 1, 1, 24, 79);
         v.all(m);
       },
       0},
      {"half a page up as one scroll",
       [](HeadlessMachine& m, Viewer& v) {
         v.top -= 12;
         m.int10_scroll_down(12, kTextAttr, 1, 0, 24, 79);
         v.all(m);
       },
       0},
      {"a step right",
       [](HeadlessMachine& m, Viewer& v) {
         ++v.offset;
         v.all(m);
       },
       700},
      {"a step left",
       [](HeadlessMachine& m, Viewer& v) {
         --v.offset;
         v.all(m);
       },
       700},
      {"a box opened",
       [](HeadlessMachine& m, Viewer&) {
         put_text(m, 9, 9, "\xC9" + std::string(58, '\xCD') + "\xBB", 0x1F);
         for (int r = 10; r < 13; ++r)
           put_text(m, r, 9, "\xBA" + std::string(58, ' ') + "\xBA", 0x1F);
         put_text(m, 11, 12, "Exit kivo, are you sure?  Y/N", 0x1E);
         put_text(m, 13, 9, "\xC8" + std::string(58, '\xCD') + "\xBC", 0x1F);
       },
       0},
      {"the cursor shown as an underline in the box",
       [](HeadlessMachine& m, Viewer&) {
         m.int10_set_cursor(0, 11, 41);
         m.int10_set_cursor_shape(6, 7);
       },
       30},
      {"the cursor as a block", [](HeadlessMachine& m, Viewer&) { m.int10_set_cursor_shape(4, 7); },
       20},
      {"the box closed and the cursor parked",
       [](HeadlessMachine& m, Viewer& v) {
         m.int10_set_cursor(0, 25, 0);
         v.all(m);
       },
       0},
      {"attributes changing: a marked block, blinking and bright colours",
       [](HeadlessMachine& m, Viewer& v) {
         for (int r = 6; r <= 9; ++r) {
           for (int c = 1; c < kScreenCols; ++c) {
             page(m)[cell_offset(r, c) + 1] = 0x1E;
           }
         }
         put_text(m, 15, 20, "blinking", 0x8C);
         put_text(m, 16, 20, "bright on cyan", 0x3F);
         put_text(m, 17, 20, "underline on mono", 0x01);
         (void)v;
       },
       0},
      {"rows of 80 characters, the last cell written",
       [](HeadlessMachine& m, Viewer&) {
         for (int r : {10, 11, 24}) {
           std::string full;
           for (int c = 0; c < kScreenCols; ++c) full += static_cast<char>('a' + (r + c) % 26);
           put_text(m, r, 0, full, 0x2F);
         }
       },
       0},
      {"the last cell alone",
       [](HeadlessMachine& m, Viewer&) { put_text(m, 24, 79, "\xDB", 0x4E); }, 20},
      {"back to the page", [](HeadlessMachine& m, Viewer& v) { v.all(m); }, 0},
  };
  return kSteps;
}

Frame frame_of(const HeadlessMachine& m) {
  Frame f;
  f.cells = m.displayed_page();
  f.cursor = m.cursor_state();
  f.monochrome = m.mode() == kMonoTextMode;
  return f;
}

struct Terminal {
  const char* type;
  bool utf8;
  bool crlf;
};

// Plays the session on one terminal type, checking the emulator's screen
// after every step. Returns the bytes of each step.
std::vector<size_t> play(const Terminal& t, bool monochrome = false) {
  const TermCaps caps = caps_of(t.type);
  ScreenWriter w(caps, t.utf8, t.crlf ? NewlineMode::kCrLf : NewlineMode::kLineFeed);
  Emulator e(kScreenRows, kScreenCols, t.crlf);
  HeadlessMachine m;
  if (monochrome) m.int10_set_mode(kMonoTextMode);
  m.int10_set_cursor(0, 25, 0);
  Viewer v;
  std::string out;
  w.enter(out);
  e.feed(out);
  std::vector<size_t> sizes;
  for (const Step& s : session()) {
    s.change(m, v);
    out.clear();
    const std::vector<WindowScroll> scrolls = m.take_scrolls();
    w.update(frame_of(m), scrolls, out);
    e.feed(out);
    sizes.push_back(out.size());
    SCOPED_TRACE(std::string(t.type) + ": " + s.name);
    EXPECT_EQ(first_difference(e, frame_of(m), kScreenRows, kScreenCols, caps, t.utf8), "");
    EXPECT_EQ(out.find("$<"), std::string::npos) << "padding left as text";
    const CursorInfo c = m.cursor_state();
    const int shape = cursor_style(c.start_line, c.end_line);
    if (c.row < kScreenRows && shape != 0) {
      EXPECT_EQ(e.cursor_row(), c.row);
      EXPECT_EQ(e.cursor_col(), c.col);
      if (!caps.cnorm.empty()) {
        EXPECT_TRUE(e.cursor_visible());
      }
      if (!caps.ss.empty()) {
        EXPECT_EQ(e.cursor_shape(),
                  shape == 3 ? VTERM_PROP_CURSORSHAPE_UNDERLINE : VTERM_PROP_CURSORSHAPE_BLOCK);
      }
    } else if (!caps.civis.empty()) {
      EXPECT_FALSE(e.cursor_visible());
    }
  }
  return sizes;
}

TEST(ScreenWriter, EverySessionStepShowsThePageOnEveryTerminalType) {
  for (const Terminal& t :
       {Terminal{"xterm-256color", true, true}, Terminal{"xterm", true, true},
        Terminal{"vt100", true, true}, Terminal{"screen", true, true},
        Terminal{"tmux-256color", true, true}, Terminal{"linux", true, true},
        Terminal{"xterm-256color", true, false}, Terminal{"xterm-256color", false, true}}) {
    play(t);
  }
}

TEST(ScreenWriter, MonochromePagesFollowTheMonochromeRules) {
  for (const char* type : {"xterm-256color", "vt100"}) play(Terminal{type, true, true}, true);
}

TEST(ScreenWriter, UpdatesCostFewBytes) {
  const std::vector<size_t> sizes = play(Terminal{"xterm-256color", true, true});
  const std::vector<Step>& steps = session();
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].max_bytes > 0) {
      EXPECT_LE(sizes[i], static_cast<size_t>(steps[i].max_bytes)) << steps[i].name;
    }
  }
}

// An update of many rows hands its first rows on while it plans the rest:
// what it hands on and what it leaves are the bytes of the same update made
// in one piece, in order; an update of a few pieces hands nothing on.
TEST(ScreenWriter, ManyRowsStartOutEarlyAsTheSameBytes) {
  const TermCaps caps = caps_of("xterm-256color");
  ScreenWriter whole(caps, true, NewlineMode::kCrLf);
  ScreenWriter early(caps, true, NewlineMode::kCrLf);
  HeadlessMachine m;
  m.int10_set_cursor(0, 25, 0);
  Viewer v;
  std::string one, rest;
  whole.enter(one);
  early.enter(rest);
  const std::set<std::string> starts_early = {"first page", "a page down", "a step right"};
  const std::set<std::string> goes_whole = {"marker down", "scroll up by one",
                                            "the last cell alone"};
  for (const Step& s : session()) {
    s.change(m, v);
    const std::vector<WindowScroll> scrolls = m.take_scrolls();
    std::string first;
    int handed = 0;
    whole.update(frame_of(m), scrolls, one);
    early.update(frame_of(m), scrolls, rest, [&](std::string& out) {
      first += out;
      out.clear();
      ++handed;
    });
    SCOPED_TRACE(s.name);
    EXPECT_EQ(first + rest, one);
    EXPECT_LE(handed, 1);
    if (starts_early.contains(s.name)) {
      EXPECT_EQ(handed, 1);
      EXPECT_GE(first.size(), 64u);
      EXPECT_FALSE(rest.empty());
    }
    if (goes_whole.contains(s.name)) {
      EXPECT_EQ(handed, 0);
    }
    one.clear();
    rest.clear();
  }
}

TEST(ScreenWriter, ColourAndAttributesChangeInOneSequence) {
  const TermCaps caps = caps_of("xterm-256color");
  ScreenWriter w(caps, true, NewlineMode::kCrLf);
  HeadlessMachine m;
  m.int10_set_cursor(0, 25, 0);
  std::string out;
  w.enter(out);
  w.update(frame_of(m), {}, out);
  struct Case {
    uint8_t attr;
    const char* sgr;
  };
  for (const Case& c : {Case{0x1E, "\x1b[93;44m"}, Case{0x1F, "\x1b[97m"}, Case{0x9F, "\x1b[5m"},
                        Case{0x4E, "\x1b(B\x1b[0;93;41m"}}) {
    put_text(m, 5, 5, "x", c.attr);
    out.clear();
    w.update(frame_of(m), {}, out);
    EXPECT_NE(out.find(std::string(c.sgr) + "x"), std::string::npos)
        << std::hex << int(c.attr) << ": " << out;
  }
  // Nothing changes: nothing is sent, not even a reset of the rendition.
  out.clear();
  w.update(frame_of(m), {}, out);
  EXPECT_EQ(out, "");
}

// A writer and an emulator of the given size showing the viewer's page,
// after what the terminal showed before.
struct Shown {
  explicit Shown(TermCaps c, const std::string& before = "", int r = kScreenRows,
                 int cl = kScreenCols)
      : caps(std::move(c)), w(caps, true, NewlineMode::kCrLf), e(r, cl, true), rows(r), cols(cl) {
    e.feed(before);
    w.set_size(rows, cols);
    v.all(m);
    m.int10_set_cursor(0, 25, 0);
    w.enter(out);
    e.feed(out);
    update();
  }
  // Brings the terminal up to date with video memory.
  void update() {
    out.clear();
    w.update(frame_of(m), m.take_scrolls(), out);
    e.feed(out);
  }
  std::string difference() const {
    return first_difference(e, frame_of(m), rows, cols, caps, true);
  }

  TermCaps caps;
  ScreenWriter w;
  Emulator e;
  HeadlessMachine m;
  Viewer v;
  std::string out;
  int rows, cols;
};

TEST(ScreenWriter, LeavingGivesTheTerminalItsOwnScreenAndRendition) {
  for (const char* type : {"xterm-256color", "vt100", "linux"}) {
    SCOPED_TRACE(type);
    Shown s(caps_of(type), "shell line\r\n$ ");
    s.out.clear();
    s.w.leave(s.out);
    s.e.feed(s.out);
    EXPECT_EQ(s.out.find("$<"), std::string::npos);
    EXPECT_EQ(s.w.leave_from_any_state().find("$<"), std::string::npos);
    EXPECT_FALSE(s.e.alternate());
    if (!s.caps.cnorm.empty()) {
      EXPECT_TRUE(s.e.cursor_visible());
    }
    s.e.feed("X");
    EXPECT_EQ(describe(s.e.cell(s.e.cursor_row(), s.e.cursor_col() - 1)), "X fg -1 bg -1");
    if (!s.caps.rmcup.empty()) {
      EXPECT_EQ(s.e.cell(0, 0).glyph, U's');
    } else {
      // Without an alternate screen the page stays, scrolled up by the
      // fresh line below it.
      EXPECT_EQ(s.e.cursor_row(), kScreenRows - 1);
      EXPECT_EQ(s.e.cursor_col(), 1);
      EXPECT_EQ(s.e.cell(0, 1).glyph, U'L');
    }
  }
}

// The mouse wheel scrolls the page as Up and Down keys where the terminal
// offers alternate-scroll mode; the terminal's own setting comes back.
TEST(ScreenWriter, AlternateScrollModeIsSetOnlyInTheAlternateScreen) {
  for (const char* type : {"xterm-256color", "tmux-256color", "vt100"}) {
    SCOPED_TRACE(type);
    const TermCaps caps = caps_of(type);
    ScreenWriter w(caps, true, NewlineMode::kCrLf);
    std::string entered, left;
    w.enter(entered);
    w.leave(left);
    const std::string from_any = w.leave_from_any_state();
    const bool alternate = !caps.smcup.empty();
    EXPECT_EQ(entered.find("\x1b[?1007s\x1b[?1007h") != std::string::npos, alternate);
    EXPECT_EQ(left.find("\x1b[?1007r") != std::string::npos, alternate);
    EXPECT_EQ(from_any.find("\x1b[?1007r") != std::string::npos, alternate);
    if (alternate) {
      EXPECT_LT(entered.find(terminfo_format(caps.smcup)), entered.find("\x1b[?1007h"));
      EXPECT_LT(left.find("\x1b[?1007r"), left.find(terminfo_format(caps.rmcup)));
    }
  }
}

TEST(ScreenWriter, AfterTheTerminalWasDisturbedTheNextUpdateRepaintsAllAndHidesTheCursor) {
  Shown s(caps_of("xterm-256color"));
  // A stop: the terminal is given back and the shell draws on it.
  s.out.clear();
  s.w.leave(s.out);
  s.e.feed(s.out + "\x1b[2J\x1b[Hsomething else\x1b[?25h\x1b[31m");
  s.out.clear();
  s.w.enter(s.out);
  s.e.feed(s.out);
  s.update();
  EXPECT_EQ(s.difference(), "");
  EXPECT_FALSE(s.e.cursor_visible());
}

TEST(ScreenWriter, AnyTerminalSizeShowsTheFrameTopLeft) {
  struct Size {
    int rows, cols;
  };
  for (const Size& size : {Size{4, 12}, Size{30, 100}, Size{25, 80}}) {
    Shown s(caps_of("xterm-256color"), "", size.rows, size.cols);
    scroll_by_one(s.m, s.v, true);
    s.update();
    EXPECT_EQ(s.difference(), "") << size.rows << "x" << size.cols;
  }
}

// Text modes of other sizes, on terminals of their size or not: the frame
// shows at the top left, cut or padded, through a scroll of its text
// columns (the arrow column stays) and a changed last row.
TEST(ScreenWriter, FramesOfEverySizeScrollAndShowTopLeft) {
  struct Case {
    int frame_cols, frame_rows, term_cols, term_rows;
  };
  const TermCaps caps = caps_of("xterm-256color");
  for (const Case& c : {Case{132, 50, 132, 50}, Case{80, 20, 80, 20}, Case{80, 20, 60, 15},
                        Case{100, 30, 120, 40}, Case{255, 128, 255, 128}}) {
    SCOPED_TRACE(std::to_string(c.frame_cols) + "x" + std::to_string(c.frame_rows) + " on " +
                 std::to_string(c.term_cols) + "x" + std::to_string(c.term_rows));
    std::vector<uint8_t> cells(static_cast<size_t>(c.frame_cols * c.frame_rows) * kBytesPerCell);
    auto put_row = [&](int r, int line) {
      const std::string t = line_text(line) + std::string(300, '.');
      for (int col = 0; col < c.frame_cols; ++col) {
        uint8_t* p = &cells[static_cast<size_t>(r * c.frame_cols + col) * kBytesPerCell];
        p[0] = col == 0 ? static_cast<uint8_t>(r == 3 ? kArrow : ' ')
                        : static_cast<uint8_t>(t[static_cast<size_t>(col - 1)]);
        p[1] = col == 0 ? kStatusAttr : kTextAttr;
      }
    };
    for (int r = 0; r < c.frame_rows; ++r) put_row(r, r);
    Frame f;
    f.rows = c.frame_rows;
    f.cols = c.frame_cols;
    f.cells = cells.data();
    f.cursor.row = static_cast<uint8_t>(c.frame_rows);  // parked
    ScreenWriter w(caps, true, NewlineMode::kCrLf);
    w.set_size(c.term_rows, c.term_cols);
    Emulator e(c.term_rows, c.term_cols, true);
    std::string out;
    w.enter(out);
    w.update(f, {}, out);
    e.feed(out);
    EXPECT_EQ(first_difference(e, f, c.term_rows, c.term_cols, caps, true), "");

    // The text scrolls up a line beside the arrow column; a new last row.
    const size_t row_bytes = static_cast<size_t>(c.frame_cols) * kBytesPerCell;
    for (int r = 1; r + 1 < c.frame_rows; ++r) {
      std::memcpy(&cells[r * row_bytes + kBytesPerCell],
                  &cells[(r + 1) * row_bytes + kBytesPerCell], row_bytes - kBytesPerCell);
    }
    put_row(c.frame_rows - 1, c.frame_rows);
    const WindowScroll scroll{
        1, 1,   static_cast<uint8_t>(c.frame_rows - 1), static_cast<uint8_t>(c.frame_cols - 1),
        1, true};
    out.clear();
    w.update(f, std::span<const WindowScroll>(&scroll, 1), out);
    e.feed(out);
    EXPECT_EQ(first_difference(e, f, c.term_rows, c.term_cols, caps, true), "");
    EXPECT_EQ(out.find("$<"), std::string::npos);
  }
}

// A terminal with little more than cursor addressing still shows the page.
TEST(ScreenWriter, TerminalsWithoutEditingCapabilitiesFallBackToRewriting) {
  const TermCaps full = caps_of("xterm-256color");
  TermCaps caps;
  caps.cup = full.cup;
  caps.sgr0 = full.sgr0;
  caps.setaf = full.setaf;
  caps.setab = full.setab;
  caps.colours = full.colours;
  caps.am = true;  // and no way to write the last cell without a scroll
  Shown s(caps);
  ++s.v.top;
  s.m.int10_scroll_up(1, kTextAttr, 1, 1, 24, 79);
  s.v.all(s.m);
  s.update();
  // Everything but the bottom-right cell, which such a terminal cannot
  // write without scrolling.
  const std::string diff = s.difference();
  EXPECT_TRUE(diff.empty() || diff.rfind("row 24 col 79", 0) == 0) << diff;
}

// A window that leaves a column of differing cells in place scrolls inside
// left and right margins where the terminal has them.
TEST(ScreenWriter, NarrowWindowsScrollInsideMargins) {
  Shown s(caps_of("xterm-256color"));
  ASSERT_FALSE(s.caps.smglp.empty());
  for (int r = 0; r < kScreenRows; ++r) {
    put_text(s.m, r, 0, std::string(1, static_cast<char>('A' + r)), 0x4F);
    put_text(s.m, r, 1, line_text(r) + std::string(80, '.'), kTextAttr);
  }
  s.update();
  s.m.int10_scroll_up(1, kTextAttr, 0, 1, 24, 79);
  put_text(s.m, 24, 1, line_text(25) + std::string(80, '.'), kTextAttr);
  s.update();
  EXPECT_EQ(s.difference(), "");
  EXPECT_NE(s.out.find("\x1b[?69h"), std::string::npos) << s.out;
  EXPECT_LT(s.out.size(), 150u);
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// A UTF-8 row on the emulator: a wide character takes two cells and the
// text after it stays in its columns; a write over its right half (a box's
// edge) leaves a blank, never half a glyph or a shifted row.
TEST(ScreenWriter, PlaneCharactersShowWholeAndWideOnesTakeTwoCells) {
  const TermCaps caps = caps_of("xterm-256color");
  ScreenWriter w(caps, true, NewlineMode::kCrLf);
  Emulator e(kScreenRows, kScreenCols, true);
  HeadlessMachine m;
  Screen scr(m);
  scr.set_right_edge(kScreenCols - 1);
  scr.scr_goto(2, 0);
  scr.scr_put_utf8_text(
      "a\xe4\xb8\xad"
      "b\xce\xbb\n",
      0);
  std::string out;
  w.enter(out);
  auto show = [&] {
    Frame f = frame_of(m);
    f.plane = m.displayed_plane();
    f.font = &m.plane_font();
    w.update(f, {}, out);
    e.feed(out);
    out.clear();
  };
  show();
  const char32_t row[] = {U'a', U'\u4e2d', U' ', U'b', U'\u03bb'};
  for (int c = 0; c < 5; ++c) {
    if (c != 2) EXPECT_EQ(e.cell(2, c).glyph, row[c]) << c;
  }
  scr.scr_goto(2, 2);
  scr.scr_puts("|");
  show();
  EXPECT_EQ(e.cell(2, 1).glyph, U' ');
  EXPECT_EQ(e.cell(2, 2).glyph, U'|');
  EXPECT_EQ(e.cell(2, 3).glyph, U'b');
  EXPECT_EQ(e.cell(2, 4).glyph, U'\u03bb');
}

// A page of UTF-8 text costs no more bytes than the same page of ASCII
// text plus the characters' own extra bytes (a character's bytes beyond
// the cells it takes), for the first paint and for a scroll by a row.
TEST(ScreenWriter, AUtf8PageCostsAsciiPlusTheCharactersExtraBytes) {
  const std::vector<std::string> lines = {
      "Gr\xc3\xbc\xc3\x9f"
      "e aus M\xc3\xbcnchen \xe2\x80\x93 Stra\xc3\x9f"
      "e",
      "\xce\xba\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1 "
      "\xce\xba\xcf\x8c\xcf\x83\xce\xbc\xce\xb5",
      "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe7\xac\xa6 "
      "\xe3\x81\xb2\xe3\x82\x89\xe3\x81\x8c\xe3\x81\xaa",
      "\xf0\x9f\x98\x80 smile e\xcc\x81t\xc3\xa9",
  };
  // The ASCII page: as many different letters a row as the row's columns.
  std::vector<std::string> ascii;
  std::vector<size_t> extra;
  for (const std::string& l : lines) {
    const size_t columns = utf8_columns(l);
    std::string row;
    for (size_t c = 0; c < columns; ++c) row += static_cast<char>('a' + c % 26);
    ascii.push_back(row);
    extra.push_back(l.size() - columns);
  }
  size_t page_extra = 0;
  for (size_t r = 0; r < kScreenRows; ++r) page_extra += extra[r % lines.size()];
  struct Cost {
    size_t paint, scroll;
  };
  auto cost = [&](const std::vector<std::string>& rows) {
    HeadlessMachine m;
    Screen scr(m);
    scr.set_right_edge(kScreenCols - 1);
    ScreenWriter w(caps_of("xterm-256color"), true, NewlineMode::kCrLf);
    auto draw = [&](size_t first) {
      for (int r = 0; r < kScreenRows; ++r) {
        scr.scr_goto(static_cast<int16_t>(r), 0);
        scr.scr_put_utf8_text(rows[(first + static_cast<size_t>(r)) % rows.size()], 0);
      }
    };
    auto update = [&] {
      std::string out;
      Frame f = frame_of(m);
      f.plane = m.displayed_plane();
      f.font = &m.plane_font();
      w.update(f, m.take_scrolls(), out);
      return out.size();
    };
    std::string out;
    w.enter(out);
    draw(0);
    const size_t paint = update();
    m.int10_scroll_up(1, 0x07, 0, 0, kScreenRows - 1, kScreenCols - 1);
    scr.scr_goto(kScreenRows - 1, 0);
    scr.scr_put_utf8_text(rows[kScreenRows % rows.size()], 0);
    return Cost{paint, update()};
  };
  const Cost plain = cost(ascii), utf8 = cost(lines);
  EXPECT_LE(utf8.paint, plain.paint + page_extra);
  EXPECT_LE(utf8.scroll, plain.scroll + extra[kScreenRows % lines.size()]);
}

// The emulator's row as text, each wide character once, trailing blanks
// removed.
std::string emulator_row(const Emulator& e, int r, int cols) {
  std::string out;
  for (int c = 0; c < cols; ++c) {
    const char32_t g = e.cell(r, c).glyph;
    if (g == static_cast<char32_t>(-1)) continue;  // a wide character's right half
    append_utf8(out, g);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Sideways steps over rows of wide and narrow characters, on terminals
// with and without character insert and delete: each step shows the page
// as the machine holds it, the wide characters cut at the edges as blanks.
TEST(ScreenWriter, SidewaysStepsOverWideCharactersShowThePageExactly) {
  std::vector<std::string> lines;
  for (int r = 0; r < kScreenRows; ++r) {
    std::string line(static_cast<size_t>(r % 3), '.');
    for (int i = 0; i < 40; ++i) line += (i + r) % 4 == 0 ? "x" : "\xe4\xb8\xad";
    lines.push_back(line);
  }
  for (const char* type : {"xterm-256color", "vt100"}) {
    HeadlessMachine m;
    Screen scr(m);
    scr.set_right_edge(kScreenCols - 1);
    ScreenWriter w(caps_of(type), true, NewlineMode::kCrLf);
    Emulator e(kScreenRows, kScreenCols, true);
    std::string out;
    w.enter(out);
    e.feed(out);
    for (int skip : {0, 1, 2, 3, 4, 7, 6, 5, 0}) {
      m.int10_scroll_up(0, 0x07, 0, 0, kScreenRows - 1, kScreenCols - 1);  // blank
      for (int r = 0; r < kScreenRows; ++r) {
        scr.scr_goto(static_cast<int16_t>(r), 0);
        scr.scr_put_utf8_text(lines[static_cast<size_t>(r)], skip);
      }
      out.clear();
      Frame f = frame_of(m);
      f.plane = m.displayed_plane();
      f.font = &m.plane_font();
      w.update(f, m.take_scrolls(), out);
      e.feed(out);
      for (int r = 0; r < kScreenRows; ++r) {
        std::string want = m.rows(r, 1);
        want.pop_back();
        ASSERT_EQ(emulator_row(e, r, kScreenCols), want)
            << type << " skip " << skip << " row " << r;
      }
    }
  }
}

}  // namespace
}  // namespace kivo
