// Find through the whole program with the default settings (status line on
// top, arrow marker on page row 3, case sense off): F, R and S, the prompt
// and the not-found box, the case rules and backward finds.
#include <string>

#include "run_fixture.h"

namespace kivo {
namespace {

class FindTest : public RunTest {
 protected:
  void find(const std::string& text) {
    m.press("f");
    m.type(text);
    m.press("Enter");
  }
  // The not-found box's text, or "" when it is not shown.
  std::string not_found() const {
    if (cells(6, 5, 16) != "Could not find: ") return "";
    const std::string text = cells(6, 21, 56);
    return text.substr(0, text.find_last_not_of(" \xBA") + 1);
  }
};

// Lines "1 ..." to "12 ...", the text of line n at index n - 1.
const char* const kFruit =
    "1 pear\n2 apple\n3 plum\n4 apple\n5 fig\n6 Apple\n7 plum\n8 APPLE\n9 pie\n10 \xC4pple\n"
    "11 apple\n12 end\n";

TEST_F(FindTest, FindAsksOnRowThirteenAndBringsTheNextHoldingLineUnderTheMarker) {
  open(kFruit);  // the marker on line 4, "4 apple"
  m.press("f");
  EXPECT_EQ(box(13),
            "╔══════════════════════════════════════════════════════════════════════════╗\n"
            "║  Find:                                                                   ║\n"
            "╚══════════════════< Enter text to find, then press <CR>. >════════════════╝\n");
  m.type("apple");
  m.press("Enter");
  EXPECT_EQ(current(), "    6");  // not the current line itself; case ignored
  EXPECT_EQ(arrow_row(), 4);      // the marker kept its row
  EXPECT_EQ(rows(4, 1), "►6 Apple\n");
  EXPECT_EQ(m.row(14).find("Find"), std::string::npos);  // the page is back
  m.press("r");
  EXPECT_EQ(current(), "    8");
  m.press("r");
  EXPECT_EQ(current(), "   11");  // 0xC4 is not a capital letter
  m.press("f");
  EXPECT_EQ(m.cells(14, 11, 6), "apple ");  // the last text is offered again
  m.press("Enter");                         // and found again as it stands
  EXPECT_EQ(not_found(), "apple");
}

TEST_F(FindTest, NothingFoundShowsTheBoxUntilAKeyButTheEndLineNeverMatches) {
  open(kFruit);
  find("End of File");
  EXPECT_EQ(box(5),
            "╔══════════════════════════════════════════════════════════════════════════╗\n"
            "║  Could not find: end of file                                             ║\n"
            "╚═══════════════════════< Press Space Bar To Continue >════════════════════╝\n");
  EXPECT_EQ(m.attr_at(6, 5), 0x70);
  EXPECT_EQ(current(), "    4");
  m.press("x");  // any key
  EXPECT_EQ(not_found(), "");
  EXPECT_EQ(rows(5, 1), " 5 fig\n");
  EXPECT_EQ(current(), "    4");
  m.press("End r");  // R from the last line: nothing below it
  EXPECT_EQ(not_found(), "end of file");
}

TEST_F(FindTest, CaseRulesFollowTheSettingAtTheTimeTheTextWasTyped) {
  open(kFruit);
  m.press("s");
  EXPECT_EQ(m.cells(11, 5, 40), "Case sense is \"Off\".  Toggle?  Y/N      ");
  m.press("x");  // only y and n answer
  EXPECT_TRUE(m.waiting());
  EXPECT_EQ(m.cells(11, 5, 14), "Case sense is ");
  m.press("n s");
  EXPECT_EQ(m.cells(11, 5, 20), "Case sense is \"Off\".");
  m.press("Y");  // capitals are folded
  m.press("s");
  EXPECT_EQ(m.cells(11, 5, 19), "Case sense is \"On\".");
  m.press("n");

  // Typed with case sense on: the capitals stay and count.
  find("APPLE");
  EXPECT_EQ(current(), "    8");
  // Turned off: lines are folded, the stored text is not, so nothing matches.
  m.press("Home s y r");
  EXPECT_EQ(not_found(), "APPLE");
  m.press("Space");
  m.press("f Enter");  // Enter on the unchanged text folds it
  EXPECT_EQ(current(), "    6");

  // Typed with case sense off it is stored folded, and stays so when case
  // sense is turned on.
  m.press("Home");
  find("APPLE");
  EXPECT_EQ(current(), "    6");
  m.press("s y r");
  EXPECT_EQ(current(), "   11");
  m.press("s");
  EXPECT_EQ(m.cells(11, 5, 19), "Case sense is \"On\".");
}

TEST_F(FindTest, ABackslashSearchesBackwardsFromTheLineAbove) {
  open(numbered(40));
  m.press("End");  // line 40 on page row 3
  find("\\line 3");
  EXPECT_EQ(current(), "   39");
  EXPECT_EQ(arrow_row(), 4);  // the marker stays on its row
  m.press("r");
  EXPECT_EQ(current(), "   38");
  find("\\");  // a lone backslash: the line directly above
  EXPECT_EQ(current(), "   37");
  m.press("Home Up Up Up");  // line 1, on the first page row
  EXPECT_EQ(current(), "    1");
  m.press("r");
  EXPECT_EQ(not_found(), "\\");
}

TEST_F(FindTest, ABackwardFindAboveTheMarkerRowShowsTheFirstPage) {
  open(kFruit);
  m.press("Down Down");  // line 6 on page row 5
  find("\\pear");
  EXPECT_EQ(current(), "    1");
  EXPECT_EQ(rows(1, 1), "►1 pear\n");          // the marker went up to it
  m.press("Down Down Down Down Down Alt-F5");  // line 6 again, anchored
  find("\\pear");
  EXPECT_EQ(arrow_row(), 6);  // the anchored marker keeps its row
  EXPECT_EQ(current(), "    6");
  EXPECT_EQ(rows(1, 1), " 1 pear\n");  // and the first page shows the line
}

TEST_F(FindTest, EscEmptyTextAndAnEmptyStringEndQuietlyOrShowTheOldText) {
  open(kFruit);
  m.press("f Esc");  // nothing found before: nothing to show
  EXPECT_EQ(not_found(), "");
  m.press("r");
  EXPECT_EQ(not_found(), "");
  EXPECT_EQ(current(), "    4");
  find("plum");
  EXPECT_EQ(current(), "    7");
  m.press("f Esc");  // the earlier text is shown as not found
  EXPECT_EQ(not_found(), "plum");
  m.press("Space f Backspace Enter");  // emptied: nothing happens, nothing shown
  EXPECT_EQ(not_found(), "");
  EXPECT_EQ(current(), "    7");
  m.press("r");
  EXPECT_EQ(not_found(), "");
  EXPECT_EQ(current(), "    7");
}

}  // namespace
}  // namespace kivo
