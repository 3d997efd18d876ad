// Undo (Alt-U) and keep-only (Alt-K) through the whole program, and a long
// mass deletion stopped by Esc: the whole screen (page, marks, count,
// current line) is compared with what it showed before each deletion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_fixture.h"

namespace kivo {
namespace {

class UndoCommandsTest : public RunTest {
 protected:
  std::string line_count() const { return m.row(0).substr(57, 5); }
  std::string message(int row) const {
    const std::string text = cells(row + 1, 5, 72);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // Presses keys, typing the words between quotes: `Alt-D "line 1" Enter`.
  void act(const std::string& keys) {
    size_t at = 0;
    while (at < keys.size()) {
      const size_t quote = keys.find('"', at);
      if (quote == std::string::npos) {
        m.press(keys.substr(at));
        return;
      }
      if (quote > at) m.press(keys.substr(at, quote - at));
      const size_t end = keys.find('"', quote + 1);
      m.type(keys.substr(quote + 1, end - quote - 1));
      at = end + 1;
    }
  }
};

// 40 numbered lines with runs of blank lines after every seventh.
std::string text_with_blank_runs() {
  std::string text;
  for (int i = 1; i <= 40; ++i) {
    text += "line " + std::to_string(i) + "\n";
    if (i % 7 == 0) text += "\n\n\n";
  }
  return text;
}

struct Deletion {
  const char* name;
  const char* setup;  // before the screen is taken
  const char* delete_keys;
};

const Deletion kDeletions[] = {
    {"Del", "Down Down", "Del"},
    {"Alt-L", "PgDn", "Alt-L"},
    {"Alt-B", "Down F7 Down Down F8", "Alt-B"},
    {"Alt-W", "", "Alt-W Space"},
    {"Alt-D", "End", "Alt-D \"line 1\" Enter y Space"},
    {"Alt-M", "Up", "Alt-M Space"},
    {"Alt-K", "Home Down F7 F8", "Alt-K \"3\" Enter y Space"},
};

TEST_F(UndoCommandsTest, AltUTakesBackEachKindOfDeletionWithThePageAndTheMarks) {
  m.write_file("trim.del", "line 2\nline 35\n");
  open(text_with_blank_runs());
  for (const Deletion& d : kDeletions) {
    SCOPED_TRACE(d.name);
    act(d.setup);
    const std::string before = m.screen();
    act(d.delete_keys);
    ASSERT_NE(m.screen(), before);
    m.press("Alt-U");
    EXPECT_EQ(m.screen(), before);
  }
  // Every step was taken back: nothing is left to undo.
  const std::string page = m.screen();
  m.press("Alt-U");
  EXPECT_EQ(message(10), "Nothing to undo.  Touch space bar to continue...");
  m.press("Space");
  EXPECT_EQ(m.screen(), page);
}

TEST_F(UndoCommandsTest, AChainOfFiveDeletionsUndoesStepByStepBackToTheLoad) {
  m.write_file("trim.del", "line 2\nline 35\n");
  open(text_with_blank_runs());
  std::vector<std::string> screens;
  // Alt-B, Del, Alt-W, Alt-D ("line 1", "line 10" ...), Alt-K (a "3"): each
  // removes lines from what the one before left.
  for (const Deletion& d :
       {kDeletions[2], kDeletions[0], kDeletions[3], kDeletions[4], kDeletions[6]}) {
    act(d.setup);
    screens.push_back(m.screen());
    act(d.delete_keys);
    ASSERT_NE(m.screen(), screens.back()) << d.name;
  }
  EXPECT_EQ(line_count(), "   12");  // 3, 23 and 30 to 39
  for (size_t i = screens.size(); i-- > 0;) {
    m.press("Alt-U");
    EXPECT_EQ(m.screen(), screens[i]) << i;
  }
  m.press("Alt-U");
  EXPECT_EQ(message(10), "Nothing to undo.  Touch space bar to continue...");
}

TEST_F(UndoCommandsTest, AppendAndMergeAreStepsAndChoosingAnotherFileEndsTheHistory) {
  m.write_file("a.txt", "a1\na2\na3\na4\na5\n");
  m.write_file("b.txt", "b1\nb2\n");
  start({"a.txt", "b.txt"});
  m.press("Enter");  // a.txt, the marker on line 4
  m.press("Down F7 F8");
  const std::string loaded = m.screen();
  m.press("a Down Enter");  // b.txt appended
  EXPECT_EQ(line_count(), "    7");
  m.press("Up m Enter");  // b.txt (the list opens on it) merged in front of line 4
  EXPECT_EQ(line_count(), "    9");
  EXPECT_EQ(rows(4, 2), "►b1\n b2\n");
  m.press("Alt-U");
  EXPECT_EQ(line_count(), "    7");
  EXPECT_EQ(rows(1, 8), " a1\n a2\n a3\n►a4\n a5\n b1\n b2\n ********** End of File **********\n");
  m.press("Alt-U");
  EXPECT_EQ(m.screen(), loaded);

  m.press("Del c Up Enter");  // a.txt again: the deletion cannot be undone
  EXPECT_EQ(line_count(), "    5");
  const std::string reloaded = m.screen();
  m.press("Alt-U");
  EXPECT_EQ(message(10), "Nothing to undo.  Touch space bar to continue...");
  m.press("Space");
  EXPECT_EQ(m.screen(), reloaded);
}

TEST_F(UndoCommandsTest, AltKKeepsTheLinesHoldingTheTextUnderEitherCaseSense) {
  struct Case {
    const char* keys;
    const char* count;
    const char* page;
  };
  const Case cases[] = {
      // Case sense off: the text is folded, and so are the lines.
      {"Alt-K \"Error\" Enter y", "Lines Delete:  4",
       " Error one\n ERROR two\n error three\n►********** End of File **********\n"},
      // Case sense on: exact matches only.
      {"s y Alt-K \"ERROR\" Enter y", "Lines Delete:  6",
       " ERROR two\n►********** End of File **********\n"},
  };
  open("start\nError one\nok\nERROR two\nok\nerror three\nend\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::string before = m.screen();
    act(c.keys);
    EXPECT_EQ(message(10), c.count);
    m.press("Space");
    std::string page;
    for (int r = 1; page.find("End of File") == std::string::npos && r < kScreenRows; ++r) {
      page += rows(r, 1);
    }
    EXPECT_EQ(page, c.page);
    m.press("Alt-U");
    if (c.keys[0] != 's') EXPECT_EQ(m.screen(), before);
  }
}

TEST_F(UndoCommandsTest, AltKAsksAsAltDDoesAndEndsSilentlyOnNoOrEsc) {
  open("keep\ndrop\nkeep 2\n");
  m.press("Alt-K");
  EXPECT_EQ(message(13), "Find:");
  m.type("keep");
  m.press("Enter");
  EXPECT_EQ(message(7), "Delete all lines that do NOT include the string.  Are you sure? Y/N");
  m.press("n");
  EXPECT_EQ(line_count(), "    3");
  m.press("Alt-K Esc");
  EXPECT_EQ(line_count(), "    3");
  m.press("Alt-K");
  m.type("\\keep");  // a backward search names no lines
  m.press("Enter");
  EXPECT_EQ(m.row(8).find("Delete all"), std::string::npos);
  EXPECT_EQ(line_count(), "    3");
  EXPECT_EQ(m.read_file("t.txt"), "keep\ndrop\nkeep 2\n");
}

// Esc typed while Alt-M walks a long text stops it at its next report: the
// lines it removed until then are gone, one step that Alt-U takes back,
// and the rest stay.
TEST_F(UndoCommandsTest, EscStopsALongAltMBetweenLinesAndAltUTakesBackWhatItDid) {
  std::string text;
  for (int i = 0; i < 9000; ++i)
    text += (i % 3 == 0 ? "drop " : "keep ") + std::to_string(i) + "\n";
  m.write_file("trim.del", "drop\nnowhere\n");
  open(text);
  const std::string before = m.screen();
  m.keys("Alt-M");
  m.keys_ahead("Esc");  // typed while the deletion runs
  m.run();
  const std::string shown = message(10);
  ASSERT_EQ(shown.rfind("Lines Delete:  ", 0), 0u) << shown;
  const int removed = std::stoi(shown.substr(15));
  EXPECT_GT(removed, 0);
  EXPECT_LT(removed, 3000);  // stopped before the end
  m.press("Space");
  EXPECT_EQ(line_count(), " " + std::to_string(9000 - removed));
  m.press("End");
  EXPECT_EQ(rows(2, 2), " drop 8997\n keep 8998\n");  // the lines after the stop stay
  m.press("Alt-U");
  EXPECT_EQ(m.screen(), before);
}

// A deletion shows its progress on the status line once it has taken a
// quarter second, and not before.
TEST_F(UndoCommandsTest, ALongDeletionShowsItsProgressOnTheStatusLine) {
  std::string text;
  for (int i = 0; i < 9000; ++i)
    text += (i % 2 == 0 ? "drop " : "keep ") + std::to_string(i) + "\n";
  m.write_file("trim.del", "drop\n");
  open(text);
  const std::string status = m.row(0);
  m.press("Alt-M");  // the timer stands still: a quick deletion
  EXPECT_EQ(m.row(0), status);
  m.press("Space Alt-U");
  m.set_timer_step_ms(100);  // a quarter second passes by the third report
  m.press("Alt-M");
  // A report over the whole row.
  const std::string row = m.row(0);
  EXPECT_EQ(row.rfind("Deleting lines ", 0), 0u) << row;
  EXPECT_NE(row.find("%   Esc stops"), std::string::npos) << row;
  EXPECT_EQ(row.size(), 80u);
  EXPECT_EQ(message(10), "Lines Delete:  4500");
  m.press("Space");
  EXPECT_NE(m.row(0).find("Lines  4500"), std::string::npos) << m.row(0);
}

// Many strings take a while to prepare: Esc then stops Alt-M before it
// deletes anything.
TEST_F(UndoCommandsTest, EscWhileAltMPreparesManyStringsDeletesNothing) {
  std::string strings = "line\n";
  for (int i = 0; i < 9000; ++i) strings += "absent " + std::to_string(i) + "\n";
  m.write_file("trim.del", strings);
  open(numbered(30));
  m.keys("Alt-M");
  m.keys_ahead("Esc");
  m.run();
  EXPECT_EQ(message(10), "Lines Delete:  0");
  m.press("Space");
  EXPECT_EQ(line_count(), "   30");
  m.press("Alt-U");
  EXPECT_EQ(message(10), "Nothing to undo.  Touch space bar to continue...");
}

// Row r of a screen as HeadlessMachine::screen writes it.
std::string page_row(const std::string& screen, int r) {
  size_t start = 0;
  for (int i = 0; i < r; ++i) start = screen.find('\n', start) + 1;
  return screen.substr(start, screen.find('\n', start) - start + 1);
}

// A find string longer than its box is cut at the box's edge, and no row
// but the box's changes.
TEST_F(UndoCommandsTest, ANotFoundMessageOfAVeryLongStringStaysInsideItsBox) {
  open(numbered(30));
  const std::string page = m.screen();
  m.press("f");
  m.type(std::string(300, 'q'));  // the field takes 255
  m.press("Enter");
  // Rows 4 to 8: the page, the box, the page again.
  EXPECT_EQ(rows(4, 5),
            "►line 04\n"
            " l╔══════════════════════════════════════════════════════════════════════════╗\n"
            " l║  Could not find: qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq...║\n"
            " l╚═══════════════════════< Press Space Bar To Continue >════════════════════╝\n"
            " line 08\n");
  // Every other row but those of the find prompt's box (13 to 15) is the
  // page's.
  for (int r = 0; r < kScreenRows; ++r) {
    if (r < 5 || (r > 7 && r < 13) || r > 15) EXPECT_EQ(rows(r, 1), page_row(page, r)) << r;
  }
  m.press("Space");
  EXPECT_EQ(m.screen(), page);
}

}  // namespace
}  // namespace kivo
