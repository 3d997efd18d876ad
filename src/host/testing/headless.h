// The machine for tests, the PC's test double. It runs the program (or any
// part of it) in-process on a fresh PC: the test chooses the video mode, DOS
// version, environment, initial screen and cursor, and queues keys; it gets
// a working directory of its own, a temporary one on the host's disk or,
// with in_memory(), one in MemoryFiles. Every host file call goes through
// FaultyFiles, so that the test can make chosen calls fail.
//
// The program runs on a thread of its own, strictly taking turns with the
// test: when the program waits for a key and none is queued, or when it
// ends, control returns to the test, which inspects video memory, files,
// standard output and error and the exit status, queues more keys and lets
// it go on. Nothing depends on time.
//
// The program is ended by unwinding its thread (from dos_exit, or when the
// machine is destroyed while the program waits), so program code must not
// swallow exceptions it does not know.
#ifndef KIVO_HOST_TESTING_HEADLESS_H_
#define KIVO_HOST_TESTING_HEADLESS_H_

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "host/host_files.h"
#include "host/machine.h"
#include "host/testing/faulty_files.h"
#include "host/testing/memory_files.h"

namespace kivo {

// The environment a test gives the program: its variables and nothing of
// the process's.
class TestEnvironment final : public Environment {
 public:
  explicit TestEnvironment(std::map<std::string, std::string> vars) : vars_(std::move(vars)) {}
  const char* variable(const char* name) override;
  // Sets or (with null) removes a variable.
  void set(const std::string& name, const char* value);

 private:
  std::map<std::string, std::string> vars_;
};

// The host's clock in the zone that TZ in the test's environment names: the
// process's TZ is set to it for the one conversion.
class TestClock final : public Clock {
 public:
  explicit TestClock(Environment& environment) : environment_(environment) {}
  bool local_time(int64_t seconds, std::tm& out) override;
  // Moves on by step_ms at every reading (standing still by default), so
  // that work which reports after a while does so at a known point.
  uint64_t elapsed_ms() override { return now_ms += step_ms; }
  uint64_t now_ms = 0;
  uint64_t step_ms = 0;

 private:
  Environment& environment_;
};

// Where a headless machine keeps its files.
enum class HeadlessDisk {
  kTemporaryDirectory,  // the host's disk, in a fresh directory removed with the machine
  kMemory,              // MemoryFiles, in a directory of its own; nothing touches the disk
};

// The ports of a headless machine but its console, built before the Machine
// that uses them and destroyed after it.
struct HeadlessHost {
  HeadlessHost(std::map<std::string, std::string> env, HeadlessDisk disk);
  TestEnvironment environment;
  TestClock clock{environment};
  PosixFiles posix;
  MemoryFiles memory;
  bool on_memory;
  FaultyFiles faulty;    // over posix or memory
  std::string dir_path;  // the working directory
};

class HeadlessMachine : private HeadlessHost,
                        private Console,
                        private AllocationGate,
                        public Machine {
 public:
  struct Options {
    uint8_t video_mode = kColourTextMode;
    DosVersion dos_version{5, 0};
    // The only environment the program sees.
    std::map<std::string, std::string> env;
    // The text mode's size, as a terminal of this size would give it.
    int cols = kScreenCols, rows = kScreenRows;
    // The first screen (a page of that size); blank in attribute 07h when
    // empty.
    std::string initial_page;
    uint8_t cursor_row = 0, cursor_col = 0;
    HeadlessDisk disk = HeadlessDisk::kTemporaryDirectory;
    // The code page the display shows: 65001 for a terminal in UTF-8.
    uint16_t display_code_page = kCodePage437;
  };

  HeadlessMachine() : HeadlessMachine(Options{}) {}
  // The options (the defaults when none are given) with the disk in memory.
  static Options in_memory(Options options) {
    options.disk = HeadlessDisk::kMemory;
    return options;
  }
  static Options in_memory() { return in_memory(Options{}); }
  explicit HeadlessMachine(Options options);
  ~HeadlessMachine() override;

  // --- Running ---------------------------------------------------------------
  // Starts the program on the arguments (after wildcard expansion) and lets
  // it run until it waits for a key with none queued, or ends.
  void start(Program program, std::vector<std::string> args = {});
  // Starts it as the terminal machine does, on the names of a host command
  // line (Machine::program_arguments), relative ones in the working
  // directory.
  void start_from_host(Program program, const std::vector<std::string>& host_args) {
    start_expanded(std::move(program), program_arguments(host_args));
  }
  // Lets a waiting program go on with the keys queued since.
  void run();
  bool ended() const { return state_ == State::kEnded; }
  // Whether the program is waiting for a key.
  bool waiting() const { return state_ == State::kWaiting; }
  // Whether it waits in its idle wait, as the viewer does between commands
  // (a dialog or list waits for its key without it).
  bool idle_waiting() const {
    std::lock_guard<std::mutex> lock(mu_);
    return state_ == State::kWaiting && idling_;
  }
  int exit_status() const { return exit_status_; }

  // --- Keys ------------------------------------------------------------------
  // Queues keys by name, separated by blanks ("Down Down Alt-D F7 Esc y");
  // see key_by_name. An unknown name aborts the test.
  void keys(std::string_view names);
  // Queues each byte of the text as the key that types it.
  void text(std::string_view chars);
  // Queues the characters of UTF-8 text as a UTF-8 terminal types them;
  // `ahead` as keys_ahead() marks them.
  void utf8_text(std::string_view chars, bool ahead = false);
  void type_utf8(std::string_view chars) {
    utf8_text(chars);
    run();
  }
  // As keys(), marked as typed ahead: visible to the key-available test at
  // once, as keys typed during a slow operation are.
  void keys_ahead(std::string_view names);
  void press(std::string_view names) {
    keys(names);
    run();
  }
  void type(std::string_view chars) {
    text(chars);
    run();
  }
  size_t keys_queued() const { return queue_.size(); }
  // Runs `watch` on the program's thread each time the program asks for a
  // key (`idling`: in its idle wait), before it takes one or waits. With
  // many keys queued at once it sees the program at every point where a
  // test queuing one key at a time would, without the threads taking turns
  // for each key.
  void watch_key_requests(std::function<void(bool idling)> watch) { watch_ = std::move(watch); }

  // --- The screen's size --------------------------------------------------------
  // Resizes the text mode as a terminal resize does (before the program
  // starts, or while it waits); a program in its idle wait sees the change
  // on the next run(), one waiting for a key when that key comes.
  void resize(int cols, int rows);

  // --- The timer -------------------------------------------------------------
  // Each reading of the PC's timer moves it on by `ms` from now on.
  void set_timer_step_ms(uint64_t ms) { clock.step_ms = ms; }

  // --- Inspection ------------------------------------------------------------
  // A row of the displayed page as its glyphs in UTF-8, all its columns;
  // plane characters as their text (a wide one once).
  std::string row(int r) const;
  // Every row, trailing blanks removed, each ended by a line feed.
  std::string screen() const { return rows(0, text_geometry().rows); }
  // Rows first..first+n-1 the same way.
  std::string rows(int first, int n) const;
  // n character bytes of row r from column c, as stored.
  std::string cells(int r, int c, int n) const;
  uint8_t char_at(int r, int c) const { return displayed_page()[text_geometry().offset(r, c)]; }
  uint8_t attr_at(int r, int c) const { return displayed_page()[text_geometry().offset(r, c) + 1]; }
  CursorInfo cursor_state() const { return cursor(); }
  uint8_t mode() const { return mode_value(); }
  const std::string& out() const { return stdout_; }
  const std::string& err() const { return stderr_; }
  int bells() const { return bells_; }
  // How often the program asked to be suspended.
  int suspensions() const { return suspensions_; }
  // The window scrolls made since the last call, oldest first.
  std::vector<WindowScroll> take_scrolls() { return std::exchange(scrolls_, {}); }
  // The working directory and the host path of a name in it (on the
  // machine's disk, which may be in memory).
  const std::string& dir() const { return dir_path; }
  std::string file(std::string_view name) const { return dir() + "/" + std::string(name); }
  // Writes a file in the working directory; reads one back ("" when there
  // is none).
  void write_file(std::string_view name, std::string_view bytes);
  std::string read_file(std::string_view name) const;
  // Makes a directory, and those above it, in the working directory.
  void make_directory(std::string_view name);
  // Takes the write permission of a file away (on the disk, every write bit,
  // so that it holds for the superuser too).
  void make_read_only(std::string_view name);
  // The names in the working directory, in byte order.
  std::vector<std::string> names() const;
  // Adds bytes at a file's end, and gives a file another name, as another
  // program writing a log and rotating it would.
  void append_file(std::string_view name, std::string_view bytes);
  void rename_file(std::string_view from, std::string_view to);
  // Makes the file the one the machine still writes, as it writes standard
  // input's copy (DosFileStatus::growing), or none. The program's
  // Keyboard::end_arrivals makes it none.
  void set_growing(std::string_view name, bool growing);
  // Lets a program in a timed idle wait (Keyboard::wait_for_input with a
  // time) go on, as when input arrived or the time passed: it sees
  // kInputArrived.
  void arrive();

  // Makes the terminal open on `fd` (a pseudo-terminal of the test's) the
  // one the machine draws on, as far as the disk's files tell (see
  // PosixFiles::set_terminal).
  void use_terminal(int fd) { posix.set_terminal(fd, false); }

  // Sets or (with null) removes a variable of the program's environment;
  // for use before the program reads it.
  void set_env(const std::string& name, const char* value) { environment.set(name, value); }

  // --- Faults ----------------------------------------------------------------
  // The next `times` host calls of the kind whose path contains `path_part`
  // fail with `error`, once `after` of them have passed (see FaultyFiles).
  void fail_host_call(HostCall call, int error, int times = 1, std::string path_part = {},
                      int after = 0) {
    faulty.fail(call, error, times, std::move(path_part), after);
  }
  // Runs `hook` before every host write (see FaultyFiles::before_writes).
  void before_host_writes(std::function<void(const std::string& path)> hook) {
    faulty.before_writes(std::move(hook));
  }
  int host_calls(HostCall call) const { return faulty.calls(call); }
  // Changes to the file tree made through the machine so far (see
  // FaultyFiles::changes): the same number means no file changed.
  int file_changes() const { return faulty.changes(); }
  // Heap allocations fail once `count` more have succeeded.
  void fail_allocations_after(int count) { allocations_left_ = count; }
  // Heap allocations asked for so far (failed ones included).
  int64_t allocations() const { return allocations_; }
  // The largest of them, in bytes.
  size_t largest_allocation() const { return largest_allocation_; }

 private:
  // The console: keys from the queue, the display and streams kept for the
  // test to inspect.
  PcKey next_key() override;
  bool key_waiting() override;
  int idle(int timeout_ms) override;
  void ring_bell() override { ++bells_; }
  void suspend() override { ++suspensions_; }
  void on_scroll(const WindowScroll& scroll) override { scrolls_.push_back(scroll); }
  void end_arrivals() override;
  void write_stream(int fd, std::string_view bytes) override;
  [[noreturn]] void end(int status) override;
  bool allow(size_t bytes) override;

  enum class State { kNone, kRunning, kWaiting, kEnded };
  struct Queued {
    PcKey key;
    bool ahead;
  };

  void start_expanded(Program program, std::vector<std::string> args);
  void queue_names(std::string_view names, bool ahead);
  void program_main(Program program, std::vector<std::string> args);
  bool on_program_thread() const;

  std::string stdout_, stderr_;
  int bells_ = 0;
  int suspensions_ = 0;
  std::vector<WindowScroll> scrolls_;
  std::string growing_;  // the file set_growing made the one the machine writes
  int exit_status_ = -1;
  std::optional<int> allocations_left_;
  size_t largest_allocation_ = 0;
  int64_t allocations_ = 0;  // a machine kept for millions of inputs passes 2^31

  mutable std::mutex mu_;
  std::condition_variable cv_;
  State state_ = State::kNone;
  bool halting_ = false;
  bool idling_ = false;      // the program is in its idle wait
  bool resized_ = false;     // a resize the idle wait has not reported
  bool timed_idle_ = false;  // the idle wait has a time limit
  bool arrived_ = false;     // an arrival the timed idle wait has not reported
  std::deque<Queued> queue_;
  std::function<void(bool)> watch_;
  std::thread program_;
  std::thread::id program_id_;
};

}  // namespace kivo

#endif  // KIVO_HOST_TESTING_HEADLESS_H_
