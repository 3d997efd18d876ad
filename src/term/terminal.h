// The machine for users: the PC on a POSIX terminal.
//
// The keyboard and screen are /dev/tty, so standard input and output may be
// redirected; the terminal is taken over (raw input, no signals from Ctrl-C)
// at the first video, keyboard or console service, and with no terminal the
// program ends with a message and status 3. The program's screen lives on
// the terminal's alternate screen; whenever page 0 holds the image the
// machine started with (blank, attribute 07h), which stands for the DOS
// screen, the terminal's own screen is shown instead. The screen is shown
// whenever the program waits for or asks about a key, and during long work
// at a file service when video memory changed and 20 ms have passed, by the
// screen writer (screen_writer.h), which is told of every BIOS scroll.
//
// The text mode takes the terminal's size (fit_geometry) before the program
// starts and again in the program's idle wait after a resize, never while
// it waits inside a box: a resize there repaints the screen as it is, cut
// or padded, and the page follows at the next idle wait. A terminal smaller
// than 80x20 shows the part of the screen that fits, its last row giving
// way to a notice of the size needed. A read from a named pipe that has no
// data yet shows what it waits for there too, and the keys the start
// request names end the program meanwhile. The notices' words are the start
// request's (start_request.h).
//
// The terminal is left as it was found on every way out: the end of the
// program, SIGTERM, SIGHUP, SIGINT and SIGQUIT; SIGTSTP gives it back while
// the program is stopped and takes it again on SIGCONT.
#ifndef KIVO_TERM_TERMINAL_H_
#define KIVO_TERM_TERMINAL_H_

#include <signal.h>
#include <termios.h>

#include <array>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_files.h"
#include "host/machine.h"
#include "host/ports.h"
#include "term/key_decoder.h"
#include "term/screen_writer.h"
#include "term/start_request.h"

namespace kivo {

// Whether the locale the environment names for characters (LC_ALL, else
// LC_CTYPE, else LANG) uses UTF-8, by the character set in its name; the
// locale itself is never loaded.
bool locale_uses_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

// The bytes of a message for a terminal with no byte able to act as a
// control sequence: C0 controls other than tab, line feed, carriage return,
// backspace and bell, and DEL, in caret form ("^["); in UTF-8, C1 controls
// and bytes that are not UTF-8 as "?"; otherwise bytes 80h..9Fh as "?".
std::string printable_for_terminal(std::string_view bytes, bool utf8);

// A signal handler the terminal machine installed, with the action it
// replaced, which comes back when the terminal is given back.
struct TakenSignal {
  int sig = 0;
  struct sigaction before {};
  bool installed = false;
};

// The process's file system, environment and clock, built before the
// Machine that uses them.
struct TerminalHost {
  PosixFiles posix;
  ProcessEnvironment environment;
  ProcessClock clock;
};

class TerminalMachine : private TerminalHost, private Console, public Machine, private PipeWaiter {
 public:
  TerminalMachine();
  ~TerminalMachine() override;

  // Prints the request's answer and ends the process with its status, or
  // sets up the request's drives and keys and runs the program on its
  // arguments (after wildcard expansion), then ends the process with the
  // program's status.
  [[noreturn]] void run(Program program, const StartRequest& request);

 private:
  // The console: the terminal's keyboard and screen, the process's streams
  // and its end.
  void take_over() override;
  PcKey next_key() override;
  bool key_waiting() override;
  int idle(int timeout_ms) override;
  void on_file_call() override;
  void end_arrivals() override;
  void on_scroll(const WindowScroll& scroll) override;
  void ring_bell() override;
  void suspend() override;
  void write_stream(int fd, std::string_view bytes) override;
  [[noreturn]] void end(int status) override;

  void present();
  // What the last visible row gives way to now, if anything.
  void choose_notice();
  // The page with the notice over its last visible row.
  const uint8_t* cells_with_notice(const uint8_t* page, TextGeometry g);
  // Shows the program's screen (entering it first) with the scrolls made.
  void draw_program_screen(const uint8_t* page, TextGeometry g, size_t scrolls);
  // Shows what a read from a named pipe waits for, and ends the program on
  // an ending key of the start request typed meanwhile; other keys stay
  // queued for the program.
  void wait_for_pipe(int fd, const std::string& path, bool writing) override;
  bool same_as_last(const uint8_t* page, TextGeometry g) const;
  // Waits for input (see read_input) after showing the screen, and turns
  // the bytes into keys.
  void wait_for_bytes(int most_ms = -1, int also_fd = -1);
  // Writes all of the bytes to the terminal.
  void send(const std::string& bytes);
  // Queries the terminal's size.
  void read_size();
  // Prepares what the signal handlers write to give the terminal back.
  void store_leave_bytes();
  void handle_signals();
  // Reads what the terminal has sent, waiting up to timeout_ms (-1: until
  // something arrives or a signal interrupts), or until also_fd (when not
  // -1) can be read.
  void read_input(int timeout_ms, int also_fd = -1);
  void restore();
  // Ends the program, the take-over having failed for the reason given.
  [[noreturn]] void no_terminal(const std::string& why);
  void add_terminfo_keys();

  TerminalNotices notices_;
  std::vector<EndingKey> wait_ending_keys_;
  bool taken_ = false;
  int tty_ = -1;
  std::vector<TakenSignal> taken_signals_;
  struct termios saved_ {};
  struct termios raw_ {};
  bool utf8_ = true;
  KeyDecoder decoder_{true};
  std::deque<PcKey> keys_;
  std::optional<ScreenWriter> writer_;
  bool entered_ = false;  // the program's screen is shown
  bool presented_ = false;
  // The BIOS scrolls since the last presentation; when more come than fit,
  // the writer is told none.
  std::array<WindowScroll, 8> scrolls_{};
  size_t scroll_count_ = 0;
  bool scrolls_overflowed_ = false;
  std::string out_;
  std::chrono::steady_clock::time_point last_present_;
  std::chrono::steady_clock::time_point last_input_;
  int term_rows_ = kScreenRows, term_cols_ = kScreenCols;  // the terminal's size
  std::vector<uint8_t> last_page_;                         // what the last presentation showed
  TextGeometry last_geometry_;
  std::string notice_;                    // over the last visible row, when not empty
  std::string last_notice_;               // ... as the last presentation showed it
  std::string waiting_for_;               // the notice of a wait for a named pipe
  std::vector<uint8_t> noticed_;          // the page with the notice over its last visible row
  std::vector<PlaneChar> noticed_plane_;  // the plane with the notice's row cleared
  CursorInfo last_cursor_;
};

}  // namespace kivo

#endif  // KIVO_TERM_TERMINAL_H_
