// The viewer's key map, driven through the whole program with the default
// settings: status line on top, arrow marker on page row 3.
#include <string>

#include "run_fixture.h"

namespace kivo {
namespace {

using ViewerTest = RunTest;

TEST_F(ViewerTest, FirstPageShowsStatusLineMarkerAndColours) {
  open(numbered(30));
  EXPECT_EQ(rows(0, 6),
            "      4 < Current Line  Start:     1  Stop:     1  Lines    30          t.txt\n"
            " line 01\n"
            " line 02\n"
            " line 03\n"
            "►line 04\n"
            " line 05\n");
  EXPECT_EQ(m.attr_at(0, 0), 0x70);  // status colour
  EXPECT_EQ(m.attr_at(0, 79), 0x70);
  EXPECT_EQ(m.attr_at(1, 0), 0x70);   // the marker column
  EXPECT_EQ(m.attr_at(1, 1), 0x0F);   // line 1 is the block after a load
  EXPECT_EQ(m.attr_at(1, 20), 0x07);  // beyond the text: normal colour
  EXPECT_EQ(m.attr_at(2, 1), 0x07);
  EXPECT_EQ(m.cursor_state().row, 25);  // parked
  EXPECT_EQ(rows(24, 1), " line 24\n");
}

TEST_F(ViewerTest, AnEmptyFileShowsTheEndLineAndMovesNowhere) {
  open("");
  const std::string page =
      "      1 < Current Line  Start:     1  Stop:     1  Lines     0          t.txt\n"
      "►********** End of File **********\n"
      "\n";
  EXPECT_EQ(rows(0, 3), page);
  m.press("Up Down PgUp PgDn Home End Del Ctrl-End Ctrl-Home Right");
  EXPECT_EQ(rows(0, 3), page);
}

TEST_F(ViewerTest, DownMovesTheMarkerToThePageEdgeThenScrollsAndStopsAtTheLastLine) {
  open(numbered(30));
  for (int i = 0; i < 20; ++i) m.press("Down");
  EXPECT_EQ(arrow_row(), 24);
  EXPECT_EQ(rows(23, 2), " line 23\n►line 24\n");
  m.press("Down");
  EXPECT_EQ(arrow_row(), 24);
  EXPECT_EQ(rows(1, 1), " line 02\n");
  EXPECT_EQ(rows(24, 1), "►line 25\n");
  for (int i = 0; i < 10; ++i) m.press("Down");
  EXPECT_EQ(rows(24, 1), "►line 30\n");
  EXPECT_EQ(current(), "   30");
  EXPECT_EQ(rows(1, 1), " line 07\n");
}

TEST_F(ViewerTest, DownInAShortFileNeverReachesTheEndLine) {
  open(numbered(5));
  m.press("Down Down Down Down Down Down");
  EXPECT_EQ(rows(4, 3), " line 04\n►line 05\n ********** End of File **********\n");
}

TEST_F(ViewerTest, UpMovesTheMarkerThenScrollsTheTextDown) {
  open(numbered(60));
  m.press("PgDn");  // top line 24, marker on page row 3
  EXPECT_EQ(rows(1, 1), " line 25\n");
  m.press("Up Up Up");
  EXPECT_EQ(arrow_row(), 1);
  m.press("Up");
  EXPECT_EQ(rows(1, 2), "►line 24\n line 25\n");
  m.press("Home");
  EXPECT_EQ(rows(1, 1), "►line 01\n");
  m.press("Up");
  EXPECT_EQ(rows(1, 1), "►line 01\n");
}

TEST_F(ViewerTest, AnchoredMarkerKeepsItsRowWhileTheTextMoves) {
  open(numbered(60));
  m.press("Alt-F5 Down Down");
  EXPECT_EQ(arrow_row(), 4);
  EXPECT_EQ(rows(4, 1), "►line 06\n");
  m.press("Up Up Up");
  EXPECT_EQ(rows(4, 1), "►line 04\n");  // the top is reached
  m.press("Alt-F5 Up");
  EXPECT_EQ(arrow_row(), 3);
}

TEST_F(ViewerTest, MarkerStylesCycleAndTheArrowComesBackToItsRow) {
  open(numbered(60));
  m.press("Down Down Down");  // page row 6
  m.press("F5");              // bar
  EXPECT_EQ(arrow_row(), -1);
  EXPECT_EQ(m.attr_at(7, 40), 0x70);
  EXPECT_EQ(rows(7, 1), "line 07\n");
  m.press("F5");  // none: the current line is the page's first
  EXPECT_EQ(current(), "    1");
  m.press("Down Down");
  EXPECT_EQ(rows(1, 1), "line 03\n");
  m.press("F5");  // the arrow again, on the row it had
  EXPECT_EQ(arrow_row(), 7);
  EXPECT_EQ(rows(7, 1), "►line 09\n");
}

TEST_F(ViewerTest, StatusLineMovesToTheBottomThenAwayThenBack) {
  open(numbered(60));
  m.press("F6");
  EXPECT_EQ(rows(0, 1), " line 01\n");
  EXPECT_EQ(m.row(24).substr(0, 16), "      4 < Curren");
  EXPECT_EQ(arrow_row(), 3);
  m.press("F6");
  EXPECT_EQ(rows(24, 1), " line 25\n");
  for (int i = 0; i < 30; ++i) m.press("Down");
  EXPECT_EQ(arrow_row(), 24);  // with no status line the marker reaches row 24
  EXPECT_EQ(rows(24, 1), "►line 34\n");
  m.press("F6");
  EXPECT_EQ(arrow_row(), 24);  // page row 23: the marker is kept inside the shorter page
  EXPECT_EQ(rows(24, 1), "►line 33\n");
  EXPECT_EQ(m.row(0).substr(0, 16), "     33 < Curren");
}

TEST_F(ViewerTest, BlockMarksShowInTheStatusLineAndTheMarkedColour) {
  open(numbered(30));
  m.press("Down F7 Down Down F8");
  EXPECT_EQ(m.row(0).substr(8, 44), "< Current Line  Start:     5  Stop:     7  L");
  EXPECT_EQ(m.attr_at(1, 1), 0x07);  // line 1 no longer marked
  for (int r : {5, 6, 7}) EXPECT_EQ(m.attr_at(r, 1), 0x0F) << r;
  EXPECT_EQ(m.attr_at(8, 1), 0x07);
}

TEST_F(ViewerTest, GoingToTheBlockStartOnTheFirstPageMovesTheMarker) {
  open(numbered(60));
  m.press("Up F7 Down Down Down PgDn");  // block starts at line 3; marker on row 5
  EXPECT_EQ(rows(1, 1), " line 25\n");
  m.press("Ctrl-Home");
  EXPECT_EQ(rows(1, 1), " line 01\n");
  EXPECT_EQ(arrow_row(), 3);
  m.press("Down Down Down F8 Home Ctrl-End");  // block stop line 6, under the marker
  EXPECT_EQ(rows(6, 1), "►line 06\n");
}

TEST_F(ViewerTest, PagingStopsWithTheLastLineUnderTheMarker) {
  open(numbered(30));
  m.press("PgDn");
  EXPECT_EQ(rows(1, 1), " line 25\n");
  m.press("PgDn");
  EXPECT_EQ(rows(4, 1), "►line 30\n");
  m.press("PgUp");
  EXPECT_EQ(rows(1, 1), " line 03\n");
  m.press("End");
  EXPECT_EQ(rows(4, 1), "►line 30\n");
}

TEST_F(ViewerTest, SidewaysStepsShowTheTextFromTheOffset) {
  // The longest line: 100 characters with its line feed.
  open(std::string(98, 'a') + "z\n" + "short\n");
  m.press("Ctrl-Right");
  EXPECT_EQ(rows(1, 2), " " + std::string(19, 'a') + "z\n ◄\n");
  EXPECT_EQ(m.char_at(2, 1), 0x11);
  m.press("Ctrl-Right");
  EXPECT_EQ(rows(1, 1), " z\n");  // 98: the end less two
  m.press("Right");
  EXPECT_EQ(rows(1, 1), " z\n");
  m.press("Left");
  EXPECT_EQ(rows(1, 1), " az\n");
  m.press("Enter");
  EXPECT_EQ(rows(2, 1), " short\n");
}

TEST_F(ViewerTest, LineNumbersShiftTheTextAndShortenTheJump) {
  std::string digits;
  for (int i = 0; i < 15; ++i) digits += "0123456789";
  open(digits + "\n");
  m.press("#");
  EXPECT_EQ(m.row(1).substr(0, 15), " [00001]: 01234");
  m.press("Ctrl-Right");  // 71 columns
  EXPECT_EQ(m.row(1).substr(0, 15), " [00001]: 12345");
  m.press("# Ctrl-Left");  // numbers off: the step is 79 again
  EXPECT_EQ(m.row(1).substr(0, 5), " 0123");
  m.press("Ctrl-Right");
  EXPECT_EQ(m.row(1).substr(0, 5), " 9012");
}

TEST_F(ViewerTest, TabAndEightToggleHowBytesAreShown) {
  open("a\tb\xe9\n");
  EXPECT_EQ(rows(1, 1), " a      bΘ\n");
  m.press("Tab");
  EXPECT_EQ(rows(1, 1), " a○bΘ◙\n");
  m.press("Tab 8");
  EXPECT_EQ(rows(1, 1), " a      bi\n");
}

TEST_F(ViewerTest, DosScreenIsShownUntilAKeyIsPressed) {
  open(numbered(30));
  const std::string page = m.screen();
  m.press("!");
  EXPECT_EQ(m.screen(), std::string(25, '\n'));
  m.press("x");
  EXPECT_EQ(m.screen(), page);
}

TEST_F(ViewerTest, KeysWithoutACommandOnlyRedraw) {
  open(numbered(30));
  m.press("Down");
  const std::string page = m.screen();
  m.press("Alt-N F4 F9 F10 Ins e x Ctrl-C");
  EXPECT_EQ(m.screen(), page);
  EXPECT_EQ(m.attr_at(5, 0), 0x70);
}

TEST_F(ViewerTest, F2SavesTheLiveMarkerRow) {
  open(numbered(30));
  m.press("Down Down Down Down F2");
  const std::string saved = m.read_file("KIVO.CFG");
  ASSERT_EQ(saved.size(), 164u);
  EXPECT_EQ((static_cast<uint8_t>(saved[12]) >> 3) & 0x1F, 7);
  EXPECT_EQ(saved[12] & 7, 1);
  m.press("F5 F5 F2");  // no marker: row 0 is saved
  EXPECT_EQ((static_cast<uint8_t>(m.read_file("KIVO.CFG")[12]) >> 3) & 0x1F, 0);
}

}  // namespace
}  // namespace kivo
