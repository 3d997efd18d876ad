// A line table on a fresh headless machine, with a listener that records
// what loading tells it, for the line store's tests.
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
    for (int i = 0; store.lines[i] != nullptr; ++i) first_page_lines.emplace_back(store.lines[i]);
  }
  void load_stopped(LoadStop why) override { stops.push_back(why); }
  void open_failed(int error, bool usage) override {
    open_error = error;
    open_usage = usage;
  }
  int replaced = 0;
  std::string first_page_name;
  Lines first_page_lines;
  std::vector<LoadStop> stops;
  int open_error = 0;
  bool open_usage = false;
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
    while (store.holds_line(n)) out.emplace_back(store.lines[n++]);
    EXPECT_TRUE(store.is_end_line(store.lines[n])) << n;
    EXPECT_EQ(store.lines[n + 1], nullptr) << n;
    return out;
  }

  // Loads the bytes as a file; the lines, their number checked against the
  // result.
  Lines load(std::string_view bytes, const char* name = "t.txt") {
    m.write_file(name, bytes);
    const int16_t count = store.load_file(name);
    Lines lines = table();
    EXPECT_EQ(count, static_cast<int16_t>(lines.size()));
    return lines;
  }

  HeadlessMachine m;
  int16_t longest_line = 0;
  Heard heard;
  LineStore store{m, longest_line, heard};
};

}  // namespace kivo

#endif  // KIVO_TESTS_TEXT_TABLE_FIXTURE_H_
