// Taking lines out of the table: one line, a block, repeated blank lines and
// every line holding a text. Each case checks the lines left, that the
// end-of-file line and the empty entry follow them, and the count returned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table_fixture.h"
#include "text/search.h"

namespace kivo {
namespace {

// Each entry carries its own "\n", so plain concatenation gives back the file text that load()
// takes.
std::string joined(const Lines& lines) {
  std::string text;
  for (const std::string& l : lines) text += l;
  return text;
}

// The cases of a test share the fixture's one store, so each loop frees the lines before the next
// case loads its own. table() is compared with the text lines alone: it equals Lines{} while entry
// 0 still holds the end-of-file line.
class DeletionTest : public ::testing::Test, protected Rig {
 protected:
  // Everything past the empty entry that ends the table is empty too.
  void expect_clean_tail() {
    // The scan stops at the first null entry, which is the empty one after the end-of-file line; a
    // stale pointer left behind by a deletion would show up after it. ASSERT_EQ leaves only this
    // helper, so the calling case still runs on to free its lines.
    int n = 0;
    while (store.line(n) != nullptr) ++n;
    for (int i = n; i < kTableEntries; ++i) ASSERT_EQ(store.line(i), nullptr) << i;
  }
};

TEST_F(DeletionTest, DeleteLineTakesOutFileLinesOnly) {
  struct Case {
    int index;
    int16_t removed;
    Lines left;
  };
  // With three text lines, 0 to 2 are the only indexes that remove anything; the rest cover both
  // special entries, an unused entry and indexes outside the table on either side.
  const Case cases[] = {
      {0, 1, {"b\n", "c\n"}},
      {1, 1, {"a\n", "c\n"}},
      {2, 1, {"a\n", "b\n"}},
      {3, 0, {"a\n", "b\n", "c\n"}},  // the end-of-file line
      {4, 0, {"a\n", "b\n", "c\n"}},  // the empty entry
      {50, 0, {"a\n", "b\n", "c\n"}},
      {-1, 0, {"a\n", "b\n", "c\n"}},
      {kTableEntries + 30, 0, {"a\n", "b\n", "c\n"}},
  };
  for (const Case& c : cases) {
    load("a\nb\nc\n");
    EXPECT_EQ(store.delete_line(c.index), c.removed) << c.index;
    EXPECT_EQ(table(), c.left) << c.index;
    expect_clean_tail();
    store.free_lines();
  }
  load("");
  EXPECT_EQ(store.delete_line(0), 0);  // an empty file has only the end line
  EXPECT_EQ(table(), Lines{});
}

TEST_F(DeletionTest, DeletingTheLastLinesOneByOneLeavesTheEndLine) {
  load("a\nb\n");
  EXPECT_EQ(store.delete_line(1), 1);
  // Taking out "b" moved the end-of-file line up to index 1, so the same index now removes
  // nothing.
  EXPECT_EQ(store.delete_line(1), 0);
  EXPECT_EQ(store.delete_line(0), 1);
  EXPECT_EQ(table(), Lines{});
  EXPECT_TRUE(store.is_end_line(store.line(0)));
}

TEST_F(DeletionTest, RemoveBlockClipsOrRefusesBlocksThatDoNotFit) {
  struct Case {
    const char* what;
    int start, stop;
    int16_t removed;
    Lines left;
  };
  const Lines five = {"1\n", "2\n", "3\n", "4\n", "5\n"};
  // The block includes both ends, and the count passed is 5, so the last text line is index 4. A
  // stop of 5 from start 2 is cut to 4 and removes 2, 3 and 4; a reversed pair is not swapped.
  const Case cases[] = {
      {"nothing marked: the first line", 0, 0, 1, {"2\n", "3\n", "4\n", "5\n"}},
      {"a middle block", 1, 3, 3, {"1\n", "5\n"}},
      {"the last lines", 3, 4, 2, {"1\n", "2\n", "3\n"}},
      {"the whole text", 0, 4, 5, {}},
      {"reversed: nothing", 3, 1, 0, five},
      {"stop on the end line: clipped", 2, 5, 3, {"1\n", "2\n"}},
      {"stop far beyond: clipped", 4, 900, 1, {"1\n", "2\n", "3\n", "4\n"}},
      {"start on the end line: nothing", 5, 7, 0, five},
      {"start beyond: nothing", 8, 9, 0, five},
  };
  for (const Case& c : cases) {
    load(joined(five));
    EXPECT_EQ(store.remove_block(c.start, c.stop, 5), c.removed) << c.what;
    EXPECT_EQ(table(), c.left) << c.what;
    expect_clean_tail();
    store.free_lines();
  }
  load("only\n");
  // The block itself would fit; it is the count of 1 that makes the call refuse.
  EXPECT_EQ(store.remove_block(0, 0, 1), 0);  // fewer than 2 lines
  EXPECT_EQ(table(), Lines{"only\n"});
}

TEST_F(DeletionTest, RepeatedBlankLinesShrinkToTheFirstOfEachRun) {
  struct Case {
    const char* what;
    Lines lines;
    int16_t removed;
    Lines left;
  };
  // Ten spaces is the widest line still counted as blank and eleven the first that is not.
  const std::string ten(10, ' '), eleven(11, ' ');
  // Blank lines need not be identical to form a run: three spaces, ten spaces and an empty line
  // shrink to the first, kept as it was. A line that is not blank ends the run, so the "\n" after
  // the tab line stays.
  const Case cases[] = {
      {"three blanks between text", {"a\n", "\n", "\n", "\n", "b\n"}, 2, {"a\n", "\n", "b\n"}},
      {"a single blank stays",
       {"a\n", "\n", "b\n", "\n", "c\n"},
       0,
       {"a\n", "\n", "b\n", "\n", "c\n"}},
      {"blank forms of 0 to 10 spaces", {"   \n", ten + "\n", "\n", "x\n"}, 2, {"   \n", "x\n"}},
      {"11 spaces and a tab are not blank",
       {"\n", eleven + "\n", "\t\n", "\n"},
       0,
       {"\n", eleven + "\n", "\t\n", "\n"}},
      {"a blank first line stays", {"\n", "\n", "a\n"}, 1, {"\n", "a\n"}},
      {"blanks before the end line", {"a\n", " \n", "  \n"}, 1, {"a\n", " \n"}},
      {"no text at all", {}, 0, {}},
  };
  for (const Case& c : cases) {
    load(joined(c.lines));
    EXPECT_EQ(store.remove_repeated_blank_lines(), c.removed) << c.what;
    EXPECT_EQ(table(), c.left) << c.what;
    expect_clean_tail();
    store.free_lines();
  }
}

TEST_F(DeletionTest, RemoveLinesHoldingKeepsOrderAndTheLinesBeforeTheStart) {
  struct Case {
    const char* text;
    bool case_sense;
    int first;
    int16_t removed;
    Lines left;
  };
  const Lines text = {"Error 1\n", "ok\n", "error 2\n", "ERROR 3\n", "fine\n"};
  const Case cases[] = {
      {"error", false, 0, 3, {"ok\n", "fine\n"}},
      {"error", true, 0, 1, {"Error 1\n", "ok\n", "ERROR 3\n", "fine\n"}},
      {"error", false, 2, 2, {"Error 1\n", "ok\n", "fine\n"}},
      {"Error", false, 0, 0, text},  // lines are folded, the text is not
      {"nowhere", false, 0, 0, text},
      {"", true, 3, 2, {"Error 1\n", "ok\n", "error 2\n"}},  // empty: every line
  };
  for (const Case& c : cases) {
    load(joined(text));
    SubstringMatcher matcher(c.text, c.case_sense);
    EXPECT_EQ(store.remove_lines_holding(c.first, matcher), c.removed) << c.text << c.first;
    EXPECT_EQ(table(), c.left) << c.text << c.first;
    expect_clean_tail();
    store.free_lines();
  }
}

TEST_F(DeletionTest, TheEndLineIsNeverRemovedEvenWhenItHoldsTheText) {
  load("End of File\nkeep\n");
  SubstringMatcher matcher("End of File", true);
  // The count of 1 is the text line with the same words; the end-of-file line is neither removed
  // nor counted.
  EXPECT_EQ(store.remove_lines_holding(0, matcher), 1);
  EXPECT_EQ(table(), Lines{"keep\n"});
  SubstringMatcher stars("*****", true);
  EXPECT_EQ(store.remove_lines_holding(0, stars), 0);
  // One text line is left, so the block is refused before its stop of 5 matters.
  EXPECT_EQ(store.remove_block(0, 5, 1), 0);
}

}  // namespace
}  // namespace kivo
