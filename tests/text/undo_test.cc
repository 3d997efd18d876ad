// The table's history: every deletion, append and merge that changed the
// text is one step undo() takes back, lines returning where they stood; a
// load ends the history; a walk stopped by its progress is one step too.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "table_fixture.h"
#include "text/search.h"

namespace kivo {
namespace {

// Eleven lines, counted from 0: alpha is 0, blanks 1 to 3, beta 4, error one 5, gamma 6, ERROR two
// 7, blanks 8 and 9, delta 10. The 11 passed to remove_block below is this count, so both change
// together.
const char kText[] = "alpha\n\n\n\nbeta\nerror one\ngamma\nERROR two\n\n\ndelta\n";

class UndoTest : public ::testing::Test, protected Rig {};

TEST_F(UndoTest, EachKindOfDeletionIsOneStepThatPutsTheLinesBack) {
  struct Case {
    const char* what;
    std::function<int16_t(LineStore&)> run;
  };
  const Case cases[] = {
      {"one line", [](LineStore& s) { return s.delete_line(4); }},
      {"the first line", [](LineStore& s) { return s.delete_line(0); }},
      {"a block", [](LineStore& s) { return s.remove_block(2, 6, 11); }},
      {"a block to the end", [](LineStore& s) { return s.remove_block(7, 40, 11); }},
      {"blank lines", [](LineStore& s) { return s.remove_repeated_blank_lines(); }},
      {"lines holding",
       [](LineStore& s) {
         SubstringMatcher m("error", false);
         NoProgress p;
         return s.remove_lines_holding(0, m, p);
       }},
      {"lines not holding",
       [](LineStore& s) {
         SubstringMatcher m("a", true);
         NoProgress p;
         return s.remove_lines_not_holding(1, m, p);
       }},
  };
  for (const Case& c : cases) {
    const Lines before = load(kText);
    EXPECT_EQ(store.undo_steps(), 0u) << c.what;
    EXPECT_GT(c.run(store), 0) << c.what;
    // Without a real change here the comparison after undo() would pass for nothing.
    EXPECT_NE(table(), before) << c.what;
    EXPECT_EQ(store.undo_steps(), 1u) << c.what;
    EXPECT_TRUE(store.undo()) << c.what;
    EXPECT_EQ(table(), before) << c.what;
    // A second undo finds nothing: however many lines the operation took, it left one step.
    EXPECT_FALSE(store.undo()) << c.what;
    store.free_lines();
  }
}

TEST_F(UndoTest, AChainOfStepsUndoesInReverseBackToTheLoad) {
  // states[i] is the table after i steps, with the loaded text at 0.
  Lines states[6];
  states[0] = load(kText);
  SubstringMatcher error("error", false);
  NoProgress p;
  m.write_file("more.txt", "more 1\nmore 2\n");
  EXPECT_EQ(store.delete_line(1), 1);
  states[1] = table();
  EXPECT_EQ(store.append_file("more.txt").lines, 2);
  states[2] = table();
  EXPECT_GT(store.remove_lines_holding(0, error, p), 0);
  states[3] = table();
  // merge_file reports the length of the whole new table, append_file above just the 2 lines it
  // added.
  EXPECT_EQ(store.merge_file("more.txt", 2, static_cast<int16_t>(states[3].size())).lines,
            static_cast<int16_t>(states[3].size() + 2));
  states[4] = table();
  EXPECT_GT(store.remove_repeated_blank_lines(), 0);
  states[5] = table();
  EXPECT_EQ(store.undo_steps(), 5u);
  // The table now equals states[5], so the first undo must bring back states[4] and the fifth
  // states[0].
  for (int i = 4; i >= 0; --i) {
    ASSERT_TRUE(store.undo()) << i;
    EXPECT_EQ(table(), states[i]) << i;
  }
  EXPECT_FALSE(store.undo());
}

TEST_F(UndoTest, OnlyChangesAreStepsAndALoadEndsTheHistory) {
  load(kText);
  SubstringMatcher nowhere("nowhere", true);
  NoProgress p;
  EXPECT_EQ(store.remove_lines_holding(0, nowhere, p), 0);
  EXPECT_EQ(store.delete_line(40), 0);
  EXPECT_EQ(store.remove_block(5, 2, 11), 0);  // reversed
  m.write_file("empty.txt", "");
  EXPECT_EQ(store.append_file("empty.txt").lines, 0);
  EXPECT_EQ(store.append_file("missing.txt").status, LoadStatus::kOpenFailed);
  EXPECT_EQ(store.undo_steps(), 0u);

  // One real step stands in the history before the table is freed and loaded again, so the zero
  // below is not just an empty start.
  EXPECT_EQ(store.delete_line(0), 1);
  store.free_lines();
  load("x\n");
  EXPECT_EQ(store.undo_steps(), 0u);
  EXPECT_FALSE(store.undo());
  EXPECT_EQ(table(), Lines{"x\n"});
}

// Stops the walk once `stop_at` lines are through.
struct StopAt final : WorkProgress {
  explicit StopAt(uint64_t n) : stop_at(n) {}
  bool proceed(uint64_t done, uint64_t total) override {
    // Both values are noted before the answer, so after a refusal last_done holds the very count
    // that was refused: with stop_at 1000, 999 goes on and 1000 or more stops.
    last_total = total;
    last_done = done;
    return done < stop_at;
  }
  uint64_t stop_at;
  uint64_t last_total = 0;
  uint64_t last_done = 0;
};

TEST_F(UndoTest, AStoppedWalkKeepsTheRestAndIsOneStep) {
  const Lines before = load(numbered(5000, "x"));
  SubstringMatcher all("x", true);
  StopAt stop(1000);
  const int64_t removed = store.remove_lines_holding(0, all, stop);
  EXPECT_EQ(stop.last_total, 5000u);
  // Stopped between lines, at the report that asked: the lines it had
  // walked are gone, the rest stay.
  ASSERT_GE(stop.last_done, 1000u);
  // A count of 5000 would mean the walk had simply finished and the stop went untested.
  ASSERT_LT(stop.last_done, 5000u);
  EXPECT_EQ(removed, static_cast<int64_t>(stop.last_done));
  const Lines after = table();
  ASSERT_EQ(after.size(), 5000u - stop.last_done);
  // before counts from 0, so with, say, 1024 lines gone, before[1024] is the first one kept.
  EXPECT_EQ(after.front(), before[stop.last_done]);
  EXPECT_EQ(after.back(), before.back());
  EXPECT_EQ(store.undo_steps(), 1u);
  EXPECT_TRUE(store.undo());
  EXPECT_EQ(table(), before);
}

}  // namespace
}  // namespace kivo
