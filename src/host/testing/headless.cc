/*
 * Implements the test machine: its file and clock ports, the hand-over between test and program,
 * the key queue and the helpers that inspect the result. Test and program threads share state_,
 * the queue and the wake-up flags under mu_, and cv_ announces each change of turn. start and run
 * set kRunning and block until the program sets kWaiting, in next_key or idle, or kEnded, in
 * program_main. A program is stopped early by throwing ProgramHalt on its own thread, which
 * program_main catches.
 */
#include "host/testing/headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/cp437.h"
#include "host/unicode.h"

namespace kivo {
namespace {

// Unwinds the program's thread when the program ends. Private to this file:
// nothing outside catches it.
struct ProgramHalt {};

// Stops the whole process from whichever thread calls it, so code after a failed check can rely on
// the check having held.
[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "headless machine: %s\n", why.c_str());
  std::abort();
}

}  // namespace

// The pointer leads into the map's own string, so it holds until that variable is set again or
// removed.
const char* TestEnvironment::variable(const char* name) {
  auto it = vars_.find(name);
  return it == vars_.end() ? nullptr : it->second.c_str();
}

void TestEnvironment::set(const std::string& name, const char* value) {
  if (value == nullptr) {
    vars_.erase(name);
  } else {
    vars_[name] = value;
  }
}

bool TestClock::local_time(int64_t seconds, std::tm& out) {
  // The host library reads TZ from the process's environment, which is not
  // the program's here: it is set to the program's value for the one
  // conversion.
  const char* wanted = environment_.variable("TZ");
  const char* current = std::getenv("TZ");
  const bool had = current != nullptr;
  // Copied because setenv and unsetenv may invalidate the pointer that getenv gave.
  const std::string saved = had ? current : "";
  // True when both are unset or both hold the same text; the process's environment is then left
  // alone.
  const bool same = wanted == nullptr ? !had : had && saved == wanted;
  if (!same) {
    if (wanted != nullptr) {
      setenv("TZ", wanted, 1);
    } else {
      unsetenv("TZ");
    }
  }
  // localtime_r is not required to read TZ itself, so tzset runs even when the variable already
  // matches.
  tzset();
  const time_t t = static_cast<time_t>(seconds);
  const bool ok = localtime_r(&t, &out) != nullptr;
  if (!same) {
    if (had) {
      setenv("TZ", saved.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  return ok;
}

// faulty's initialiser reads on_memory and binds to posix or memory, so all three must stay
// declared before it in HeadlessHost.
HeadlessHost::HeadlessHost(std::map<std::string, std::string> env, HeadlessDisk disk)
    : environment(std::move(env)),
      on_memory(disk == HeadlessDisk::kMemory),
      faulty(on_memory ? static_cast<HostFiles&>(memory) : posix) {
  if (on_memory) {
    dir_path = "/headless-pc";
    if (memory.make_directories(dir_path) != 0) die("cannot make the working directory");
    return;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/headless-pc-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy of the
  // pattern.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) die("cannot make a temporary directory");
  dir_path = buf.data();
}

HeadlessMachine::HeadlessMachine(Options options)
    : HeadlessHost(std::move(options.env), options.disk),
      Machine(MachinePorts{faulty, *this, environment, clock, this}, dir_path) {
  set_mode_value(options.video_mode);
  set_dos_version(options.dos_version);
  set_display_code_page(options.display_code_page);
  set_text_geometry(options.cols, options.rows);
  // Must follow set_text_geometry, since the page is checked against the size of the chosen
  // columns and rows.
  if (!options.initial_page.empty()) {
    const size_t bytes = text_geometry().page_bytes();
    if (options.initial_page.size() != bytes) die("initial page must fill the screen");
    std::memcpy(video(options.video_mode == kMonoTextMode ? kMonoSegment : kColourSegment).page0(),
                options.initial_page.data(), bytes);
  }
  CursorInfo c = cursor();
  c.row = options.cursor_row;
  c.col = options.cursor_col;
  if (options.video_mode == kMonoTextMode) {
    c.start_line = kMonoCursorStart;
    c.end_line = kMonoCursorEnd;
  }
  set_cursor_value(c);
}

// A program blocked in next_key or idle sees halting_ and throws ProgramHalt, which unwinds it to
// program_main. The join comes before the directory is removed and the members are destroyed, as
// the program may use both while it unwinds.
HeadlessMachine::~HeadlessMachine() {
  if (program_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      halting_ = true;
    }
    cv_.notify_all();
    program_.join();
  }
  if (!on_memory) {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_path, ec);
  }
}

// --- Running -------------------------------------------------------------------

void HeadlessMachine::start(Program program, std::vector<std::string> args) {
  start_expanded(std::move(program), expand_arguments(args));
}

// mu_ is held while the thread is created, so program_main cannot get past its first lock until
// the wait below releases it. The wait ends when the program needs input or has ended.
void HeadlessMachine::start_expanded(Program program, std::vector<std::string> expanded) {
  if (state_ != State::kNone) die("start called twice");
  std::unique_lock<std::mutex> lock(mu_);
  state_ = State::kRunning;
  program_ =
      std::thread(&HeadlessMachine::program_main, this, std::move(program), std::move(expanded));
  cv_.wait(lock, [this] { return state_ != State::kRunning; });
}

void HeadlessMachine::program_main(Program program, std::vector<std::string> args) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    program_id_ = std::this_thread::get_id();
  }
  int status = 0;
  bool returned = false;
  try {
    status = program(*this, args);
    returned = true;
  } catch (const ProgramHalt&) {
  }
  std::lock_guard<std::mutex> lock(mu_);
  // After ProgramHalt the status stays as end() stored it, or at its initial -1 when the
  // destructor stopped the program.
  if (returned) exit_status_ = status;
  state_ = State::kEnded;
  cv_.notify_all();
}

void HeadlessMachine::run() {
  std::unique_lock<std::mutex> lock(mu_);
  // Returns at once when nothing would wake the program; handing over the turn then would leave
  // both threads waiting for good. A resize or an arrival counts just in the idle wait, because
  // next_key wakes for keys alone.
  if (state_ != State::kWaiting || (queue_.empty() && !(idling_ && (resized_ || arrived_)))) return;
  state_ = State::kRunning;
  cv_.notify_all();
  cv_.wait(lock, [this] { return state_ != State::kRunning; });
}

bool HeadlessMachine::on_program_thread() const {
  return program_id_ == std::this_thread::get_id();
}

PcKey HeadlessMachine::next_key() {
  // Called before mu_ is taken, so the hook may itself use methods that lock it, such as keys().
  if (watch_) watch_(false);
  std::unique_lock<std::mutex> lock(mu_);
  if (queue_.empty()) {
    if (!on_program_thread()) die("a key was read with none queued outside a program run");
    state_ = State::kWaiting;
    cv_.notify_all();
    // A queued key is not enough: the program sleeps on until run() sets kRunning, so a test can
    // queue several keys before any is taken.
    cv_.wait(lock, [this] { return halting_ || (state_ == State::kRunning && !queue_.empty()); });
    if (halting_) {
      lock.unlock();
      throw ProgramHalt{};
    }
  }
  PcKey k = queue_.front().key;
  queue_.pop_front();
  return k;
}

// No real time passes here. A timeout of 0 polls, a positive one makes a wait that arrive() can
// end, and a negative one waits for a key or a resize. When several are pending, a key is reported
// before an arrival and an arrival before a resize.
int HeadlessMachine::idle(int timeout_ms) {
  if (watch_) watch_(true);
  std::unique_lock<std::mutex> lock(mu_);
  resized_ = false;  // the program lays itself out on what it sees now
  if (!queue_.empty()) return kInputKey;
  if (timeout_ms == 0) return kInputTimedOut;
  if (!on_program_thread()) die("an idle wait with no key queued outside a program run");
  state_ = State::kWaiting;
  idling_ = true;
  timed_idle_ = timeout_ms > 0;
  arrived_ = false;
  cv_.notify_all();
  cv_.wait(lock, [this] {
    return halting_ || (state_ == State::kRunning && (!queue_.empty() || resized_ || arrived_));
  });
  idling_ = timed_idle_ = false;
  if (halting_) {
    lock.unlock();
    throw ProgramHalt{};
  }
  if (!queue_.empty()) return kInputKey;
  if (arrived_) {
    arrived_ = false;
    return kInputArrived;
  }
  resized_ = false;
  return kInputScreenChanged;
}

// Does nothing unless the program is in a timed idle wait. The lock's scope closes before run(),
// which takes the same non-recursive mutex.
void HeadlessMachine::arrive() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (state_ != State::kWaiting || !timed_idle_) return;
    arrived_ = true;
  }
  run();
}

void HeadlessMachine::resize(int cols, int rows) {
  std::lock_guard<std::mutex> lock(mu_);
  if (state_ == State::kRunning) die("resize while the program runs");
  // Only records the change; the program stays asleep until run().
  if (set_text_geometry(cols, rows)) resized_ = true;
}

// Looks at the front key alone: after keys("Down") and keys_ahead("Esc") this is false until Down
// has been read.
bool HeadlessMachine::key_waiting() {
  std::lock_guard<std::mutex> lock(mu_);
  return !queue_.empty() && queue_.front().ahead;
}

// Stores the status before unwinding, since program_main does not set one for a program that did
// not return.
void HeadlessMachine::end(int status) {
  exit_status_ = status;
  if (!on_program_thread()) die("the program ended outside a program run");
  throw ProgramHalt{};
}

// --- Keys ----------------------------------------------------------------------

void HeadlessMachine::queue_names(std::string_view names, bool ahead) {
  std::lock_guard<std::mutex> lock(mu_);
  size_t i = 0;
  while (i < names.size()) {
    // Blanks are skipped one at a time, so leading, trailing or doubled ones give no empty name.
    if (names[i] == ' ') {
      ++i;
      continue;
    }
    size_t j = names.find(' ', i);
    if (j == std::string_view::npos) j = names.size();
    std::string_view name = names.substr(i, j - i);
    std::optional<PcKey> k = key_by_name(name);
    if (!k) die("unknown key name: " + std::string(name));
    queue_.push_back({*k, ahead});
    i = j;
  }
}

void HeadlessMachine::keys(std::string_view names) {
  queue_names(names, false);
}
void HeadlessMachine::keys_ahead(std::string_view names) {
  queue_names(names, true);
}

// Bytes are not decoded: a character that takes two bytes in UTF-8 becomes two keys. utf8_text
// queues one key for each character.
void HeadlessMachine::text(std::string_view chars) {
  std::lock_guard<std::mutex> lock(mu_);
  for (char c : chars) queue_.push_back({key_for_char(static_cast<uint8_t>(c)), false});
}

void HeadlessMachine::utf8_text(std::string_view chars, bool ahead) {
  std::lock_guard<std::mutex> lock(mu_);
  for (size_t i = 0; i < chars.size();) {
    const Utf8Char c = decode_utf8(chars, i);
    i += static_cast<size_t>(c.length);
    if (c.cp < 0x80) {
      queue_.push_back({key_for_char(static_cast<uint8_t>(c.cp)), ahead});
    } else {
      // The key carries the code point along with its code page 437 character, which is 0 when
      // that page has none.
      queue_.push_back({PcKey{cp437_from_unicode(c.cp).value_or(0), 0, c.cp}, ahead});
    }
  }
}

// --- Inspection ----------------------------------------------------------------

std::string HeadlessMachine::row(int r) const {
  std::string out;
  const TextGeometry g = text_geometry();
  const PlaneChar* plane = displayed_plane() + static_cast<size_t>(r) * g.cols;
  const PlaneFont& font = plane_font();
  for (int c = 0; c < g.cols; ++c) {
    // As the terminal shows the plane: a wide character whose right half is
    // gone as a blank, a right half alone as the PC character beneath.
    const PlaneChar p = plane[c];
    // The wide character before it has already been written for both columns.
    if (p == kWideRightHalf && c > 0 && font.cells(plane[c - 1]) == 2) continue;
    if (p != kPcChar && p != kWideRightHalf && !font.text(p).empty()) {
      // With a wide character in column 3 and its right half in column 4, column 3 gives the text
      // and column 4 nothing. If column 4 has been overwritten, column 3 gives a blank and column
      // 4 its own character. A wide character in the last column has no room for its half and is a
      // blank too.
      const bool whole = font.cells(p) == 1 || (c + 1 < g.cols && plane[c + 1] == kWideRightHalf);
      out += whole ? std::string(font.text(p)) : std::string(" ");
      continue;
    }
    append_utf8(out, cp437_glyph(char_at(r, c)));
  }
  return out;
}

std::string HeadlessMachine::rows(int first, int n) const {
  std::string out;
  for (int r = first; r < first + n; ++r) {
    std::string line = row(r);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    // Added for blank rows as well, so the result has exactly n lines.
    out += '\n';
  }
  return out;
}

std::string HeadlessMachine::cells(int r, int c, int n) const {
  std::string out;
  for (int i = c; i < c + n; ++i) out += static_cast<char>(char_at(r, i));
  return out;
}

// Goes straight to the memory or the disk and not through faulty, so the test's own writes meet no
// fault rule and do not count in file_changes().
void HeadlessMachine::write_file(std::string_view name, std::string_view bytes) {
  if (on_memory) {
    if (memory.put(file(name), bytes) != 0) die("cannot write " + file(name));
    return;
  }
  std::ofstream f(file(name), std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) die("cannot write " + file(name));
}

// A missing file and an empty one both read as "".
std::string HeadlessMachine::read_file(std::string_view name) const {
  if (on_memory) return memory.get(file(name)).value_or("");
  std::ifstream f(file(name), std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void HeadlessMachine::make_directory(std::string_view name) {
  if (on_memory) {
    if (memory.make_directories(file(name)) != 0) die("cannot make " + file(name));
    return;
  }
  std::error_code ec;
  // A directory that already exists is no error.
  std::filesystem::create_directories(file(name), ec);
  if (ec) die("cannot make " + file(name));
}

void HeadlessMachine::append_file(std::string_view name, std::string_view bytes) {
  if (on_memory) {
    if (memory.append(file(name), bytes) != 0) die("cannot append to " + file(name));
    return;
  }
  std::ofstream f(file(name), std::ios::binary | std::ios::app);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) die("cannot append to " + file(name));
}

void HeadlessMachine::rename_file(std::string_view from, std::string_view to) {
  if (on_memory) {
    if (memory.rename(file(from), file(to)) != 0) die("cannot rename " + file(from));
    return;
  }
  std::error_code ec;
  std::filesystem::rename(file(from), file(to), ec);
  if (ec) die("cannot rename " + file(from));
}

void HeadlessMachine::set_growing(std::string_view name, bool growing) {
  // Keeps the name so that end_arrivals can later unmark the same file.
  growing_ = growing ? std::string(name) : std::string();
  if (on_memory) {
    if (memory.set_growing(file(name), growing) != 0) die("cannot mark " + file(name));
    return;
  }
  posix.set_growing(growing ? file(name) : std::string());
}

void HeadlessMachine::end_arrivals() {
  // Passes a copy because set_growing assigns growing_ before its last use of name, and a view
  // into growing_ would change under it.
  if (!growing_.empty()) set_growing(std::string(growing_), false);
}

void HeadlessMachine::make_read_only(std::string_view name) {
  if (on_memory) {
    if (memory.set_writable(file(name), false) != 0) die("cannot protect " + file(name));
    return;
  }
  std::error_code ec;
  // Removes just the write bits and keeps the others: mode 0644 becomes 0444.
  std::filesystem::permissions(file(name),
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove, ec);
  if (ec) die("cannot protect " + file(name));
}

std::vector<std::string> HeadlessMachine::names() const {
  std::vector<std::string> out;
  if (on_memory) {
    memory.names(dir_path, out);
    return out;
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir_path)) {
    out.push_back(entry.path().filename().string());
  }
  // directory_iterator gives entries in no particular order.
  std::sort(out.begin(), out.end());
  return out;
}

// --- Host ----------------------------------------------------------------------

void HeadlessMachine::write_stream(int fd, std::string_view bytes) {
  (fd == 2 ? stderr_ : stdout_).append(bytes);
}

// Counts and measures the request before deciding, so refused ones are included. After
// fail_allocations_after(2) the count goes 2, 1, 0; the third request is refused, and so are later
// ones, as the count stays at 0. With no limit set, every request passes.
bool HeadlessMachine::allow(size_t bytes) {
  ++allocations_;
  largest_allocation_ = std::max(largest_allocation_, bytes);
  if (!allocations_left_) return true;
  if (*allocations_left_ == 0) return false;
  --*allocations_left_;
  return true;
}

}  // namespace kivo
