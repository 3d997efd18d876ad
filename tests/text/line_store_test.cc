// The line table on the headless machine: loading a file into it (text
// mode, long lines, zero bytes, the full table, no memory, the first page),
// appending and merging, and a file that cannot be opened, each with the
// result it returns.
#include "text/line_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/testing/headless.h"
#include "table_fixture.h"

namespace kivo {
namespace {

class LineStoreTest : public ::testing::Test, protected Rig {};

// --- Loading ---------------------------------------------------------------------

TEST_F(LineStoreTest, EachLineHasABlockOfItsOwnAndTheListenerHearsOfTheNewText) {
  EXPECT_EQ(load("one\ntwo\n"), (Lines{"one\n", "two\n"}));
  EXPECT_NE(store.line(0), store.line(1));
  EXPECT_FALSE(store.is_end_line(store.line(1)));
  EXPECT_STREQ(store.line(2), "********** End of File **********\n");
  EXPECT_EQ(heard.replaced, 1);
  m.write_file("more.txt", "three\n");
  EXPECT_EQ(store.append_file("more.txt").status, LoadStatus::kComplete);
  EXPECT_EQ(heard.replaced, 1);  // appending keeps the text, and so the marks
}

TEST_F(LineStoreTest, FileBytesBecomeLinesAndTheLongestLengthIsNoted) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
    int longest;
  };
  using namespace std::string_literals;
  const std::string x1030(kReadChars - 1, 'x'), x1031(kReadChars, 'x');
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
      {"1,030 characters fit", x1030 + "\n", {x1030 + "\n"}, kReadChars},
      {"1,031 characters end their line: no empty line",
       x1031 + "\n",
       {x1031 + "\n"},
       kReadChars + 1},
      {"1,031 characters and CR LF", x1031 + "\r\nz\n", {x1031 + "\n", "z\n"}, kReadChars + 1},
      {"2,062 characters: two pieces",
       x1031 + x1031 + "\n",
       {x1031 + "\n", x1031 + "\n"},
       kReadChars + 1},
      {"1,032 characters: a piece and a character",
       x1031 + "x\n",
       {x1031 + "\n", "x\n"},
       kReadChars},
      {"2,500 characters",
       std::string(2500, 'y'),
       {std::string(kReadChars, 'y') + "\n", std::string(kReadChars, 'y') + "\n",
        std::string(2500 - 2 * kReadChars, 'y') + "\n"},
       kReadChars},
  };
  for (const Case& c : cases) {
    longest_line = 0;
    EXPECT_EQ(load(c.bytes), c.lines) << c.what;
    EXPECT_EQ(longest_line, c.longest) << c.what;
    store.free_lines();
  }
}

// Whether the text may hold bytes above 127, so that an ASCII text is told
// without a walk over its lines: any byte read, appended or arriving counts,
// a new text starts afresh.
TEST_F(LineStoreTest, NotesWhetherAByteAbove127WasRead) {
  load(std::string(5000, 'a') + "\n");
  EXPECT_FALSE(store.may_hold_high_bytes());
  load(std::string(4999, 'a') + "\xc3\xa9\n");  // past the first eight-byte words
  EXPECT_TRUE(store.may_hold_high_bytes());
  load("plain\n");
  EXPECT_FALSE(store.may_hold_high_bytes());
  m.write_file("more.txt", "\x82\n");
  EXPECT_EQ(store.append_file("more.txt").status, LoadStatus::kComplete);
  EXPECT_TRUE(store.may_hold_high_bytes());
  load("plain\n");
  EXPECT_EQ(store.append_arriving("still \xff").status, LoadStatus::kComplete);
  EXPECT_TRUE(store.may_hold_high_bytes());
}

TEST_F(LineStoreTest, LongestLineIsNeverLowered) {
  load(std::string(99, 'w') + "\n");
  // 99 characters and the line feed. The second load has a longest line of 20, which must leave
  // the 100 in place.
  EXPECT_EQ(longest_line, 100);
  store.free_lines();
  load(std::string(19, 'w') + "\n");
  EXPECT_EQ(longest_line, 100);
}

TEST_F(LineStoreTest, TableHoldsAtMost9998Lines) {
  for (int n : {kMaxFileLines + 0, kMaxFileLines + 1}) {
    const Lines lines = load(numbered(n));
    ASSERT_EQ(lines.size(), size_t{kMaxFileLines}) << n;
    EXPECT_EQ(lines.back(), "line " + std::to_string(kMaxFileLines) + "\n") << n;
    EXPECT_EQ(loaded.status, n == kMaxFileLines ? LoadStatus::kComplete : LoadStatus::kLineLimit)
        << n;
    store.free_lines();
  }
}

TEST(LineStoreMemory, DefaultTableTakesTheTextItWillHold) {
  // One block for a file the table holds whole, its bytes and a NUL and
  // line feed a line; for a longer one, about what the lines it keeps come
  // to, not the file's size.
  for (const int lines : {2000, 50000}) {
    Rig rig;
    const std::string text = numbered(lines, lines == 2000 ? std::string(1000, 'w').c_str() : "l");
    ASSERT_EQ(rig.load(text).size(), static_cast<size_t>(std::min<int>(lines, kMaxFileLines)));
    const size_t largest = rig.m.largest_allocation();
    if (lines == 2000) {
      EXPECT_GE(largest, text.size());
      EXPECT_LE(largest, text.size() + 2 * kMaxFileLines);
    } else {
      EXPECT_LT(largest, text.size() / 2) << text.size();
    }
  }
}

TEST_F(LineStoreTest, NoMemoryGivesUpTheLastLineAndStops) {
  // Lines are kept in large blocks: with none to be had the load keeps
  // nothing; with one, what it holds but the last line. A lifted table's
  // blocks grow from small; the default table's first block is the size of
  // the file's text, which lines holding zero bytes (kept twice: as shown
  // and as read) outgrow.
  std::string zeros;
  for (int i = 1; i <= 2000; ++i) zeros += std::string(60, 'z') + '\0' + std::to_string(i) + "\n";
  const struct {
    int64_t capacity;
    std::string text;
  } cases[] = {{kNoLineLimit, numbered(2000, std::string(100, 'l').c_str())},
               {kDefaultLineCapacity, zeros}};
  for (const auto& c : cases) {
    store.set_capacity(c.capacity);
    Lines all = split_lines(c.text);
    for (std::string& line : all) std::replace(line.begin(), line.end(), '\0', '\x01');
    for (int allocations : {0, 1}) {
      m.fail_allocations_after(allocations);
      const Lines lines = load(c.text);
      EXPECT_EQ(loaded.status, LoadStatus::kOutOfMemory) << allocations << " " << c.capacity;
      if (allocations == 0) {
        EXPECT_TRUE(lines.empty());
      }
      ASSERT_LT(lines.size(), 2000u);
      EXPECT_EQ(lines, Lines(all.begin(), all.begin() + static_cast<long>(lines.size())));
      if (allocations == 1) {
        EXPECT_GT(lines.size(), 10u) << c.capacity;
      }
      m.fail_allocations_after(1 << 30);
      store.free_lines();
    }
  }
}

TEST(LineStoreFirstPage, IsToldOnceTheTwentyFifthLineIsIn) {
  for (int n : {24, 25, 40}) {
    // A new rig for each count, because the listener keeps the page name and adds to its list of
    // lines from one load to the next.
    Rig rig;
    ASSERT_EQ(rig.load(numbered(n), "long.txt").size(), static_cast<size_t>(n));
    if (n < 25) {
      // With 24 lines the call does not come at all, not even at the end of the file, so the name
      // is still empty.
      EXPECT_EQ(rig.heard.first_page_name, "") << n;
      continue;
    }
    EXPECT_EQ(rig.heard.first_page_name, "long.txt") << n;
    // The table as it stood then: the first 25 lines, then an empty entry.
    const Lines all = rig.table();
    EXPECT_EQ(rig.heard.first_page_lines, Lines(all.begin(), all.begin() + 25)) << n;
  }
}

// A file that changes under the loader after its first 64 KB read, once
// the first page is in (a log being written, cut or removed): what was
// read is kept and the table keeps its shape.
TEST(LineStoreChangingFile, WhatWasReadIsKept) {
  struct Changer : Heard {
    void first_page_ready(const char* name, const LineStore& store) override {
      Heard::first_page_ready(name, store);
      change();
    }
    std::function<void()> change;
  };
  // 5,000 lines of 20 bytes; the first read holds 3,276 of them and 15
  // bytes of the next.
  std::string text;
  for (int i = 1; i <= 5000; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "line %04d..........\n", i);
    text += line;
  }
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> change;
    size_t lines;
    std::string last;
  };
  const Case cases[] = {
      {"cut below what was read", [](const std::string& p) { std::filesystem::resize_file(p, 10); },
       3277, "line 3277......\n"},
      {"cut after what was read",
       [](const std::string& p) { std::filesystem::resize_file(p, 70000); }, 3500,
       "line 3500..........\n"},
      {"grown",
       [](const std::string& p) { std::ofstream(p, std::ios::app | std::ios::binary) << "tail"; },
       5001, "tail\n"},
      {"removed", [](const std::string& p) { std::filesystem::remove(p); }, 5000,
       "line 5000..........\n"},
  };
  for (const Case& c : cases) {
    HeadlessMachine m;
    m.write_file("log.txt", text);
    int32_t longest = 0;
    Changer heard;
    heard.change = [&] { c.change(m.file("log.txt")); };
    LineStore store(m, longest, heard);
    const LoadResult loaded = store.load_file("log.txt");
    const int64_t count = loaded.lines;
    ASSERT_EQ(count, static_cast<int64_t>(c.lines)) << c.what;
    EXPECT_EQ(store.line(count - 1), c.last) << c.what;
    EXPECT_EQ(std::string(store.line(0)), "line 0001..........\n") << c.what;
    EXPECT_TRUE(store.is_end_line(store.line(count))) << c.what;
    EXPECT_EQ(store.line(count + 1), nullptr) << c.what;
    EXPECT_EQ(loaded.status, LoadStatus::kComplete) << c.what;
    store.free_lines();
  }
}

// --- Appending and merging -------------------------------------------------------

TEST_F(LineStoreTest, AppendAddsAfterTheLastLineOverTheEndLine) {
  load("a\nb\nc\n");
  m.write_file("more.txt", "d\ne\n");
  EXPECT_EQ(store.append_file("more.txt").lines, 2);
  EXPECT_EQ(table(), (Lines{"a\n", "b\n", "c\n", "d\n", "e\n"}));
  EXPECT_TRUE(store.is_end_line(store.line(5)));
  EXPECT_EQ(store.line(6), nullptr);
}

TEST_F(LineStoreTest, AppendedLinesAreMadeLinesAsLoadedOnesAre) {
  load("");
  longest_line = 0;
  m.write_file("more.txt", std::string("z\0z\n", 4) + std::string(60, 'q'));
  EXPECT_EQ(store.append_file("more.txt").lines, 2);
  EXPECT_EQ(table(), (Lines{"z\x01z\n", std::string(60, 'q') + "\n"}));
  EXPECT_EQ(longest_line, 60);
}

TEST_F(LineStoreTest, AppendStopsAtAFullTable) {
  load(numbered(kMaxFileLines - 2));
  m.write_file("more.txt", "x\ny\nz\n");
  LoadResult appended = store.append_file("more.txt");
  EXPECT_EQ(appended.lines, 2);
  EXPECT_EQ(appended.status, LoadStatus::kLineLimit);
  const Lines lines = table();
  ASSERT_EQ(lines.size(), size_t{kMaxFileLines});
  EXPECT_EQ(lines[kMaxFileLines - 1], "y\n");
  appended = store.append_file("more.txt");
  EXPECT_EQ(appended.lines, 0);
  EXPECT_EQ(appended.status, LoadStatus::kLineLimit);
  EXPECT_EQ(table().size(), size_t{kMaxFileLines});
}

TEST_F(LineStoreTest, AppendWithoutMemoryGivesUpTheLastLineHeld) {
  // The lines fill what the text's block has left, then no block more is
  // to be had: the last line appended is given up.
  const std::string more = numbered(2000, std::string(100, 'm').c_str());
  load("a\nb\nc\n");
  m.write_file("more.txt", more);
  m.fail_allocations_after(0);
  const LoadResult appended = store.append_file("more.txt");
  EXPECT_EQ(appended.status, LoadStatus::kOutOfMemory);
  const Lines lines = table();
  ASSERT_EQ(static_cast<int64_t>(lines.size()), 3 + appended.lines);
  ASSERT_GT(appended.lines, 0);
  ASSERT_LT(appended.lines, 2000);
  EXPECT_EQ(lines[3], split_lines(more)[0]);
  EXPECT_EQ(lines.back(), split_lines(more)[static_cast<size_t>(appended.lines) - 1]);
  m.fail_allocations_after(1 << 30);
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
    const LoadResult merged = store.merge_file("new.txt", c.index, 3);
    EXPECT_EQ(merged.lines, 5) << c.index;
    EXPECT_EQ(merged.status, LoadStatus::kComplete) << c.index;
    EXPECT_EQ(table(), c.lines) << c.index;
    store.free_lines();
  }
}

TEST_F(LineStoreTest, FreeLinesKeepsTheEndLine) {
  load("a\nb\n");
  store.free_lines();
  EXPECT_EQ(store.count(), 0);
  EXPECT_STREQ(store.line(0), "********** End of File **********\n");
  EXPECT_EQ(store.line(1), nullptr);
}

// --- A file that cannot be opened ------------------------------------------------

TEST(LineStoreOpenFailure, IsReturnedWithTheErrorAndLeavesTheTableInShape) {
  enum class Call { kLoad, kAppend, kMerge };
  struct Case {
    Call call;
    std::string name;
    int fault;  // an open error injected, or 0
    int error;
    Lines after;  // the text "a\n" held before the call, as it leaves it
    int16_t lines;
  };
  const Case cases[] = {
      {Call::kLoad, "missing.txt", 0, ENOENT, {}, 0},
      {Call::kLoad, std::string(kNameBufferBytes - 1, 'n'), 0, ENOENT, {}, 0},
      {Call::kLoad, std::string(kNameBufferBytes, 'n'), 0, ENAMETOOLONG, {}, 0},
      {Call::kLoad, "here.txt", EACCES, EACCES, {}, 0},
      {Call::kAppend, "missing.txt", 0, ENOENT, {"a\n"}, 0},
      {Call::kMerge, std::string(kNameBufferBytes, 'n'), 0, ENAMETOOLONG, {"a\n"}, 1},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.load("a\n", "here.txt");
    if (c.fault != 0) rig.m.fail_host_call(HostCall::kOpen, c.fault);
    if (c.call == Call::kLoad) rig.store.free_lines();
    const LoadResult r = c.call == Call::kLoad     ? rig.store.load_file(c.name.c_str())
                         : c.call == Call::kAppend ? rig.store.append_file(c.name.c_str())
                                                   : rig.store.merge_file(c.name.c_str(), 0, 1);
    const std::string label = c.name.substr(0, 12) + " " + std::to_string(int(c.call));
    EXPECT_EQ(r.status, LoadStatus::kOpenFailed) << label;
    EXPECT_EQ(r.error, c.error) << label;
    EXPECT_EQ(r.lines, c.lines) << label;
    EXPECT_EQ(rig.table(), c.after) << label;
    EXPECT_FALSE(rig.m.ended()) << label;
  }
}

// --- Arriving input ---------------------------------------------------------------

// Input that arrives in pieces makes the lines a load of the whole makes,
// wherever the pieces are cut.
TEST(LineStoreArriving, MakesTheLinesALoadMakesWhereverTheInputIsCut) {
  using namespace std::string_literals;
  const std::string x1030(kReadChars - 1, 'x'), x1031(kReadChars, 'x');
  const std::string cases[] = {
      "ab\nlast",     "\n\n",       "a\r\nbc\r\n",          "a\rb\n",     "a\0b\n"s, "end\0\0"s,
      x1030 + "\r\n", x1031 + "\n", std::string(2500, 'y'), "one\ntwo\n",
  };
  for (const std::string& bytes : cases) {
    Rig whole;
    const Lines loaded = whole.load(bytes);
    // Cut once at every place, and into single bytes.
    for (size_t cut = 0; cut <= bytes.size() + 1; ++cut) {
      Rig rig;
      int16_t added = 0;
      if (cut <= bytes.size()) {
        added += rig.store.append_arriving(std::string_view(bytes).substr(0, cut)).lines;
        added += rig.store.append_arriving(std::string_view(bytes).substr(cut)).lines;
      } else {
        for (char c : bytes) added += rig.store.append_arriving(std::string_view(&c, 1)).lines;
      }
      added += rig.store.finish_arriving().lines;
      EXPECT_EQ(rig.table(), loaded) << bytes.substr(0, 12) << " cut at " << cut;
      EXPECT_EQ(added, static_cast<int16_t>(loaded.size())) << bytes.substr(0, 12);
      EXPECT_EQ(rig.longest_line, whole.longest_line) << bytes.substr(0, 12);
    }
  }
}

TEST_F(LineStoreTest, AnUnfinishedLineWaitsForItsEndAfterTheLoadedLines) {
  load("loaded\n");
  LoadResult r = store.append_arriving("first\nsec");
  EXPECT_EQ(r.status, LoadStatus::kComplete);
  EXPECT_EQ(r.lines, 1);
  EXPECT_EQ(table(), (Lines{"loaded\n", "first\n"}));
  EXPECT_EQ(store.append_arriving("ond").lines, 0);
  EXPECT_EQ(store.append_arriving("\r").lines, 0);
  EXPECT_EQ(store.append_arriving("\nthird\n").lines, 2);
  EXPECT_EQ(table(), (Lines{"loaded\n", "first\n", "second\n", "third\n"}));
  EXPECT_EQ(store.finish_arriving().lines, 0);  // nothing kept back
  EXPECT_EQ(store.append_arriving("tail").lines, 0);
  EXPECT_EQ(store.finish_arriving().lines, 1);
  EXPECT_EQ(table().back(), "tail\n");
  // A new text starts with nothing kept back.
  EXPECT_EQ(store.append_arriving("stale").lines, 0);
  load("new\n");
  EXPECT_EQ(store.finish_arriving().lines, 0);
  EXPECT_EQ(table(), (Lines{"new\n"}));
}

TEST_F(LineStoreTest, ArrivingLinesStopAtAFullTable) {
  load(numbered(kMaxFileLines - 1));
  LoadResult r = store.append_arriving("last\nlost\nlost too\n");
  EXPECT_EQ(r.status, LoadStatus::kLineLimit);
  EXPECT_EQ(r.lines, 1);
  const Lines lines = table();
  ASSERT_EQ(lines.size(), size_t{kMaxFileLines});
  EXPECT_EQ(lines.back(), "last\n");
  EXPECT_EQ(store.append_arriving("more\n").status, LoadStatus::kLineLimit);
}

}  // namespace
}  // namespace kivo
