#include "term/terminal.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "term/end_signals.h"
#include "term/standard_input.h"
#include "term/terminfo.h"

namespace kivo {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kEscDelayMs = 25;      // a lone Esc is told from a sequence by this pause
constexpr int kPresentEveryMs = 20;  // during long work
// Standard input copied at one idle wait, at most, so that keys stay answered.
constexpr size_t kArrivalBytes = 4u << 20;
constexpr int kNoTerminalStatus = 3;
constexpr int kHangupStatus = 1;

// What the signal handlers need, set up at the take-over. Only
// async-signal-safe calls touch it from a handler.
int g_tty = -1;
struct termios g_saved;
struct termios g_raw;
// Gives the program's screen back, whatever the writer's state: two copies,
// one complete at every moment, the handler using the one g_leave_at names.
char g_leave[2][1024];
volatile sig_atomic_t g_leave_len[2] = {0, 0};
volatile sig_atomic_t g_leave_at = 0;
char g_reset[256];  // shows the cursor and resets modes, without leaving a screen
volatile sig_atomic_t g_reset_len = 0;
volatile sig_atomic_t g_on_alt = 0;
volatile sig_atomic_t g_winch = 0;
volatile sig_atomic_t g_resumed = 0;
volatile sig_atomic_t g_given_back = 0;  // stopped or continued without the terminal
// Written to by the handlers of SIGWINCH and SIGCONT so that a wait for
// input that began just before the signal still ends at once.
int g_wake[2] = {-1, -1};

void wake() {
  if (g_wake[1] >= 0) {
    const char b = 1;
    [[maybe_unused]] ssize_t n = ::write(g_wake[1], &b, 1);
  }
}

void write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// Whether this process may touch the terminal now: not while a stop has
// given it back, nor from the background, where the kernel would stop the
// process again (SIGTTOU) inside the handler and keep it from ending.
bool owns_terminal() {
  return g_tty >= 0 && !g_given_back && tcgetpgrp(g_tty) == getpgrp();
}

void give_terminal_back() {
  if (!owns_terminal()) return;
  if (g_on_alt) {
    const int at = g_leave_at;
    write_all(g_tty, g_leave[at], static_cast<size_t>(g_leave_len[at]));
  } else {
    write_all(g_tty, g_reset, static_cast<size_t>(g_reset_len));
  }
  tcsetattr(g_tty, TCSANOW, &g_saved);
}

void on_end_signal(int sig) {
  give_terminal_back();
  remove_standard_input_copy();
  signal(sig, SIG_DFL);
  raise(sig);
}

// A crash: the terminal is given back before the default action (a core
// dump) runs; the handler is reset on entry, so a fault inside it ends the
// process at once.
void on_fatal_signal(int sig) {
  give_terminal_back();
  remove_standard_input_copy();
  signal(sig, SIG_DFL);
  raise(sig);
}

#if defined(__SANITIZE_ADDRESS__)  // which reports memory faults itself
constexpr int kFatalSignals[] = {SIGABRT, SIGILL};
#else
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
#endif

void on_stop_signal(int) {
  const int saved_errno = errno;
  give_terminal_back();
  g_given_back = 1;
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stopped here until SIGCONT
  signal(SIGTSTP, on_stop_signal);
  errno = saved_errno;
}

// Continued after a stop: the terminal is taken again only by a job in the
// foreground (a background job would be stopped again for touching it, and
// takes it when it is brought to the foreground). The screen is repainted
// whole at the next presentation; the terminal may have changed size.
void on_continue(int) {
  if (!g_given_back || tcgetpgrp(g_tty) != getpgrp()) return;
  const int saved_errno = errno;
  tcsetattr(g_tty, TCSANOW, &g_raw);
  g_given_back = 0;
  g_resumed = 1;
  g_winch = 1;
  wake();
  errno = saved_errno;
}

void on_winch(int) {
  const int saved_errno = errno;
  g_winch = 1;
  wake();
  errno = saved_errno;
}

// The size a terminal reports, or 0x0.
std::pair<int, int> window_size(int fd) {
  struct winsize ws;
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0) return {0, 0};
  return {ws.ws_row, ws.ws_col};
}

bool page_is_blank(const uint8_t* page, size_t bytes) {
  for (size_t i = 0; i + 1 < bytes; i += kBytesPerCell) {
    if (page[i] != kBlankChar || page[i + 1] != kNormalAttr) return false;
  }
  return true;
}

constexpr uint8_t kNoticeAttr = 0x70;  // reverse video

// Installs the handler unless the signal was ignored (nohup, trap '' HUP):
// a signal the user chose to ignore stays ignored.
TakenSignal install(int sig, void (*handler)(int), int flags = 0) {
  TakenSignal t;
  t.sig = sig;
  sigaction(sig, nullptr, &t.before);
  if (t.before.sa_handler == SIG_IGN && sig != SIGCONT && sig != SIGWINCH) return t;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  sigemptyset(&sa.sa_mask);
  t.installed = sigaction(sig, &sa, nullptr) == 0;
  return t;
}

int set_modes(int fd, int when, const struct termios& modes) {
  for (;;) {
    if (tcsetattr(fd, when, &modes) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

std::string cap(const char* name) {
  return terminfo_string(name);
}

// A handler may run while the bytes change: it writes nothing until they
// are complete.
void store(char* dest, size_t capacity, volatile sig_atomic_t& len, const std::string& s) {
  len = 0;
  if (s.size() >= capacity) return;
  std::memcpy(dest, s.data(), s.size());
  std::atomic_signal_fence(std::memory_order_seq_cst);
  len = static_cast<sig_atomic_t>(s.size());
}

// Capabilities through terminfo's padding-aware output routine.
std::string caps_bytes(std::initializer_list<std::pair<const char*, int>> caps) {
  std::string out;
  for (const auto& [name, parameter] : caps) {
    terminfo_put(out, terminfo_format(terminfo_string(name), parameter));
  }
  return out;
}

}  // namespace

std::string printable_for_terminal(std::string_view bytes, bool utf8) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20 || c == 0x7F) {
      if (c == '\t' || c == '\n' || c == '\r' || c == '\b' || c == '\a') {
        out += static_cast<char>(c);
      } else {
        out += '^';
        out += static_cast<char>(c ^ 0x40);
      }
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (!utf8) {
      out += c < 0xA0 ? '?' : static_cast<char>(c);
    } else {
      // One UTF-8 sequence: its length from the lead byte, then the
      // continuation bytes; overlong forms and surrogates are not UTF-8.
      const size_t len = c >= 0xC2 && c <= 0xDF   ? 2
                         : c >= 0xE0 && c <= 0xEF ? 3
                         : c >= 0xF0 && c <= 0xF4 ? 4
                                                  : 0;
      bool valid = len > 0 && i + len <= bytes.size();
      uint32_t cp = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
      for (size_t k = 1; valid && k < len; ++k) {
        const auto b = static_cast<unsigned char>(bytes[i + k]);
        valid = (b & 0xC0) == 0x80;
        cp = cp << 6 | (b & 0x3F);
      }
      valid = valid && !(len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) &&
              !(len == 4 && (cp < 0x10000 || cp > 0x10FFFF));
      if (!valid || cp < 0xA0) {
        out += '?';  // not UTF-8, or a C1 control
        if (valid) i += len - 1;
      } else {
        out.append(bytes.substr(i, len));
        i += len - 1;
      }
    }
  }
  return out;
}

bool locale_uses_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  const char* name = lc_all;
  if (name == nullptr || *name == '\0') name = lc_ctype;
  if (name == nullptr || *name == '\0') name = lang;
  if (name == nullptr) return false;
  // language[_territory][.codeset][@modifier]
  const char* dot = std::strchr(name, '.');
  if (dot == nullptr) return false;
  std::string codeset;
  for (const char* p = dot + 1; *p != '\0' && *p != '@'; ++p) {
    if (*p != '-' && *p != '_')
      codeset += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  }
  return codeset == "utf8";
}

TerminalMachine::TerminalMachine() : Machine(MachinePorts{posix, *this, environment, clock}, "") {
  posix.set_pipe_waiter(this);
  // A file is loaded into one heap block per line; growing the heap in
  // large steps spares the kernel calls of many small ones.
  mallopt(M_TOP_PAD, 8 << 20);
}

TerminalMachine::~TerminalMachine() {
  restore();
}

void TerminalMachine::run(Program program, const StartRequest& request) {
  if (request.answer) {
    write_stdout(request.answer->out);
    write_stderr(request.answer->err);
    end(request.answer->status);
  }
  notices_ = request.notices;
  wait_ending_keys_ = request.wait_ending_keys;
  stuff_keys(request.keys);
  for (const auto& [name, value] : request.environment) environment.set(name, value);
  std::vector<std::string> expanded = program_arguments(request.args);
  posix.set_growing(arriving_input_path());
  // The program reads the screen's size before its first BIOS call, so the
  // text mode takes the terminal's size now; the terminal is taken later.
  const int probe = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (probe >= 0) {
    const auto [rows, cols] = window_size(probe);
    if (rows > 0 && cols > 0) set_text_geometry(cols, rows);
    ::close(probe);
  }
  end(program(*this, expanded));
  std::abort();  // end() does not return
}

// --- Take-over -------------------------------------------------------------------

namespace {

// Raw input: every key, Ctrl-C and Ctrl-Z included, arrives as bytes.
// Output processing stays on so that messages written to the terminal's
// own screen keep their line ends.
termios raw_modes(const termios& cooked) {
  termios raw = cooked;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // The screen writer sends its own carriage returns: the driver passes
  // its bytes on as they are, in one piece, and a line feed alone is a
  // step down that keeps the column.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

void TerminalMachine::take_over() {
  if (taken_) return;
  tty_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty_ < 0) no_terminal(std::string("/dev/tty: ") + std::strerror(errno));
  if (tcgetattr(tty_, &saved_) != 0) no_terminal(std::string("/dev/tty: ") + std::strerror(errno));
  // The terminal is no file to view or to write to.
  posix.set_terminal(tty_, true);
  utf8_ = locale_uses_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  if (!terminfo_load(tty_)) {
    const char* term = std::getenv("TERM");
    no_terminal(std::string("unknown terminal type \"") + (term ? term : "") + "\"");
  }
  if (cap("cup").empty()) no_terminal("the terminal cannot move its cursor");
  const int colours = terminfo_number("colors");
  set_mode_value(colours >= 8 ? kColourTextMode : kMonoTextMode);
  if (mode_value() == kMonoTextMode) {
    CursorInfo c = cursor();
    c.start_line = kMonoCursorStart;
    c.end_line = kMonoCursorEnd;
    set_cursor_value(c);
  }

  // The eighth bit is meta where the description has the meta key (km),
  // but not in UTF-8, where a byte above 127 is part of a character (a
  // terminal in UTF-8 sends Alt as Esc and the key, or its eight-bit meta
  // as a character's UTF-8 bytes).
  decoder_ = KeyDecoder(utf8_, !utf8_ && terminfo_flag("km"));
  set_display_code_page(utf8_ ? kCodePageUtf8 : kCodePage437);
  add_terminfo_keys();

  raw_ = raw_modes(saved_);

  // Line feeds reach the terminal as the tty driver sends them.
  const bool crlf = (raw_.c_oflag & OPOST) != 0 && (raw_.c_oflag & ONLCR) != 0;
  writer_.emplace(TermCaps::from_terminfo(), utf8_,
                  crlf ? NewlineMode::kCrLf : NewlineMode::kLineFeed);
  read_size();
  set_text_geometry(term_cols_, term_rows_);
  if (g_wake[0] < 0 && ::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  store(g_reset, sizeof g_reset, g_reset_len, caps_bytes({{"sgr0", 0}, {"cnorm", 0}, {"Ss", 0}}));
  g_tty = tty_;
  g_saved = saved_;
  g_raw = raw_;
  taken_signals_.clear();
  for (int sig : kEndSignals) taken_signals_.push_back(install(sig, on_end_signal));
  taken_signals_.push_back(install(SIGTSTP, on_stop_signal));
  taken_signals_.push_back(install(SIGCONT, on_continue));
  taken_signals_.push_back(install(SIGWINCH, on_winch));
  // A pipe whose reader has gone fails the write (EPIPE) rather than
  // ending the program with the terminal still taken.
  taken_signals_.push_back(install(SIGPIPE, SIG_IGN));
  for (int sig : kFatalSignals) {
    taken_signals_.push_back(install(sig, on_fatal_signal, SA_RESETHAND));
  }
  set_modes(tty_, TCSADRAIN, raw_);
  taken_ = true;
}

void TerminalMachine::suspend() {
  // As the keyboard's suspend character does in a cooked terminal; not
  // when the stop was ignored at the start (a shell without job control,
  // which could never continue the program).
  for (const TakenSignal& t : taken_signals_) {
    if (t.sig == SIGTSTP && t.installed) raise(SIGTSTP);
  }
}

void TerminalMachine::no_terminal(const std::string& why) {
  // The reason may carry TERM's value, which the terminal must not act on.
  const std::string msg = printable_for_terminal(
      notices_.message_prefix + "cannot take over the terminal: " + why + "\n",
      locale_uses_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));
  write_all(2, msg.data(), msg.size());
  std::exit(kNoTerminalStatus);
}

void TerminalMachine::add_terminfo_keys() {
  struct Named {
    const char* cap;
    PcKey key;
  };
  static constexpr Named kCaps[] = {
      {"kcuu1", {0, ext::kUp}},        {"kcud1", {0, ext::kDown}},
      {"kcub1", {0, ext::kLeft}},      {"kcuf1", {0, ext::kRight}},
      {"khome", {0, ext::kHome}},      {"kend", {0, ext::kEnd}},
      {"kpp", {0, ext::kPgUp}},        {"knp", {0, ext::kPgDn}},
      {"kich1", {0, ext::kIns}},       {"kdch1", {0, ext::kDel}},
      {"kcbt", {0, ext::kShiftTab}},   {"kLFT5", {0, ext::kCtrlLeft}},
      {"kRIT5", {0, ext::kCtrlRight}}, {"kHOM5", {0, ext::kCtrlHome}},
      {"kEND5", {0, ext::kCtrlEnd}},   {"kPRV5", {0, ext::kCtrlPgUp}},
      {"kNXT5", {0, ext::kCtrlPgDn}},
  };
  for (const Named& n : kCaps) decoder_.add_sequence(cap(n.cap), n.key);
  for (int f = 1; f <= 10; ++f) {
    const std::string name = "kf" + std::to_string(f);
    decoder_.add_sequence(cap(name.c_str()), extended_key(static_cast<uint8_t>(ext::kF1 + f - 1)));
  }
}

void TerminalMachine::restore() {
  if (!taken_) return;
  const EndSignalsBlocked held;  // delivered once the terminal is back
  // After a stop the terminal has been given back already (and a job in
  // the background must not touch it).
  const bool given_back = g_given_back != 0 || tcgetpgrp(tty_) != getpgrp();
  if (!given_back && entered_) {
    out_.clear();
    writer_->leave(out_);
    send(out_);
    entered_ = false;
  } else if (!given_back) {
    write_all(tty_, g_reset, static_cast<size_t>(g_reset_len));
  }
  g_on_alt = 0;
  if (!given_back) set_modes(tty_, TCSADRAIN, saved_);
  g_tty = -1;
  // Each signal goes back to what it was before the take-over (the copy of
  // standard input keeps its own handlers for the way to the exit).
  for (const TakenSignal& t : taken_signals_) {
    if (t.installed) sigaction(t.sig, &t.before, nullptr);
  }
  taken_signals_.clear();
  ::close(tty_);
  terminfo_release();
  tty_ = -1;
  taken_ = false;
}

// --- Presentation ----------------------------------------------------------------

void TerminalMachine::read_size() {
  auto [rows, cols] = window_size(tty_);
  if (rows <= 0 || cols <= 0) {
    rows = terminfo_number("lines");
    cols = terminfo_number("cols");
  }
  if (rows <= 0 || cols <= 0) {
    rows = kScreenRows;
    cols = kScreenCols;
  }
  term_rows_ = rows;
  term_cols_ = cols;
  writer_->set_size(rows, cols);
  store_leave_bytes();
}

void TerminalMachine::store_leave_bytes() {
  // Into the copy the handler does not use, which then becomes the one.
  const int next = 1 - g_leave_at;
  store(g_leave[next], sizeof g_leave[next], g_leave_len[next], writer_->leave_from_any_state());
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_leave_at = next;
}

void TerminalMachine::send(const std::string& bytes) {
  write_all(tty_, bytes.data(), bytes.size());
}

void TerminalMachine::handle_signals() {
  if (g_resumed) {
    // The stop gave the terminal back.
    g_resumed = 0;
    entered_ = false;
  }
  if (g_winch) {
    g_winch = 0;
    read_size();
  }
}

void TerminalMachine::on_scroll(const WindowScroll& scroll) {
  if (scroll_count_ < scrolls_.size()) {
    scrolls_[scroll_count_++] = scroll;
  } else {
    scrolls_overflowed_ = true;
  }
}

void TerminalMachine::choose_notice() {
  const bool small = term_rows_ < kMinScreenRows || term_cols_ < kMinScreenCols;
  // How to end a wait for a pipe matters more than the terminal's size.
  notice_ = waiting_for_;
  if (small && waiting_for_.empty() && notices_.too_small) {
    notice_ = notices_.too_small(kMinScreenCols, kMinScreenRows, term_cols_, term_rows_);
  }
}

const uint8_t* TerminalMachine::cells_with_notice(const uint8_t* page, TextGeometry g) {
  if (notice_.empty()) return page;
  // The last visible row says why the rest cannot be seen, or what the
  // program waits for. Its bytes are shown as glyphs like any cell.
  noticed_.assign(page, page + g.page_bytes());
  const int row = std::min(term_rows_, g.rows) - 1;
  const int width = std::min(term_cols_, g.cols);
  for (int c = 0; c < width; ++c) {
    const size_t at = g.offset(row, c);
    noticed_[at] = static_cast<size_t>(c) < notice_.size()
                       ? static_cast<uint8_t>(notice_[static_cast<size_t>(c)])
                       : kBlankChar;
    noticed_[at + 1] = kNoticeAttr;
  }
  return noticed_.data();
}

void TerminalMachine::draw_program_screen(const uint8_t* page, TextGeometry g, size_t scrolls) {
  if (!entered_) {
    writer_->enter(out_);
    entered_ = true;
    g_on_alt = 1;
  }
  Frame frame;
  frame.rows = g.rows;
  frame.cols = g.cols;
  frame.cells = cells_with_notice(page, g);
  frame.plane = displayed_plane();
  if (!notice_.empty()) {
    // The notice's row shows its own characters.
    noticed_plane_.assign(frame.plane, frame.plane + g.page_bytes() / kBytesPerCell);
    const size_t row = static_cast<size_t>(std::min(term_rows_, g.rows) - 1);
    std::fill_n(noticed_plane_.begin() + static_cast<std::ptrdiff_t>(row * g.cols), g.cols,
                kPcChar);
    frame.plane = noticed_plane_.data();
  }
  frame.font = &plane_font();
  frame.cursor = cursor();
  frame.monochrome = mode_value() == kMonoTextMode;
  // A page of new rows starts out while the writer plans the rest of it.
  writer_->update(frame, std::span<const WindowScroll>(scrolls_.data(), scrolls), out_,
                  [this](std::string& first) {
                    send(first);
                    first.clear();
                  });
  // Without an alternate screen the way out goes below the last row used.
  if (g != last_geometry_) store_leave_bytes();
}

void TerminalMachine::present() {
  if (!taken_ || g_given_back) return;
  handle_signals();
  const TextGeometry g = text_geometry();
  const size_t bytes = g.page_bytes();
  const uint8_t* page = displayed_page();
  choose_notice();
  // A wait for a pipe before the first page is drawn still shows its notice.
  const bool dos_screen = page_is_blank(page, bytes) && waiting_for_.empty();
  // Scrolls made before the text mode changed size moved another page.
  const size_t scrolls = scrolls_overflowed_ || g != last_geometry_ ? 0 : scroll_count_;
  scroll_count_ = 0;
  scrolls_overflowed_ = false;
  // Nothing to send when the terminal already shows this: the time of the
  // last presentation stays, so that the next change shows at once.
  const bool redraw = entered_ && !writer_->valid();
  if (!redraw && dos_screen == !entered_ && notice_ == last_notice_ && same_as_last(page, g)) {
    return;
  }
  out_.clear();
  bool sent = true;
  if (dos_screen) {
    sent = entered_;
    if (entered_) writer_->leave(out_);
    entered_ = false;
    g_on_alt = 0;
  } else {
    draw_program_screen(page, g, scrolls);
  }
  send(out_);
  last_page_.assign(page, page + bytes);
  last_geometry_ = g;
  last_notice_ = notice_;
  last_cursor_ = cursor();
  if (sent) {
    presented_ = true;
    last_present_ = SteadyClock::now();
  }
}

bool TerminalMachine::same_as_last(const uint8_t* page, TextGeometry g) const {
  const CursorInfo& c = cursor();
  return g == last_geometry_ && last_page_.size() == g.page_bytes() &&
         std::memcmp(page, last_page_.data(), last_page_.size()) == 0 &&
         c.row == last_cursor_.row && c.col == last_cursor_.col &&
         c.start_line == last_cursor_.start_line && c.end_line == last_cursor_.end_line;
}

void TerminalMachine::end_arrivals() {
  if (arriving_input_fd() < 0) return;
  end_input_copy();
  posix.set_growing("");
}

void TerminalMachine::on_file_call() {
  if (!taken_) return;
  if (presented_ &&
      SteadyClock::now() - last_present_ < std::chrono::milliseconds(kPresentEveryMs)) {
    return;
  }
  present();
}

// --- Keyboard --------------------------------------------------------------------

void TerminalMachine::read_input(int timeout_ms, int also_fd) {
  // The wake pipe, when there is one, and the other descriptor, when given,
  // follow the terminal; poll skips a negative descriptor.
  struct pollfd p[3] = {{tty_, POLLIN, 0}, {g_wake[0], POLLIN, 0}, {also_fd, POLLIN, 0}};
  const int ready = ::poll(p, 3, timeout_ms);
  if (ready > 0 && (p[1].revents & POLLIN) != 0) {
    char drain[64];
    while (::read(g_wake[0], drain, sizeof drain) > 0) {
    }
  }
  if (ready > 0 && (p[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    char buf[256];
    ssize_t n = ::read(tty_, buf, sizeof buf);
    if (n > 0) {
      decoder_.feed(std::string_view(buf, static_cast<size_t>(n)));
      last_input_ = SteadyClock::now();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      end(kHangupStatus);  // the terminal has gone away
    }
  }
  // Bytes held for longer than the Esc delay are complete as they stand.
  if (decoder_.pending() &&
      SteadyClock::now() - last_input_ >= std::chrono::milliseconds(kEscDelayMs)) {
    decoder_.timeout();
  }
  PcKey k;
  while (decoder_.next(k)) keys_.push_back(k);
}

void TerminalMachine::wait_for_bytes(int most_ms, int also_fd) {
  int wait_ms = most_ms;
  if (decoder_.pending()) {
    const auto held =
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - last_input_);
    const int esc_ms = std::max(0, kEscDelayMs - static_cast<int>(held.count()));
    wait_ms = wait_ms < 0 ? esc_ms : std::min(wait_ms, esc_ms);
  }
  read_input(wait_ms, also_fd);
}

PcKey TerminalMachine::next_key() {
  present();
  while (keys_.empty()) {
    wait_for_bytes();
    if (g_winch || g_resumed) present();
  }
  PcKey k = keys_.front();
  keys_.pop_front();
  return k;
}

bool TerminalMachine::key_waiting() {
  present();
  read_input(0);
  return !keys_.empty();
}

int TerminalMachine::idle(int timeout_ms) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  for (;;) {
    handle_signals();
    // The page follows the terminal only here, where the program can lay
    // itself out again; keys typed meanwhile stay queued.
    if (set_text_geometry(term_cols_, term_rows_)) return kInputScreenChanged;
    // While a stream arrives without pause the wait below is not reached:
    // keys typed meanwhile are taken here.
    if (arriving_input_fd() >= 0) read_input(0);
    if (!keys_.empty()) return kInputKey;
    // Standard input is copied while the program waits here, never in the
    // middle of its work, so that what it reads of the copy stays put.
    if (copy_arriving_input(kArrivalBytes)) {
      if (arriving_input_fd() < 0) posix.set_growing("");
      return kInputArrived;
    }
    present();
    int wait_ms = -1;
    if (timeout_ms >= 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
      if (left.count() <= 0) return kInputTimedOut;
      wait_ms = static_cast<int>(left.count());
    }
    wait_for_bytes(wait_ms, arriving_input_fd());
  }
}

void TerminalMachine::wait_for_pipe(int fd, const std::string& path, bool writing) {
  const short ready_when = writing ? POLLOUT : POLLIN;
  if (!taken_) {
    struct pollfd p = {fd, ready_when, 0};
    ::poll(&p, 1, -1);
    return;
  }
  std::string name = path;
  if (const size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (notices_.pipe_wait) waiting_for_ = notices_.pipe_wait(name, writing);
  for (;;) {
    present();
    struct pollfd p[3] = {{fd, ready_when, 0}, {tty_, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    const int ready = ::poll(p, g_wake[0] >= 0 ? 3 : 2, decoder_.pending() ? kEscDelayMs : -1);
    if (ready > 0 && (p[0].revents & (ready_when | POLLHUP | POLLERR | POLLNVAL)) != 0) break;
    read_input(0);
    for (const PcKey& k : keys_) {
      for (const EndingKey& e : wait_ending_keys_) {
        if (e.matches(k)) end(e.status);
      }
    }
  }
  waiting_for_.clear();
}

// --- Host ------------------------------------------------------------------------

void TerminalMachine::ring_bell() {
  const std::string bell = caps_bytes({{"bel", 0}});
  if (bell.empty()) {
    write_all(tty_, "\a", 1);  // the ASCII bell, where terminfo names none
  } else {
    send(bell);
  }
}

void TerminalMachine::write_stream(int fd, std::string_view bytes) {
  // A message meant for the DOS screen must land on the terminal's own
  // screen, so what video memory holds is shown first.
  if (taken_) present();
  if (isatty(fd)) {
    // A name or text from a file in a message must not drive the terminal.
    const bool utf8 = taken_ ? utf8_
                             : locale_uses_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                                                std::getenv("LANG"));
    std::string safe = printable_for_terminal(bytes, utf8);
    if (taken_ && (raw_.c_oflag & OPOST) == 0) {
      // The driver adds no carriage return while the terminal is taken.
      std::string lines;
      for (char c : safe) {
        if (c == '\n') lines += '\r';
        lines += c;
      }
      safe.swap(lines);
    }
    write_all(fd, safe.data(), safe.size());
    if (entered_) writer_->invalidate();
  } else {
    write_all(fd, bytes.data(), bytes.size());
  }
}

void TerminalMachine::end(int status) {
  restore();
  std::fflush(nullptr);
  std::exit(status);
}

}  // namespace kivo
