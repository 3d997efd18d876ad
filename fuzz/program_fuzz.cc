// The whole program on the headless machine, over a small fuzzed file and a
// fuzzed delete-string file, driven by a fuzzed sequence of keys and screen
// resizes, now and then with the heap failing after a chosen number of
// blocks or on a display that shows UTF-8. After every key:
// - between commands: the table has its shape (the file lines, the
//   end-of-file line at the line count, an empty entry after it), no line
//   is longer than the read limit, top_line >= 0, the marker row is inside
//   the page and the page inside the screen, the marks index the table, and
//   a page the viewer drew step by step is the page a full redraw draws;
// - always: no file changed unless the command under way is F1 (export) or
//   F2 (save the settings), a save leaves exactly the 164-byte record and no
//   other file, and nothing was drawn outside page 0 of video memory;
// - when a command has ended: no new file of an export or save is left
//   ("*.$$$"); an F1 answered "append" leaves every file beginning with the
//   bytes it had; an F1 that reported an output error left every file as it
//   was (the target of an append aside); a write skipped at the
//   critical-error box was reported ("File Output Error", "Settings not
//   saved"), and so was a skipped read of a load ("partial file loaded");
//   while F1 appends, another program appends a line of its own before
//   each of its writes, and every such line is still there.
// Now and then writes and the text files' reads fail with a device fault,
// so that the critical-error box comes up and the fuzzed keys answer it.
//
// Input: the text file, the delete-string file and, when the start-up
// choices ask for one, the configuration file (each a string as
// FuzzedInput takes it), the keys (one byte each), and (from the end) the
// start-up choices and the faults.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.h"
#include "app/kivo.h"
#include "config/settings.h"
#include "fuzzed_input.h"
#include "host/testing/headless.h"
#include "invariants.h"

namespace kivo {
namespace {

constexpr uint8_t kResizeByte = 0x7F;
constexpr const char* kConfigName = "KIVO.CFG";

// Keys by byte: the keys of the viewer's command table, then these: the
// answers and the typing of the commands' dialogs, keys without a command,
// and the moves and marks once more. Bytes 0x40 to 0x7E type their
// character, except the path separators, so that no typed name leads out of
// the machine's directory. (make_seeds.py reads this list and the table's
// names to write its inputs.)
constexpr const char* kOtherKeys[] = {
    "Enter",     "Esc",    "Backspace", "Space", "y",  "n",   "o",  "*",         ".",
    "0",         "1",      "2",         "5",     "9",  "Ins", "F4", "Shift-Tab", "Ctrl-PgUp",
    "Ctrl-PgDn", "Alt-F1", "Ctrl-C",    "Down",  "Up", "F7",  "F8",
};

constexpr TextGeometry kSizes[] = {{80, 25}, {80, 20}, {100, 30}, {132, 50}, {255, 60}};

const std::vector<std::string_view>& key_names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const Command& c : command_table()) out.push_back(c.name);
    out.insert(out.end(), std::begin(kOtherKeys), std::end(kOtherKeys));
    return out;
  }();
  return names;
}

// The name of the key a byte stands for.
std::string key_for_byte(uint8_t b) {
  if (b >= 0x40 && b < 0x7F) return std::string(1, b == '\\' ? '_' : static_cast<char>(b));
  const std::vector<std::string_view>& names = key_names();
  return std::string(names[(b & 0x7F) % names.size()]);
}

using Files = std::map<std::string, std::string>;

Files files_in(const std::string& dir) {
  Files out;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec)) {
    const std::string name = e.path().string().substr(dir.size());
    if (!e.is_regular_file()) {
      out[name] = "<not a file>";
      continue;
    }
    std::ifstream f(e.path(), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    out[name] = s.str();
  }
  return out;
}

class Session {
 public:
  explicit Session(HeadlessMachine::Options options) : m(std::move(options)) {
    m.set_env("HOME", m.dir().c_str());
    m.set_env("PATH", "/nonexistent");
    m.before_host_writes([this](const std::string& path) { other_writer(path); });
  }

  // Another program appending to the file an F1 appends to.
  static constexpr std::string_view kOtherLine = "\x01another program's line\x02\n";
  void other_writer(const std::string& path) {
    if (!appending) return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return;
    if (::write(fd, kOtherLine.data(), kOtherLine.size()) ==
        static_cast<ssize_t>(kOtherLine.size())) {
      ++other_lines[path.substr(m.dir().size())];
    }
    ::close(fd);
  }
  static int count_of(const std::string& bytes, std::string_view what) {
    int n = 0;
    for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++n;
    return n;
  }

  void fill_canary() {
    const size_t page = m.text_geometry().page_bytes();
    kivo::fill_canary(m.video(kColourSegment).page0() + page, kSegmentBytes - page);
  }
  void check_canary() {
    const size_t page = m.text_geometry().page_bytes();
    check(canary_intact(m.video(kColourSegment).page0() + page, kSegmentBytes - page),
          "written past page 0");
  }

  // The run's state between commands.
  void check_between_commands() {
    if (live == nullptr) return;
    const Kivo& k = *live;
    check_table_shape(k.lines, k.line_count);
    const ViewState& v = k.view;
    const TextGeometry g = m.text_geometry();
    check(v.top_line >= 0, "top line negative");
    check(v.page_first_row >= 0 && v.page_first_row <= v.page_last_row && v.page_last_row < g.rows,
          "page outside the screen");
    check(v.marker_row >= 0 && v.marker_row <= v.page_last_row - v.page_first_row,
          "marker row outside the page");
    check(v.mark_start >= 0 && v.mark_start < kTableEntries && v.mark_stop >= 0 &&
              v.mark_stop < kTableEntries,
          "marks outside the table");
    check(v.column_offset >= 0, "column offset negative");
    check_page_against_full_redraw();
  }

  // The page the viewer has just drawn, when it drew it step by step (a
  // page drawn in full is what the check would draw).
  void check_page_against_full_redraw() {
    const Page::Counts now = live->page.counts();
    const bool stepwise = now.marker_only != drawn.marker_only || now.scroll != drawn.scroll;
    drawn = now;
    if (!stepwise) return;
    const std::string difference =
        full_redraw_difference(live->screen, live->settings, live->view, live->lines);
    if (difference.empty()) return;
    std::fprintf(stderr, "the page differs from a full redraw at %s\n", difference.c_str());
    fail("page drawn step by step differs from a full redraw");
  }

  // Whether a box's text row holds the text: the middle row of the boxes
  // of messages (rows 10 to 12) or of the bottom box. Only those rows are
  // read, as stored, so that the check costs next to nothing at each key.
  KIVO_NO_COVERAGE bool shows(const char* text, bool bottom = false) {
    const TextGeometry g = m.text_geometry();
    const uint8_t* cell = m.video(kColourSegment).page0() + g.offset(bottom ? g.rows - 2 : 11, 5);
    char chars[72];
    for (size_t i = 0; i + 1 < sizeof chars; ++i) chars[i] = static_cast<char>(cell[2 * i]);
    chars[sizeof chars - 1] = '\0';
    return std::strstr(chars, text) != nullptr;
  }

  // What was shown while a command ran.
  KIVO_NO_COVERAGE void note_screen() {
    if (exporting && shows("O)verwrite, A)ppend or E)xit?", true)) {
      const size_t left = m.keys_queued();
      const std::string& next = left > 0 ? queued[queued.size() - left] : std::string();
      if (next == "a" || next == "A") appending = true;
    }
    if (shows("File Output Error")) told_output_error = true;
    if (shows("Settings not saved")) told_not_saved = true;
    if (shows("partial file loaded")) told_partial = true;
  }

  // What must hold once a command (or the start) has ended.
  void check_command_end() {
    const SkippedTransfers& now = m.skipped_transfers();
    if (now.writes > skipped.writes) {
      check(told_output_error || told_not_saved, "a skipped write passed for success");
    }
    if (now.reads > skipped.reads) check(told_partial, "a skipped read passed for a whole load");
    for (const auto& [name, bytes] : files) {
      check(!name.ends_with(".$$$"), "a new file of an export or save was left");
    }
    if (exporting) {
      for (const auto& [name, bytes] : before_command) {
        const auto it = files.find(name);
        check(it != files.end(), "F1 removed a file");
        if (appending) {
          check(it->second.starts_with(bytes), "F1 appending lost a file's bytes");
          const auto other = other_lines.find(name);
          check(count_of(it->second, kOtherLine) - count_of(bytes, kOtherLine) ==
                    (other == other_lines.end() ? 0 : other->second),
                "F1 appending lost another program's line");
        } else if (told_output_error) {
          check(it->second == bytes, "F1 that failed changed a file");
        }
      }
      if (told_output_error && !appending) {
        check(files.size() == before_command.size(), "F1 that failed left a new file");
      }
    }
    skipped = now;
    exporting = appending = told_output_error = told_not_saved = told_partial = false;
    other_lines.clear();
  }

  // What must hold after every key: nothing drawn outside page 0 and no
  // file changed unless the command under way may write. The tree is read
  // again only when the machine's file layer has passed on a call that can
  // change it.
  void check_after_key() {
    check_canary();
    if (m.file_changes() == changes) return;
    changes = m.file_changes();
    Files now = files_in(m.dir());
    if (now == files) return;
    check(writing, "a file changed outside F1 and F2");
    if (saving) {
      // The save's new file stands beside the settings until the save ends
      // (a critical-error box may ask meanwhile); the end of the command
      // checks that none is left.
      const std::string config = std::string("/") + kConfigName;
      const auto others = [&config](const Files& tree) {
        Files out = tree;
        std::erase_if(out, [&config](const auto& f) {
          return f.first == config || f.first.ends_with(".$$$");
        });
        return out;
      };
      check(others(now) == others(files), "F2 changed a file other than the settings");
      const auto was = files.find(config);
      const auto is = now.find(config);
      if (is != now.end() && (was == files.end() || was->second != is->second)) {
        check(is->second.size() == kSettingsBytes, "F2 left a file that is not the record");
      }
      check(is != now.end() || was == files.end(), "F2 removed the settings");
    }
    files = std::move(now);
  }

  // Watches the program's key requests (see watch_key_requests): each one
  // comes after the key before it has been dealt with. One in the idle wait
  // is between commands; the read that follows it takes the key that ended
  // the wait, which starts the next command. Nothing has been dealt with
  // between the two, so that read needs no checks of its own (what a stray
  // write or a file change leaves is still there at the next request).
  void on_key_request(bool idling) {
    const bool after_idle = idle_request;
    idle_request = idling;
    if (idling) {
      check_after_key();
      check_command_end();
      check_between_commands();
      return;
    }
    if (!after_idle) {
      check_after_key();
      note_screen();
      return;
    }
    const size_t left = m.keys_queued();
    if (left == 0) return;  // the read waits: no command key
    const std::string& key = queued[queued.size() - left];
    writing = key == "F1" || key == "F2";
    saving = key == "F2";
    exporting = key == "F1";
    if (exporting) before_command = files;
  }

  Kivo* live = nullptr;
  Page::Counts drawn;      // the page's draws when it was last checked
  Files files;             // the tree as last read
  int changes = 0;         // the file layer's change count when it was read
  bool writing = false;    // the command under way may write files
  bool saving = false;     // ... and it is F2
  bool exporting = false;  // ... and it is F1
  Files before_command;    // the tree when the F1 under way began
  bool appending = false;  // its question was answered "append"
  // What the command under way (or the start) has shown.
  bool told_output_error = false, told_not_saved = false, told_partial = false;
  SkippedTransfers skipped;                // the machine's count when the command began
  std::map<std::string, int> other_lines;  // written by the other program, by name
  std::vector<std::string> queued;         // the keys queued since the last resize
  bool idle_request = false;               // the last key request was the idle wait
  // Last, so that it goes first: the program's thread ends while what the
  // watcher uses is still there.
  HeadlessMachine m;
};

// Device faults: bits 0-1 how many writes fail, after bits 6-7 of them
// passed, with bits 4-5 choosing the error; bits 2-3 how many reads of the
// text files fail.
void inject_faults(HeadlessMachine& m, uint8_t faults) {
  constexpr int kWriteErrors[] = {EIO, EIO, EROFS, ENOSPC};
  if ((faults & 3) != 0) {
    m.fail_host_call(HostCall::kWrite, kWriteErrors[(faults >> 4) & 3], faults & 3, "",
                     (faults >> 6) & 3);
  }
  if ((faults & 0x0C) != 0) m.fail_host_call(HostCall::kRead, EIO, (faults >> 2) & 3, ".txt");
}

}  // namespace
}  // namespace kivo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kivo;
  FuzzedInput in(data, size);
  const uint8_t flags = in.take<uint8_t>();
  const uint8_t heap_blocks = in.take<uint8_t>();
  const uint8_t faults = in.take<uint8_t>();
  const std::string text = in.take_string(4096);
  const std::string deletes = in.take_string(256);
  const std::string config = (flags & 0x08) != 0 ? in.take_string(200) : std::string();
  const std::vector<uint8_t> keys = in.take_rest();

  HeadlessMachine::Options options;
  size_t size_index = flags % std::size(kSizes);
  options.cols = kSizes[size_index].cols;
  options.rows = kSizes[size_index].rows;
  // 1 in 4 inputs: a display that shows UTF-8, where UTF-8 text opens as
  // UTF-8 pages.
  if ((flags & 0xC0) == 0x40) options.display_code_page = kCodePageUtf8;
  Session session(options);
  HeadlessMachine& m = session.m;
  m.write_file("t.txt", text);
  m.write_file("x.del", deletes);
  if ((flags & 0x10) != 0) m.write_file("u.txt", "one\ntwo\n\n\nthree\n");
  if ((flags & 0x08) != 0) m.write_file(kConfigName, config);
  std::vector<std::string> args = {"t.txt"};
  if ((flags & 0x20) != 0) args.push_back("*.txt");
  // 1 in 4 inputs: the heap fails after that many more blocks.
  if ((flags & 0xC0) == 0xC0) m.fail_allocations_after(heap_blocks);
  inject_faults(m, faults);
  session.fill_canary();

  session.files = files_in(m.dir());
  session.changes = m.file_changes();
  m.watch_key_requests([&session](bool idling) { session.on_key_request(idling); });
  m.start(
      [&session](Machine& pc, std::vector<std::string>& a) {
        auto run = std::make_unique<Kivo>(pc);
        session.live = run.get();
        struct Forget {
          Session& s;
          ~Forget() { s.live = nullptr; }
        } forget{session};
        return run->run(a);
      },
      args);

  // The keys between two resizes go in at once, and the watcher checks the
  // program at each of its key requests; a resize comes when the program
  // waits with no key left.
  const auto run_queued = [&] {
    if (session.queued.empty()) return;
    m.run();
    session.queued.clear();
    session.check_after_key();
  };
  for (uint8_t b : keys) {
    if (b != kResizeByte) {
      session.queued.push_back(key_for_byte(b));
      m.keys(session.queued.back());
      continue;
    }
    run_queued();
    if (m.ended()) break;
    size_index = (size_index + 1) % std::size(kSizes);
    m.resize(kSizes[size_index].cols, kSizes[size_index].rows);
    session.fill_canary();
    m.run();
    session.check_after_key();
  }
  run_queued();
  return 0;
}
