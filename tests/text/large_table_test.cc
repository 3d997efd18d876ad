// The table past the DOS limits: capacities, lines kept whole, undo of each
// kind of step, and work stopped by its progress.
#include <gtest/gtest.h>

#include <random>

#include <functional>
#include <string>

#include "table_fixture.h"

namespace kivo {
namespace {

class LargeTableTest : public ::testing::Test, public Rig {};

// Stops after it has been asked `calls` times.
struct StopAfter final : WorkProgress {
  explicit StopAfter(int calls) : left(calls) {}
  bool proceed(uint64_t, uint64_t) override { return left-- > 0; }
  int left;
};

TEST_F(LargeTableTest, TheCapacityBoundsTheLinesAndACutFileIsNoted) {
  struct Case {
    int64_t capacity;
    int lines;
    LoadStatus status;
    int64_t kept;
  };
  const Case cases[] = {
      {kDefaultLineCapacity, 9998, LoadStatus::kComplete, 9998},
      {kDefaultLineCapacity, 9999, LoadStatus::kLineLimit, 9998},
      {kDefaultLineCapacity, 50000, LoadStatus::kLineLimit, 9998},
      {kNoLineLimit, 50000, LoadStatus::kComplete, 50000},
      {20000, 50000, LoadStatus::kLineLimit, 20000},
  };
  for (const Case& c : cases) {
    store.set_capacity(c.capacity);
    m.write_file("log.txt", numbered(c.lines));
    const LoadResult r = store.load_file("log.txt");
    EXPECT_EQ(r.status, c.status) << c.lines;
    EXPECT_EQ(r.lines, c.kept) << c.lines;
    EXPECT_STREQ(store.line(c.kept - 1), ("line " + std::to_string(c.kept) + "\n").c_str());
    EXPECT_TRUE(store.is_end_line(store.line(c.kept)));
    ASSERT_EQ(store.cuts().size(), c.status == LoadStatus::kComplete ? 0u : 1u) << c.lines;
    if (!store.cuts().empty()) {
      EXPECT_EQ(store.cuts()[0].file, "log.txt");
      EXPECT_EQ(store.cuts()[0].lines_kept, c.kept);
    }
  }
  // Every cut of the run is kept for its end, the text's own only until the
  // next load.
  EXPECT_EQ(store.run_cuts().size(), 3u);
}

TEST_F(LargeTableTest, ALiftedTableKeepsLinesWholeUpToTheirLimit) {
  store.set_capacity(kNoLineLimit);
  const std::string x5000(5000, 'x'), y(kWholeLineBytes, 'y');
  load(x5000 + "\n" + y + "yz\n");
  ASSERT_EQ(store.count(), 3);
  EXPECT_EQ(store.line_length(0), 5001u);
  EXPECT_EQ(store.line_length(1), kWholeLineBytes + 1);
  EXPECT_EQ(store.line_end(1), LineEnd::kPiece);
  EXPECT_STREQ(store.line(2), "yz\n");
  EXPECT_EQ(longest_line, static_cast<int32_t>(kWholeLineBytes));
}

TEST_F(LargeTableTest, EachStepIsUndoneAndAChainGoesBackToTheLoad) {
  store.set_capacity(kNoLineLimit);
  // Past a few chunks of records, so that steps cross their seams.
  std::string text;
  for (int i = 0; i < 20000; ++i) text += i % 7 == 0 ? "\n" : "l" + std::to_string(i) + "\n";
  for (int i = 0; i < 5; ++i) text += "\n";
  m.write_file("more.txt", "m1\nm2\n");
  const Lines loaded_text = load(text);
  SubstringMatcher five("5", true), one("1", true);
  NoProgress quiet;
  const std::function<int64_t()> steps[] = {
      [&] { return store.delete_line(4095); },
      [&] { return store.remove_block(4000, 12500, store.count()); },
      [&] { return store.remove_lines_holding(10, five, quiet); },
      [&] { return store.remove_repeated_blank_lines(); },
      [&] { return store.remove_lines_not_holding(3, one, quiet); },
      [&] { return store.append_file("more.txt").lines; },
      [&] { return store.merge_file("more.txt", 2, store.count()).lines; },
  };
  // Each alone, then all in a chain undone from the last.
  for (const auto& step : steps) {
    ASSERT_GT(step(), 0);
    ASSERT_EQ(store.undo_steps(), 1u);
    ASSERT_TRUE(store.undo());
    ASSERT_EQ(table(), loaded_text);
  }
  std::vector<Lines> before;
  for (const auto& step : steps) {
    before.push_back(table());
    ASSERT_GT(step(), 0);
  }
  for (size_t k = before.size(); k-- > 0;) {
    ASSERT_TRUE(store.undo());
    ASSERT_EQ(table(), before[k]) << k;
  }
  EXPECT_FALSE(store.undo());
  // A load ends the history.
  store.delete_line(0);
  load("a\n");
  EXPECT_EQ(store.undo_steps(), 0u);
}

// A matcher that offers no walk over runs: the lines one by one.
struct LineByLine final : LineMatcher {
  LineByLine(std::string_view text, bool case_sense) : inner(text, case_sense) {}
  bool holds(std::string_view line) override { return inner.holds(line); }
  SubstringMatcher inner;
};

TEST_F(LargeTableTest, AFindOrAltDOverRunsDoesWhatLineByLineDoes) {
  using namespace std::string_literals;
  store.set_capacity(kNoLineLimit);
  std::string text;
  for (int i = 0; i < 9000; ++i) {
    text += i % 1000 == 999 ? "Zero\0 byte\n"s : "text " + std::to_string(i) + " abc\n";
  }
  m.write_file("more.txt", "merged Needle\nmerged two\n");
  load(text);
  // Deletions and a merge leave lines whose texts no longer follow each
  // other in memory.
  store.remove_block(10, 4500, store.count());
  store.delete_line(3);
  (void)store.merge_file("more.txt", 2000, store.count());
  for (const char* needle : {"needle", "Needle", "zero", "8999 abc", "text 12 ", "\n", "absent"}) {
    for (bool case_sense : {true, false}) {
      for (int64_t first : {0, 1, 2000, 3000, 4450}) {
        SubstringMatcher runs(needle, case_sense);
        LineByLine lines(needle, case_sense);
        EXPECT_EQ(store.search(first, 1, runs), store.search(first, 1, lines))
            << needle << " " << case_sense << " " << first;
      }
    }
  }
  // Alt-D takes out the same lines, however many a run holds.
  const Lines before = table();
  for (const char* needle : {"text 1", "zero", "\n", "absent"}) {
    for (int64_t first : {0, 2000}) {
      SubstringMatcher runs(needle, false);
      LineByLine lines(needle, false);
      const int64_t by_lines = store.remove_lines_holding(first, lines);
      const Lines want = table();
      if (by_lines > 0) store.undo();
      EXPECT_EQ(store.remove_lines_holding(first, runs), by_lines) << needle << " " << first;
      EXPECT_EQ(table(), want) << needle << " " << first;
      if (by_lines > 0) store.undo();
      ASSERT_EQ(table(), before);
    }
  }
}

TEST_F(LargeTableTest, ArrivingBytesMakeTheLinesALoadOfThemMakes) {
  using namespace std::string_literals;
  const std::string x(1031, 'x');
  const std::string texts[] = {
      "one\ntwo\r\nthree",
      "a\r\n\r\nb\rc\n",
      x + "\n" + x + x + "\r\n" + x + "tail",
      "z\0ero\n\0\0"s,
      x + "\r\n" + x + "y\r\n\r\n" + x + "\n" + x + "y\n",
  };
  // Each also past a first page of lines, where a load takes plain lines
  // the short way.
  std::vector<std::string> loads;
  for (const std::string& text : texts) {
    loads.push_back(text);
    loads.push_back(numbered(30) + text);
  }
  for (const std::string& text : loads) {
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{7}, size_t{1000}}) {
      load(text);
      std::vector<std::pair<std::string, LineEnd>> want;
      for (int64_t i = 0; i < store.count(); ++i) {
        want.emplace_back(std::string(store.line(i)) + "|" + std::string(store.file_bytes(i)),
                          store.line_end(i));
      }
      load("");
      int64_t added = 0;
      for (size_t at = 0; at < text.size(); at += chunk) {
        added += store.append_arriving(std::string_view(text).substr(at, chunk)).lines;
      }
      added += store.finish_arriving().lines;
      ASSERT_EQ(added, static_cast<int64_t>(want.size())) << chunk;
      for (int64_t i = 0; i < store.count(); ++i) {
        EXPECT_EQ(std::string(store.line(i)) + "|" + std::string(store.file_bytes(i)),
                  want[static_cast<size_t>(i)].first)
            << chunk << " " << i;
        EXPECT_EQ(store.line_end(i), want[static_cast<size_t>(i)].second) << chunk << " " << i;
      }
      EXPECT_EQ(store.undo_steps(), 0u);
    }
  }
  // The last line, stored at the end of the input, goes again when more of
  // it arrives.
  load("");
  (void)store.append_arriving("done\npart");
  (void)store.finish_arriving();
  ASSERT_EQ(store.count(), 2);
  EXPECT_EQ(store.withdraw_arrived_line(1), 1);
  EXPECT_EQ(store.withdraw_arrived_line(1), 0);
  EXPECT_EQ(store.count(), 1);
  EXPECT_EQ(store.undo_steps(), 0u);
}

TEST_F(LargeTableTest, AStoppedWalkKeepsWhatWasDone) {
  store.set_capacity(kNoLineLimit);
  const std::string text = numbered(30000);
  m.write_file("big.txt", text);
  StopAfter load_stop(1);
  const LoadResult loaded_part = store.load_file("big.txt", load_stop);
  EXPECT_EQ(loaded_part.status, LoadStatus::kStopped);
  EXPECT_GT(loaded_part.lines, 0);
  EXPECT_LT(loaded_part.lines, 30000);
  ASSERT_EQ(store.cuts().size(), 1u);

  load(text);
  SubstringMatcher absent("absent", true), line("line", true);
  StopAfter find_stop(2);
  EXPECT_EQ(store.search(0, 1, absent, find_stop), kSearchStopped);
  StopAfter delete_stop(1);
  const int64_t removed = store.remove_lines_holding(0, line, delete_stop);
  EXPECT_GT(removed, 0);
  EXPECT_LT(removed, 30000);
  EXPECT_EQ(store.count(), 30000 - removed);
  ASSERT_TRUE(store.undo());
  EXPECT_EQ(store.count(), 30000);
}

// The lines Alt-W leaves: each blank line after a blank one goes.
Lines squeezed(const Lines& lines) {
  const auto blank = [](const std::string& line) {
    const size_t blanks = line.find_first_not_of(' ');
    return blanks <= 10 && line.substr(blanks) == "\n";
  };
  Lines out;
  for (const std::string& line : lines) {
    if (!(blank(line) && !out.empty() && blank(out.back()))) out.push_back(line);
  }
  return out;
}

// Alt-W skips the chunks of records it knows to hold no blank line after
// another: every change that can make two blank lines neighbours, inside a
// chunk or across a seam, must be seen by the next Alt-W.
TEST_F(LargeTableTest, AltWFindsTheBlankLinesEachChangeMadeNeighbours) {
  store.set_capacity(kNoLineLimit);
  // Text and blank lines by turns over a few chunks; one pair of blank
  // lines in the load itself, far past the first page.
  std::string text;
  for (int i = 0; i < 13000; ++i) text += i % 2 == 0 ? "t" + std::to_string(i) + "\n" : "  \n";
  text.insert(text.find("t9000\n"), "\n");
  m.write_file("blanks.txt", "\n\n");
  SubstringMatcher t7000("t7000\n", true);
  NoProgress quiet;
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"the load", [] {}},
      {"Del inside a chunk", [&] { store.delete_line(5000); }},
      {"Del at a seam", [&] { store.delete_line(4096); }},
      {"Alt-D", [&] { store.remove_lines_holding(0, t7000, quiet); }},
      {"Alt-B of one line", [&] { store.remove_block(6000, 6000, store.count()); }},
      {"merged blank lines", [&] { (void)store.merge_file("blanks.txt", 8001, store.count()); }},
      {"appended blank lines", [&] { (void)store.append_file("blanks.txt"); }},
      {"Alt-W undone",
       [&] {
         store.delete_line(3000);
         store.remove_repeated_blank_lines();
         store.undo();
       }},
  };
  for (const auto& [what, change] : changes) {
    load(text);
    // A first walk settles every chunk it can.
    const Lines first = squeezed(table());
    store.remove_repeated_blank_lines();
    ASSERT_EQ(table(), first) << what;
    change();
    const Lines before = table();
    const Lines want = squeezed(before);
    EXPECT_EQ(store.remove_repeated_blank_lines(),
              static_cast<int64_t>(before.size() - want.size()))
        << what;
    EXPECT_EQ(table(), want) << what;
  }
}

// Chunks that never held a blank line are skipped whole; blank lines that a
// merge, an append or an undo brings into them must still be found. Random
// changes over a text whose blank lines stand in a few chunks only, each
// followed by Alt-W, against a squeeze of the whole table.
TEST_F(LargeTableTest, AltWFindsBlankLinesBroughtIntoChunksThatHadNone) {
  store.set_capacity(kNoLineLimit);
  std::string text;
  for (int i = 0; i < 13000; ++i) {
    const bool blank = i >= 8500 && i < 9500 && i % 3 != 0;
    text += blank ? "\n" : "t" + std::to_string(i) + "\n";
  }
  m.write_file("blanks.txt", "\n \n\n");
  SubstringMatcher sevens("7", true);
  NoProgress quiet;
  std::mt19937 random(20270102);
  load(text);
  for (int step = 0; step < 100; ++step) {
    const int64_t count = store.count();
    const int64_t at = static_cast<int64_t>(random() % static_cast<uint64_t>(count));
    switch (random() % 6) {
      case 0:
        store.delete_line(at);
        break;
      case 1:
        store.remove_block(at, std::min(at + 50, count - 1), count);
        break;
      case 2:
        (void)store.merge_file("blanks.txt", at, count);
        break;
      case 3:
        (void)store.append_file("blanks.txt");
        break;
      case 4:
        store.undo();
        break;
      case 5:
        if (step % 25 == 0) store.remove_lines_holding(at, sevens, quiet);
        break;
    }
    const Lines before = table();
    const Lines want = squeezed(before);
    ASSERT_EQ(store.remove_repeated_blank_lines(),
              static_cast<int64_t>(before.size() - want.size()))
        << step;
    ASSERT_EQ(table(), want) << step;
  }
}

}  // namespace
}  // namespace kivo
