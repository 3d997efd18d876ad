// A line table on a fresh headless machine, with a listener that records
// what loading tells it while it runs, for the line store's tests.
#ifndef KIVO_TESTS_TEXT_TABLE_FIXTURE_H_
#define KIVO_TESTS_TEXT_TABLE_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/testing/headless.h"
#include "text/line_store.h"

namespace kivo {

using Lines = std::vector<std::string>;

// The lines of a text that has a line feed after each.
inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, feed; (feed = text.find('\n', at)) != std::string::npos; at = feed + 1) {
    lines.push_back(text.substr(at, feed + 1 - at));
  }
  return lines;
}

// "<prefix>1\n" .. "<prefix>n\n".
inline std::string numbered(int n, const char* prefix = "line ") {
  std::string text;
  for (int i = 1; i <= n; ++i) text += prefix + std::to_string(i) + "\n";
  return text;
}

// What loading told its listener.
struct Heard : LoadListener {
  void text_replaced() override { ++replaced; }
  void first_page_ready(const char* name, const LineStore& store) override {
    first_page_name = name;
    for (int i = 0; store.line(i) != nullptr; ++i) first_page_lines.emplace_back(store.line(i));
  }
  int replaced = 0;
  std::string first_page_name;
  Lines first_page_lines;
};

struct Rig {
  // On a disk in memory: loading only reads files.
  explicit Rig(HeadlessMachine::Options options = {})
      : m(HeadlessMachine::in_memory(std::move(options))) {}

  // The file lines, checked to be followed by the end-of-file line and an
  // empty entry.
  Lines table() const {
    Lines out;
    int n = 0;
    while (store.holds_line(n)) out.emplace_back(store.line(n++));
    EXPECT_TRUE(store.is_end_line(store.line(n))) << n;
    EXPECT_EQ(store.line(n + 1), nullptr) << n;
    return out;
  }

  // Loads the bytes as a file; the lines, their number checked against the
  // result, which is kept in `loaded`.
  Lines load(std::string_view bytes, const char* name = "t.txt") {
    m.write_file(name, bytes);
    loaded = store.load_file(name);
    Lines lines = table();
    EXPECT_EQ(loaded.lines, static_cast<int64_t>(lines.size()));
    return lines;
  }

  HeadlessMachine m;
  int32_t longest_line = 0;
  Heard heard;
  LineStore store{m, longest_line, heard};
  LoadResult loaded;
};

}  // namespace kivo

#endif  // KIVO_TESTS_TEXT_TABLE_FIXTURE_H_
