// The line table on the headless machine: loading a file into it (text
// mode, long lines, zero bytes, the full table, no memory, the first page),
// appending and merging, and a file that cannot be opened.
#include "text/line_store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/config_file.h"
#include "host/headless.h"

namespace kivo {
namespace {

using Lines = std::vector<std::string>;

// "<prefix>1\n" .. "<prefix>n\n".
std::string numbered(int n, const char* prefix = "line ") {
  std::string text;
  for (int i = 1; i <= n; ++i) text += prefix + std::to_string(i) + "\n";
  return text;
}

// The store wired as a run wires it, on a started screen with the default
// settings (status line on the top row, arrow marker).
struct Rig {
  explicit Rig(HeadlessMachine::Options options = {}) : m(std::move(options)) {
    default_settings(settings, "", MarkerState{view.marker_row, view.applied_marker_style});
    scr.scr_init();
  }

  // Runs f on the program's thread, as the program would, so that a message
  // that waits for a key takes a key queued for it.
  void as_program(const std::function<void()>& f) {
    m.start([&](Machine&, std::vector<std::string>&) {
      f();
      return 0;
    });
    ASSERT_TRUE(m.ended());
  }

  // The message box's text row.
  std::string message() const { return m.cells(11, 5, 72); }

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
  Screen scr{m};
  Settings settings;
  ViewState view;
  StatusLine status{scr, settings, view};
  Page page{scr, settings, view};
  Dialogs dialogs{scr, settings};
  LineStore store{m, scr, view, status, page, dialogs};
};

class LineStoreTest : public ::testing::Test, protected Rig {};

// --- Loading ---------------------------------------------------------------------

TEST_F(LineStoreTest, EachLineHasABlockOfItsOwnAndTheMarksAreReset) {
  view.mark_start = 4;
  view.mark_stop = 9;
  EXPECT_EQ(load("one\ntwo\n"), (Lines{"one\n", "two\n"}));
  EXPECT_NE(store.lines[0], store.lines[1]);
  EXPECT_FALSE(store.is_end_line(store.lines[1]));
  EXPECT_STREQ(store.lines[2], "********** End of File **********\n");
  EXPECT_EQ(view.mark_start, 0);
  EXPECT_EQ(view.mark_stop, 0);
}

TEST_F(LineStoreTest, FileBytesBecomeLinesAndTheLongestLengthIsNoted) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
    int longest;
  };
  using namespace std::string_literals;
  const std::string x1030(1030, 'x'), x1031(1031, 'x');
  const Case cases[] = {
      {"empty file", "", {}, 0},
      {"no final line feed", "ab\nlast", {"ab\n", "last\n"}, 4},
      {"empty lines", "\n\n", {"\n", "\n"}, 1},
      {"CR LF pairs", "a\r\nbc\r\n", {"a\n", "bc\n"}, 3},
      {"lone CR kept", "a\rb\n", {"a\rb\n"}, 4},
      {"Ctrl-Z ends the data", "kept\r\n\x1alost\n", {"kept\n"}, 5},
      {"zero byte inside", "a\0b\n"s, {"a\001b\n"}, 4},
      {"zero byte first", "\0abc\n"s, {"\001abc\n"}, 5},
      {"zero bytes at the end", "end\0\0"s, {"end\n"}, 3},
      {"1,030 characters fit", x1030 + "\n", {x1030 + "\n"}, 1031},
      {"1,031 characters: the LF reads as a line", x1031 + "\n", {x1031 + "\n", "\n"}, 1031},
      {"2,500 characters",
       std::string(2500, 'y'),
       {std::string(1031, 'y') + "\n", std::string(1031, 'y') + "\n", std::string(438, 'y') + "\n"},
       1031},
  };
  for (const Case& c : cases) {
    view.longest_line = 0;
    EXPECT_EQ(load(c.bytes), c.lines) << c.what;
    EXPECT_EQ(view.longest_line, c.longest) << c.what;
    store.free_lines();
  }
}

TEST_F(LineStoreTest, LongestLineIsNeverLowered) {
  load(std::string(99, 'w') + "\n");
  EXPECT_EQ(view.longest_line, 100);
  store.free_lines();
  load(std::string(19, 'w') + "\n");
  EXPECT_EQ(view.longest_line, 100);
}

TEST_F(LineStoreTest, TableHoldsAtMost9998Lines) {
  m.keys("Space");  // for the one message
  as_program([&] {
    for (int n : {9998, 9999}) {
      const Lines lines = load(numbered(n));
      ASSERT_EQ(lines.size(), 9998u) << n;
      EXPECT_EQ(lines.back(), "line 9998\n") << n;
      EXPECT_EQ(m.keys_queued(), n == 9998 ? 1u : 0u) << n;
      store.free_lines();
    }
  });
  EXPECT_EQ(message(), "Line limit reached, partial file loaded.  Touch space bar to continue...");
  EXPECT_EQ(m.attr_at(11, 5), 0x70);  // the dialog colour
}

TEST_F(LineStoreTest, NoMemoryGivesUpTheLastLineAndStops) {
  struct Case {
    int allocations;
    Lines lines;
  };
  m.keys("Space Space Space");  // a message each
  as_program([&] {
    for (const Case& c : {Case{0, {}}, Case{1, {}}, Case{3, {"l1\n", "l2\n"}}}) {
      m.fail_allocations_after(c.allocations);
      EXPECT_EQ(load(numbered(5, "l")), c.lines) << c.allocations;
      store.free_lines();
    }
  });
  EXPECT_EQ(m.keys_queued(), 0u);
  EXPECT_EQ(message(), "Out of memory, partial file loaded.  Touch space bar to continue...     ");
}

TEST(LineStoreFirstPage, IsDrawnOnceTheTwentyFifthLineIsIn) {
  for (int n : {24, 25, 40}) {
    Rig rig;
    ASSERT_EQ(rig.load(numbered(n), "long.txt").size(), static_cast<size_t>(n));
    const HeadlessMachine& m = rig.m;
    if (n < 25) {
      EXPECT_EQ(rig.page.counts().full, 0);
      EXPECT_EQ(m.screen(), std::string(25, '\n'));
      continue;
    }
    EXPECT_EQ(rig.page.counts().full, 1) << n;
    EXPECT_EQ(m.cells(0, 8, 43), "<      Loading file, please stand by . . . ") << n;
    EXPECT_NE(m.row(0).find("long.txt"), std::string::npos) << n;
    for (int r = 1; r < kScreenRows; ++r) {
      const std::string text = "line " + std::to_string(r);
      EXPECT_EQ(m.cells(r, 1, int(text.size()) + 1), text + " ") << n << " row " << r;
    }
  }
}

// --- Appending and merging -------------------------------------------------------

TEST_F(LineStoreTest, AppendAddsAfterTheLastLineOverTheEndLine) {
  load("a\nb\nc\n");
  m.write_file("more.txt", "d\ne\n");
  EXPECT_EQ(store.append_file("more.txt"), 2);
  EXPECT_EQ(table(), (Lines{"a\n", "b\n", "c\n", "d\n", "e\n"}));
  EXPECT_TRUE(store.is_end_line(store.lines[5]));
  EXPECT_EQ(store.lines[6], nullptr);
}

TEST_F(LineStoreTest, AppendedLinesAreMadeLinesAsLoadedOnesAre) {
  load("");
  view.longest_line = 0;
  m.write_file("more.txt", std::string("z\0z\n", 4) + std::string(60, 'q'));
  EXPECT_EQ(store.append_file("more.txt"), 2);
  EXPECT_EQ(table(), (Lines{"z\x01z\n", std::string(60, 'q') + "\n"}));
  EXPECT_EQ(view.longest_line, 60);
}

TEST_F(LineStoreTest, AppendStopsAtAFullTable) {
  m.keys("Space Space");  // a message for each append
  as_program([&] {
    load(numbered(9996));
    m.write_file("more.txt", "x\ny\nz\n");
    EXPECT_EQ(store.append_file("more.txt"), 2);
    const Lines lines = table();
    ASSERT_EQ(lines.size(), 9998u);
    EXPECT_EQ(lines[9997], "y\n");
    EXPECT_EQ(store.append_file("more.txt"), 0);
    EXPECT_EQ(table().size(), 9998u);
  });
  EXPECT_EQ(m.keys_queued(), 0u);
  EXPECT_EQ(message(), "Line limit reached, partial file loaded.  Touch space bar to continue...");
}

TEST_F(LineStoreTest, AppendWithoutMemoryGivesUpTheLastLineHeld) {
  struct Case {
    int allocations, added;
    Lines lines;
  };
  m.keys("Space Space Space");  // a message each
  as_program([&] {
    for (const Case& c : {Case{0, -1, {"a\n", "b\n"}}, Case{1, 0, {"a\n", "b\n", "c\n"}},
                          Case{2, 1, {"a\n", "b\n", "c\n", "d\n"}}}) {
      load("a\nb\nc\n");
      m.write_file("more.txt", "d\ne\nf\n");
      m.fail_allocations_after(c.allocations);
      EXPECT_EQ(store.append_file("more.txt"), c.added) << c.allocations;
      EXPECT_EQ(table(), c.lines) << c.allocations;
      m.fail_allocations_after(1 << 30);
      store.free_lines();
    }
  });
  EXPECT_EQ(m.keys_queued(), 0u);
  EXPECT_EQ(message(), "Out of memory, partial file loaded.  Touch space bar to continue...     ");
}

TEST_F(LineStoreTest, MergePutsTheNewLinesInFrontOfTheLineAtTheIndex) {
  struct Case {
    int16_t index;
    Lines lines;
  };
  const Case cases[] = {
      {0, {"x\n", "y\n", "a\n", "b\n", "c\n"}},
      {1, {"a\n", "x\n", "y\n", "b\n", "c\n"}},
      {3, {"a\n", "b\n", "c\n", "x\n", "y\n"}},
      {7, {"a\n", "b\n", "c\n", "x\n", "y\n"}},
  };
  m.write_file("new.txt", "x\ny\n");
  for (const Case& c : cases) {
    load("a\nb\nc\n");
    EXPECT_EQ(store.merge_file("new.txt", c.index, 3), 5) << c.index;
    EXPECT_EQ(table(), c.lines) << c.index;
    store.free_lines();
  }
}

TEST_F(LineStoreTest, FreeLinesKeepsTheEndLine) {
  load("a\nb\n");
  store.free_lines();
  EXPECT_EQ(store.lines[0], nullptr);
  EXPECT_EQ(store.lines[1], nullptr);
  EXPECT_STREQ(store.lines[2], "********** End of File **********\n");
}

// --- A file that cannot be opened ------------------------------------------------

TEST(LineStoreOpenFailure, GivesTheScreenBackReportsAndEndsTheRun) {
  enum class Call { kLoad, kAppend, kMerge };
  struct Case {
    Call call;
    std::string name;
    int fault;  // an open error injected, or 0
    const char* reason;
  };
  const std::string usage =
      "\nUsage:  TARNIV filename\n\nNote:  Filename can contain the DOS wild card\n"
      "       characters '*' and '?'.\n";
  const Case cases[] = {
      {Call::kLoad, "missing.txt", 0, "No such file or directory"},
      {Call::kLoad, std::string(65, 'n'), 0, "No such file or directory"},
      {Call::kLoad, std::string(66, 'n'), 0, "File name too long"},
      {Call::kLoad, "here.txt", EACCES, "Permission denied"},
      {Call::kAppend, "missing.txt", 0, "No such file or directory"},
      {Call::kMerge, std::string(66, 'n'), 0, "File name too long"},
  };
  // A DOS screen with a prompt, to see that it comes back.
  HeadlessMachine::Options dos_screen;
  for (int i = 0; i < kPageBytes / 2; ++i) dos_screen.initial_page += " \x07";
  for (int i = 0; i < 4; ++i) dos_screen.initial_page[2 * i] = "C:\\>"[i];

  for (const Case& c : cases) {
    Rig rig(dos_screen);
    rig.m.write_file("here.txt", "a\n");
    if (c.fault != 0) rig.m.fail_host_call(HostCall::kOpen, c.fault);
    rig.m.start([&](Machine&, std::vector<std::string>&) {
      rig.scr.scr_goto(0, 0);
      rig.scr.text_attr = 0x1E;
      rig.scr.scr_puts("viewer");
      switch (c.call) {
        case Call::kLoad:
          rig.store.load_file(c.name.c_str());
          break;
        case Call::kAppend:
          rig.store.append_file(c.name.c_str());
          break;
        case Call::kMerge:
          rig.store.merge_file(c.name.c_str(), 0, 0);
          break;
      }
      return 0;
    });
    const std::string label = c.name.substr(0, 12) + " " + std::to_string(int(c.call));
    ASSERT_TRUE(rig.m.ended()) << label;
    EXPECT_EQ(rig.m.exit_status(), 1) << label;
    EXPECT_EQ(rig.m.err(), std::string("File Error, Source File: ") + c.reason + "\n") << label;
    EXPECT_EQ(rig.m.out(), c.call == Call::kLoad ? usage : "") << label;
    EXPECT_EQ(rig.m.row(0).substr(0, 8), "C:\\>    ") << label;
    EXPECT_EQ(rig.m.attr_at(0, 0), kNormalAttr) << label;
    EXPECT_EQ(rig.scr.text_attr, kNormalAttr) << label;
  }
}

}  // namespace
}  // namespace kivo
