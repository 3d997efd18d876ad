// The loader fed any file bytes (zero bytes, CR without LF, Ctrl-Z, lines
// of any length, no final line feed), loaded, then appended and merged at a
// line, with the heap failing now and then. After each step the table must
// have its shape (the file lines, the end-of-file line at the line count)
// and hold exactly the lines that a plain reading of the bytes gives; no
// line is longer than the read limit, longest_line is the longest piece
// read, the lines' file bytes and line ends give the file back, and undo
// takes back three deletions, the merge and the append, each step
// bringing back the table as it stood before it.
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
#include "host/testing/headless.h"
#include "invariants.h"
#include "text/line_store.h"

namespace kivo {
namespace {

// The oracle below is left out of the coverage that guides the fuzzer and
// works on one copy of the text, so that the fuzzer's time goes to the
// loader.

// A line as the table should hold it: `length` bytes of the oracle's text
// from `begin` (its length as read, for longest_line), then a line feed when
// `add_lf`.
struct Line {
  size_t begin;
  size_t length;
  bool add_lf;
};

// The lines a reading of the file gives, independent of how the program
// buffers it: DOS text mode (Ctrl-Z ends the data, CR before LF dropped),
// then reads of at most kReadChars characters that stop after a line feed
// (a read of kReadChars characters that a line feed follows takes it too:
// the line ends there). Each piece becomes a line as the table stores it: zero bytes that end it
// dropped, those inside it as 0x01 (changed in `text`), a line feed added
// when it has none.
KIVO_NO_COVERAGE std::vector<Line> lines_of(const std::string& bytes, std::string& text) {
  const size_t end = std::min(bytes.find('\x1a'), bytes.size());
  text.resize(end);
  size_t size = 0;
  for (size_t i = 0; i < end; ++i) {
    if (bytes[i] == '\r' && i + 1 < end && bytes[i + 1] == '\n') continue;
    text[size++] = bytes[i];
  }
  text.resize(size);
  std::vector<Line> lines;
  size_t i = 0;
  while (i < size) {
    size_t n = 0;
    while (i + n < size && n < static_cast<size_t>(kReadChars)) {
      if (text[i + n++] == '\n') break;
    }
    if (text[i + n - 1] != '\n' && i + n < size && text[i + n] == '\n') ++n;
    size_t length = n;
    while (length > 0 && text[i + length - 1] == '\0') --length;
    for (size_t k = i; k < i + length; ++k) {
      if (text[k] == '\0') text[k] = '\x01';
    }
    lines.push_back({i, length, length == 0 || text[i + length - 1] != '\n'});
    i += n;
  }
  return lines;
}

// The listener keeps what it heard in fixed fields, so that an input leaves
// no heap block behind (libFuzzer runs an input again when it does).
struct Listener : LoadListener {
  void text_replaced() override {}
  void first_page_ready(const char*, const LineStore& store) override {
    for (int i = 0; i < kFirstPageLines; ++i) check(store.line(i) != nullptr, "short first page");
    check(store.line(kFirstPageLines) == nullptr, "first page not closed");
    ++first_pages;
  }
  int first_pages = 0;
};

// Whether the table has its shape and holds exactly the lines `want` of
// `text`.
// The table's file lines, as copies.
KIVO_NO_COVERAGE std::vector<std::string> table_copy(const LineStore& store) {
  std::vector<std::string> out;
  for (int64_t i = 0; store.holds_line(i); ++i) out.emplace_back(store.line(i));
  return out;
}

KIVO_NO_COVERAGE bool table_holds(const LineStore& store, int64_t count, const std::string& text,
                                  const std::vector<const Line*>& want) {
  check_table_shape(store, count);
  if (want.size() != static_cast<size_t>(count)) return false;
  for (int i = 0; i < count; ++i) {
    const Line& w = *want[i];
    const char* got = store.line(i);
    if (std::strlen(got) != w.length + (w.add_lf ? 1 : 0) ||
        std::memcmp(got, text.data() + w.begin, w.length) != 0 ||
        (w.add_lf && got[w.length] != '\n')) {
      return false;
    }
  }
  return true;
}

// The first `count` lines' file bytes and line ends, as the export writes
// them.
KIVO_NO_COVERAGE std::string written_back(const LineStore& store, int64_t count) {
  static constexpr const char* kEnds[] = {"\n", "\r\n", "", ""};
  std::string out;
  for (int64_t i = 0; i < count; ++i) {
    out += store.file_bytes(i);
    out += kEnds[static_cast<size_t>(store.line_end(i))];
  }
  return out;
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
  std::string text;
  const std::vector<Line> lines = lines_of(bytes, text);

  static Listener heard;
  static int32_t longest;
  static LineStore store(m, longest, heard);
  heard = Listener{};
  longest = 0;
  // 1 in 8 inputs: the heap fails after that many more blocks.
  const bool starve = (heap_switch & 7) == 7;
  const int heap_blocks = heap_switch >> 3;
  if (starve) m.fail_allocations_after(heap_blocks);

  // load_file.
  const LoadResult loaded = store.load_file("t.txt");
  check(loaded.status != LoadStatus::kOpenFailed, "the file cannot be opened");
  const int64_t count = loaded.lines;
  std::vector<const Line*> want;
  size_t want_longest = 0;
  const size_t end_byte = bytes.find('\x1a');
  LoadStatus want_status = end_byte != std::string::npos && end_byte + 1 < bytes.size()
                               ? LoadStatus::kEndByte
                               : LoadStatus::kComplete;
  size_t peak = 0;  // the most lines the table held during the load
  for (const Line& line : lines) {
    if (want.size() == static_cast<size_t>(kMaxFileLines)) {
      want_status = LoadStatus::kLineLimit;
      break;
    }
    want_longest = std::max(want_longest, line.length);
    want.push_back(&line);
    peak = want.size();
  }
  if (starve && loaded.status == LoadStatus::kOutOfMemory) {
    // Memory ran out at a block: what was read before it, but its last line.
    check(heap_blocks > 0 || count == 0, "lines held without a block");
    check(static_cast<size_t>(count) < want.size(), "no line given up");
    want.resize(static_cast<size_t>(count));
    check(table_holds(store, count, text, want), "lines kept without memory differ");
    m.fail_allocations_after(INT_MAX);
    store.free_lines();
    return 0;
  }
  check(table_holds(store, count, text, want), "loaded lines differ from the file's");
  check(static_cast<size_t>(longest) == want_longest, "longest_line wrong");
  check(loaded.status == want_status, "wrong load result");
  check(heard.first_pages == (peak >= static_cast<size_t>(kFirstPageLines) ? 1 : 0),
        "first page not drawn once");
  if (want_status != LoadStatus::kLineLimit) {
    check(written_back(store, count) == bytes.substr(0, end_byte), "file bytes not given back");
  }
  m.fail_allocations_after(INT_MAX);
  if (starve) {
    store.free_lines();
    return 0;
  }
  const std::string loaded_back = written_back(store, count);

  // append_file and merge_file make lines as load_file does, with no limit
  // other than the table's.
  const auto added = [&](size_t room) {
    std::vector<const Line*> more;
    for (size_t i = 0; i < lines.size() && i <= room; ++i) {
      want_longest = std::max(want_longest, lines[i].length);
      if (i < room) more.push_back(&lines[i]);
    }
    return more;
  };
  const std::vector<const Line*> want_loaded = want;
  const int64_t appended = store.append_file("t.txt").lines;
  std::vector<const Line*> more = added(static_cast<size_t>(kMaxFileLines - count));
  check(appended == static_cast<int64_t>(more.size()), "append count wrong");
  want.insert(want.end(), more.begin(), more.end());
  const int64_t after_append = count + appended;
  check(table_holds(store, after_append, text, want), "appended lines differ from the file's");

  const std::vector<const Line*> want_appended = want;
  const int64_t index = merge_at % (after_append + 2);
  const int64_t after_merge = store.merge_file("t.txt", index, after_append).lines;
  more = added(static_cast<size_t>(kMaxFileLines - after_append));
  check(after_merge == after_append + static_cast<int64_t>(more.size()), "merge count wrong");
  want.insert(want.begin() + std::min(index, after_append), more.begin(), more.end());
  check(table_holds(store, after_merge, text, want), "merged lines differ");
  check(static_cast<size_t>(longest) == want_longest, "longest_line wrong after append and merge");

  // Deletions: each that changes the table is a step.
  const size_t merge_steps = store.undo_steps();
  check(merge_steps == (appended > 0 ? 1u : 0u) + (after_merge > after_append ? 1u : 0u),
        "append and merge steps wrong");
  std::vector<std::vector<std::string>> before;
  int64_t n = after_merge;
  const auto run_step = [&](auto remove) {
    std::vector<std::string> copy = table_copy(store);
    const size_t steps = store.undo_steps();
    const int64_t removed = remove();
    n -= removed;
    check_table_shape(store, n);
    check(store.undo_steps() == steps + (removed > 0 ? 1 : 0), "a deletion's step miscounted");
    if (removed > 0) before.push_back(std::move(copy));
  };
  run_step([&] { return store.delete_line(index); });
  run_step([&] { return store.remove_repeated_blank_lines(); });
  run_step([&] { return store.remove_block(index / 2, index, n); });
  for (size_t i = before.size(); i-- > 0;) {
    check(store.undo(), "a deletion not undone");
    check(table_copy(store) == before[i], "undo did not bring the lines back");
  }
  check(store.undo_steps() == merge_steps, "steps left wrong");
  if (after_merge > after_append) {
    check(store.undo(), "the merge not undone");
    check(table_holds(store, after_append, text, want_appended), "undoing the merge failed");
  }
  if (appended > 0) {
    check(store.undo(), "the append not undone");
    check(table_holds(store, count, text, want_loaded), "undoing the append failed");
  }
  check(!store.undo(), "undo past the load");
  check(store.count() == count && written_back(store, count) == loaded_back,
        "undo did not give the loaded text back");
  store.free_lines();
  return 0;
}
