// The loader fed any file bytes (zero bytes, CR without LF, Ctrl-Z, lines
// of any length, no final line feed), loaded, then appended and merged at a
// line, with heap failure at a chosen line now and then. After each step the
// table must have its shape (the file lines, the end-of-file line at the
// line count, an empty entry after it) and hold exactly the lines that a
// plain reading of the bytes gives; no line is longer than the read limit
// and longest_line is the longest piece read.
//
// Input: the file's bytes, then (from the end) the merge index and the heap
// failure switch.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzed_input.h"
#include "invariants.h"
#include "host/headless.h"
#include "text/line_store.h"

namespace kivo {
namespace {

// The pieces a reading of the file gives, as read (before any line feed is
// added), independent of how the program buffers it: DOS text mode (Ctrl-Z
// ends the data, CR before LF dropped), then reads of at most kReadChars
// characters that stop after a line feed.
std::vector<std::string> pieces_of(const std::string& bytes) {
  std::string text;
  const size_t end = std::min(bytes.find('\x1a'), bytes.size());
  for (size_t i = 0; i < end; ++i) {
    if (bytes[i] == '\r' && i + 1 < end && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  std::vector<std::string> pieces;
  size_t i = 0;
  while (i < text.size()) {
    size_t n = 0;
    while (i + n < text.size() && n < static_cast<size_t>(kReadChars)) {
      if (text[i + n++] == '\n') break;
    }
    pieces.push_back(text.substr(i, n));
    i += n;
  }
  return pieces;
}

// A piece as the table stores it: zero bytes that end it dropped, those
// inside it as 0x01, a line feed added when it has none. `length` is the
// length noted for longest_line.
std::string loaded_line(std::string piece, size_t& length) {
  while (!piece.empty() && piece.back() == '\0') piece.pop_back();
  std::replace(piece.begin(), piece.end(), '\0', '\x01');
  length = piece.size();
  if (piece.empty() || piece.back() != '\n') piece += '\n';
  return piece;
}

struct Listener : LoadListener {
  void text_replaced() override {}
  void first_page_ready(const char*, const LineStore& store) override {
    for (int i = 0; i < kFirstPageLines; ++i) check(store.lines[i] != nullptr, "short first page");
    check(store.lines[kFirstPageLines] == nullptr, "first page not closed");
    ++first_pages;
  }
  void load_stopped(LoadStop why) override { stops.push_back(why); }
  void open_failed(int, bool) override { fail("the file cannot be opened"); }
  int first_pages = 0;
  std::vector<LoadStop> stops;
};

// The table's lines, checked for its shape.
KIVO_NO_COVERAGE std::vector<std::string> table(const LineStore& store, int16_t count) {
  check_table_shape(store, count);
  return std::vector<std::string>(store.lines, store.lines + count);
}

}  // namespace
}  // namespace kivo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kivo;
  FuzzedInput in(data, size);
  const uint8_t heap_switch = in.take<uint8_t>();
  const uint16_t merge_at = in.take<uint16_t>();
  const std::string bytes = in.take_rest_as_string();

  static HeadlessMachine m;
  m.write_file("t.txt", bytes);
  const std::vector<std::string> pieces = pieces_of(bytes);

  static Listener heard;
  static int16_t longest;
  static LineStore store(m, longest, heard);
  heard = Listener{};
  longest = 0;
  // 1 in 8 inputs: the heap fails after that many more lines.
  const bool starve = (heap_switch & 7) == 7;
  const int heap_lines = heap_switch >> 3;
  if (starve) m.fail_allocations_after(heap_lines);

  // load_file.
  const int16_t count = store.load_file("t.txt");
  std::vector<std::string> want;
  size_t want_longest = 0;
  LoadStop want_stop{};
  bool stopped = false;
  size_t peak = 0;  // the most lines the table held during the load
  for (const std::string& piece : pieces) {
    size_t length = 0;
    std::string line = loaded_line(piece, length);
    want_longest = std::max(want_longest, length);
    if (want.size() == static_cast<size_t>(kMaxFileLines)) {
      want_stop = LoadStop::kLineLimit;
      stopped = true;
      break;
    }
    if (starve && want.size() == static_cast<size_t>(heap_lines)) {
      want_stop = LoadStop::kOutOfMemory;
      stopped = true;
      if (!want.empty()) want.pop_back();
      break;
    }
    want.push_back(std::move(line));
    peak = want.size();
  }
  check(table(store, count) == want, "loaded lines differ from the file's");
  check(static_cast<size_t>(longest) == want_longest, "longest_line wrong");
  check(heard.stops.size() == (stopped ? 1u : 0u), "load stop not heard once");
  check(!stopped || heard.stops[0] == want_stop, "wrong load stop");
  check(heard.first_pages == (peak >= static_cast<size_t>(kFirstPageLines) ? 1 : 0),
        "first page not drawn once");
  m.fail_allocations_after(INT_MAX);
  if (starve) {
    store.free_lines();
    return 0;
  }

  // append_file and merge_file make lines as load_file does, with no limit
  // other than the table's.
  const auto added = [&](size_t room) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < pieces.size() && i <= room; ++i) {
      size_t length = 0;
      std::string line = loaded_line(pieces[i], length);
      want_longest = std::max(want_longest, length);
      if (i < room) lines.push_back(std::move(line));
    }
    return lines;
  };
  const int16_t appended = store.append_file("t.txt");
  std::vector<std::string> more = added(static_cast<size_t>(kMaxFileLines - count));
  check(appended == static_cast<int16_t>(more.size()), "append count wrong");
  want.insert(want.end(), more.begin(), more.end());
  const int16_t after_append = static_cast<int16_t>(count + appended);
  check(table(store, after_append) == want, "appended lines differ from the file's");

  const int16_t index = static_cast<int16_t>(merge_at % (after_append + 2));
  const int16_t after_merge = store.merge_file("t.txt", index, after_append);
  more = added(static_cast<size_t>(kMaxFileLines - after_append));
  check(after_merge == static_cast<int16_t>(after_append + more.size()), "merge count wrong");
  want.insert(want.begin() + std::min<int>(index, after_append), more.begin(), more.end());
  check(table(store, after_merge) == want, "merged lines differ");
  check(static_cast<size_t>(longest) == want_longest, "longest_line wrong after append and merge");
  store.free_lines();
  return 0;
}
