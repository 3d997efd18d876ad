// A whole run of the program on the headless machine, for the start-up and
// viewer tests: a home directory of its own (the working directory), files
// written into it, and the page read back as text.
#ifndef KIVO_TESTS_APP_RUN_FIXTURE_H_
#define KIVO_TESTS_APP_RUN_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/kivo.h"
#include "host/cp437.h"
#include "host/testing/headless.h"

namespace kivo {

class RunTest : public ::testing::Test {
 protected:
  RunTest() : RunTest(HeadlessMachine::Options{}) {}
  explicit RunTest(HeadlessMachine::Options options) : m(std::move(options)) {
    m.set_env("HOME", m.dir().c_str());
    m.set_env("PATH", "/nonexistent");
  }

  // "line 01\n" .. for n lines.
  static std::string numbered(int n, const char* prefix = "line ") {
    std::string text;
    for (int i = 1; i <= n; ++i) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%s%02d\n", prefix, i);
      text += buf;
    }
    return text;
  }

  void start(std::vector<std::string> args) { m.start(kivo_main, std::move(args)); }
  // Views the text as t.txt.
  void open(const std::string& text) {
    m.write_file("t.txt", text);
    start({"t.txt"});
    ASSERT_TRUE(m.waiting());
  }
  // The status line's current-line number (status line on top).
  std::string current() const { return m.row(0).substr(2, 5); }

  std::string rows(int first, int n) const { return m.rows(first, n); }
  std::string cells(int r, int c, int n) const { return m.cells(r, c, n); }
  // n cells of row r from column c as their glyphs in UTF-8.
  std::string glyphs(int r, int c, int n) const {
    std::string out;
    for (int i = c; i < c + n; ++i) append_utf8(out, cp437_glyph(m.char_at(r, i)));
    return out;
  }
  // The three rows of a dialog box's frame from `row`, columns 2 to 77.
  std::string box(int row) const {
    std::string out;
    for (int r = row; r < row + 3; ++r) out += glyphs(r, 2, 76) + "\n";
    return out;
  }

  // The screen row that shows the arrow marker, or -1.
  int arrow_row() const {
    for (int r = 0; r < kScreenRows; ++r) {
      if (m.char_at(r, 0) == 0x10) return r;
    }
    return -1;
  }

  HeadlessMachine m;
};

}  // namespace kivo

#endif  // KIVO_TESTS_APP_RUN_FIXTURE_H_
