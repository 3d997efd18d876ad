/*
 * Runs a program on a POSIX terminal: it puts /dev/tty into raw mode, decodes its bytes into PC
 * keystrokes and shows video memory through the presenter. The take-over keeps the terminal's
 * state in members and again in globals, from which the signal handlers give the terminal back
 * when the process is stopped or ended. A resize or a resume leaves a flag that present acts on
 * later. While video memory equals the DOS screen image, the terminal's own screen stays up.
 */
#include "host/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/command_line.h"
#include "host/stdin_copy.h"
#include "host/terminfo.h"

namespace kivo {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEscDelayMs = 25;      // a lone Esc is told from a sequence by this pause
constexpr int kPresentEveryMs = 20;  // during long work
constexpr int kNoTerminalStatus = 3;
constexpr int kHangupStatus = 1;

// What the signal handlers need, set up at the take-over. Only
// async-signal-safe calls touch it from a handler.
int g_tty = -1;
struct termios g_saved;
struct termios g_raw;
char g_leave[512];  // leaves the alternate screen, shows the cursor, resets modes
size_t g_leave_len = 0;
char g_reset[128];  // shows the cursor and resets modes, without leaving a screen
size_t g_reset_len = 0;
char g_enter[128];  // enters the alternate screen again after a stop
size_t g_enter_len = 0;
// Tells the handlers which string gives the terminal back, and whether a resume must enter the
// alternate screen again.
volatile sig_atomic_t g_on_alt = 0;
volatile sig_atomic_t g_winch = 0;
volatile sig_atomic_t g_resumed = 0;

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// Carries on after a short or interrupted write; any other error drops the rest without a report.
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

void give_terminal_back() {
  if (g_on_alt) {
    write_all(g_tty, g_leave, g_leave_len);
  } else {
    write_all(g_tty, g_reset, g_reset_len);
  }
  tcsetattr(g_tty, TCSANOW, &g_saved);
}

void on_end_signal(int sig) {
  give_terminal_back();
  remove_stdin_copy();
  // The signal is blocked while its handler runs, so the raise takes effect on return and ends the
  // process by the signal itself. Destructors do not run then, which is why the clean-up comes
  // first.
  signal(sig, SIG_DFL);
  raise(sig);
}

void on_stop_signal(int) {
  const int saved_errno = errno;
  give_terminal_back();
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  // SIGTSTP is blocked inside its own handler; without this the raise would stay pending and the
  // terminal would be taken back before the stop.
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stopped here until SIGCONT
  signal(SIGTSTP, on_stop_signal);
  tcsetattr(g_tty, TCSANOW, &g_raw);
  if (g_on_alt) write_all(g_tty, g_enter, g_enter_len);
  g_resumed = 1;
  errno = saved_errno;
}

void on_winch(int) {
  g_winch = 1;
}

void install(int sig, void (*handler)(int)) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

std::string cap(const char* name) {
  return terminfo_string(name);
}

// A string that does not fit is left out whole, as part of an escape sequence could garble the
// screen. No ending zero is stored, so the length must go with it.
void store(char* dest, size_t capacity, size_t& len, const std::string& s) {
  len = s.size() < capacity ? s.size() : 0;
  std::memcpy(dest, s.data(), len);
}

[[noreturn]] void no_terminal(const std::string& why) {
  const std::string msg = "kivo: cannot take over the terminal: " + why + "\n";
  write_all(2, msg.data(), msg.size());
  std::exit(kNoTerminalStatus);
}

}  // namespace

TerminalMachine::TerminalMachine() : Machine(posix, "") {
  // A file is loaded into one heap block per line; growing the heap in
  // large steps spares the kernel calls of many small ones.
  mallopt(M_TOP_PAD, 8 << 20);
  // present compares the displayed page with this image to choose between the terminal's own
  // screen and the presenter's.
  blank_page(dos_image_.data());
}

TerminalMachine::~TerminalMachine() {
  restore();
}

void TerminalMachine::run(Program program, int argc, char** argv) {
  std::vector<std::string> expanded = start_program(*this, argc, argv);
  end(program(*this, expanded));
  std::abort();  // end() does not return
}

// --- Take-over -------------------------------------------------------------------

void TerminalMachine::take_over() {
  // taken_ is set last, and the terminal's modes change just before it, so each failure below
  // exits with the modes as they were.
  if (taken_) return;
  // Reaches the terminal even when the standard streams are redirected.
  tty_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty_ < 0) no_terminal(std::string("/dev/tty: ") + std::strerror(errno));
  if (tcgetattr(tty_, &saved_) != 0) no_terminal(std::string("/dev/tty: ") + std::strerror(errno));
  // nl_langinfo reports on the locale set here; without this call it would describe the "C"
  // locale.
  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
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

  decoder_ = KeyDecoder(utf8_);
  add_terminfo_keys();

  // Raw input: every key, Ctrl-C and Ctrl-Z included, arrives as bytes.
  // Output processing stays on so that messages written to the terminal's
  // own screen keep their line ends.
  raw_ = saved_;
  raw_.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                         IXON | IXOFF);
  raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw_.c_cflag |= CS8;
  // A read returns as soon as one byte is there; the Esc delay is timed with poll instead.
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;

  const std::string style_reset = terminfo_with("Ss", 0);
  const std::string reset = cap("sgr0") + cap("cnorm") + style_reset;
  store(g_leave, sizeof g_leave, g_leave_len,
        cap("sgr0") + cap("rmcup") + cap("cnorm") + style_reset);
  store(g_reset, sizeof g_reset, g_reset_len, reset);
  store(g_enter, sizeof g_enter, g_enter_len, cap("smcup"));
  // The globals are filled before the handlers go in, and the handlers go in before raw mode
  // starts, so a signal at any point from then on finds what it needs to undo raw mode.
  g_tty = tty_;
  g_saved = saved_;
  g_raw = raw_;
  for (int sig : kEndSignals) install(sig, on_end_signal);
  install(SIGTSTP, on_stop_signal);
  install(SIGWINCH, on_winch);
  tcsetattr(tty_, TCSADRAIN, &raw_);
  taken_ = true;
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
    // Counts on the codes of F1 to F10 being consecutive: f = 10 gives kF1 + 9.
    decoder_.add_sequence(cap(name.c_str()), extended_key(static_cast<uint8_t>(ext::kF1 + f - 1)));
  }
}

void TerminalMachine::restore() {
  // Both end and the destructor come here, so a second call must do nothing.
  if (!taken_) return;
  presenter_.close();
  g_on_alt = 0;
  // The handlers write to g_tty, so they are removed before it is closed.
  for (int sig : kEndSignals) signal(sig, SIG_DFL);
  signal(SIGTSTP, SIG_DFL);
  signal(SIGWINCH, SIG_DFL);
  write_all(tty_, g_reset, g_reset_len);
  tcsetattr(tty_, TCSADRAIN, &saved_);
  ::close(tty_);
  terminfo_release();
  tty_ = g_tty = -1;
  taken_ = false;
}

// --- Presentation ----------------------------------------------------------------

void TerminalMachine::handle_signals() {
  if (g_winch) {
    // Cleared before the size is read, so that a resize arriving meanwhile sets it again and is
    // not lost.
    g_winch = 0;
    struct winsize ws;
    if (ioctl(tty_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      presenter_.resize(ws.ws_row, ws.ws_col);
    }
  }
  if (g_resumed) {
    g_resumed = 0;
    presenter_.invalidate();
  }
}

void TerminalMachine::present() {
  if (!taken_) return;
  handle_signals();
  const uint8_t* page = displayed_page();
  const bool dos_screen = std::memcmp(page, dos_image_.data(), kPageBytes) == 0;
  // Nothing to send when the terminal already shows this: the time of the
  // last presentation stays, so that the next change shows at once.
  if (!presenter_.needs_redraw() && dos_screen == !presenter_.active() && same_as_last(page)) {
    return;
  }
  bool sent = true;
  if (dos_screen) {
    // With the presenter already inactive nothing is drawn, so this does not count as a
    // presentation.
    sent = presenter_.active();
    presenter_.leave();
    g_on_alt = 0;
  } else {
    if (!presenter_.active()) {
      if (!presenter_.enter(tty_, utf8_)) {
        // Restored first, so that the message is written with the terminal's own modes back.
        restore();
        no_terminal("the terminal cannot show a full screen");
      }
      g_on_alt = 1;
    }
    presenter_.show(page, mode_value() == kMonoTextMode, cursor());
  }
  std::memcpy(last_page_.data(), page, kPageBytes);
  last_cursor_ = cursor();
  if (sent) {
    presented_ = true;
    last_present_ = Clock::now();
  }
}

bool TerminalMachine::same_as_last(const uint8_t* page) const {
  const CursorInfo& c = cursor();
  return std::memcmp(page, last_page_.data(), kPageBytes) == 0 && c.row == last_cursor_.row &&
         c.col == last_cursor_.col && c.start_line == last_cursor_.start_line &&
         c.end_line == last_cursor_.end_line;
}

void TerminalMachine::on_file_call() {
  if (!taken_) return;
  // A call 5 ms after the last presentation returns here; one 20 ms after it presents. Until
  // something has been presented there is no limit.
  if (presented_ && Clock::now() - last_present_ < std::chrono::milliseconds(kPresentEveryMs)) {
    return;
  }
  present();
}

// --- Keyboard --------------------------------------------------------------------

void TerminalMachine::read_input(int timeout_ms) {
  struct pollfd p = {tty_, POLLIN, 0};
  int ready = ::poll(&p, 1, timeout_ms);
  if (ready > 0) {
    char buf[256];
    ssize_t n = ::read(tty_, buf, sizeof buf);
    if (n > 0) {
      decoder_.feed(std::string_view(buf, static_cast<size_t>(n)));
      last_input_ = Clock::now();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      end(kHangupStatus);  // the terminal has gone away
    }
  }
  // Bytes held for longer than the Esc delay are complete as they stand.
  if (decoder_.pending() && Clock::now() - last_input_ >= std::chrono::milliseconds(kEscDelayMs)) {
    decoder_.timeout();
  }
  // One read may complete several keys or none; the queue keeps them in order.
  PcKey k;
  while (decoder_.next(k)) keys_.push_back(k);
}

PcKey TerminalMachine::next_key() {
  present();
  while (keys_.empty()) {
    int wait_ms = -1;
    if (decoder_.pending()) {
      const auto held =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_input_);
      // With an Esc held for 10 ms the wait is 15 ms. After 40 ms the maximum gives 0, since a
      // negative timeout would make poll wait without limit.
      wait_ms = std::max(0, kEscDelayMs - static_cast<int>(held.count()));
    }
    read_input(wait_ms);
    // A signal interrupts the poll without a key, so the screen is brought up to date here rather
    // than at the next call.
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

// --- Host ------------------------------------------------------------------------

void TerminalMachine::ring_bell() {
  if (presenter_.active()) {
    presenter_.beep();
  } else {
    write_all(tty_, "\a", 1);
  }
}

void TerminalMachine::write_stream(int fd, std::string_view bytes) {
  // A message meant for the DOS screen must land on the terminal's own
  // screen, so what video memory holds is shown first.
  if (taken_) present();
  write_all(fd, bytes.data(), bytes.size());
  // ncurses does not know of bytes written past it, so the next presentation must repaint.
  if (presenter_.active() && isatty(fd)) presenter_.invalidate();
}

void TerminalMachine::end(int status) {
  // Comes before the flush, so that buffered output lands on the terminal's own screen.
  restore();
  std::fflush(nullptr);
  std::exit(status);
}

const char* TerminalMachine::env(const char* name) {
  return std::getenv(name);
}

}  // namespace kivo
