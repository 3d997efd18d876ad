// The trimming commands through the whole program with the default settings
// (status line on top, arrow marker on page row 3, case sense off, the
// delete-string file "\*.DEL" in the home directory): Del, Alt-L, Alt-B,
// Alt-W, Alt-D, Alt-M and Alt-F, the page and status line after each, and
// the viewed file left as it was.
#include "app/deletion_commands.h"

#include <string>

#include "run_fixture.h"

namespace kivo {
namespace {

class DeletionTest : public RunTest {
 protected:
  void open(const std::string& text) {
    original_ = text;
    RunTest::open(text);
  }
  void TearDown() override {
    // The viewed file is never written.
    if (!original_.empty()) {
      EXPECT_EQ(m.read_file("t.txt"), original_);
    }
  }
  std::string line_count() const { return m.row(0).substr(57, 5); }
  std::string marks() const { return m.row(0).substr(24, 20); }
  // The message row of a box at `row`, without the right border.
  std::string message(int row) const {
    const std::string text = cells(row + 1, 5, 72);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // The page's rows from the first, up to and including the end line.
  std::string page() const {
    std::string out;
    for (int r = 1; r < kScreenRows; ++r) {
      std::string line = rows(r, 1);
      out += line;
      if (line.find("End of File") != std::string::npos) break;
    }
    return out;
  }
  std::string original_;
};

const char* const kLog =
    "start\nerror: disk\nok 1\nERROR: net\nok 2\nwarning\nerror: disk again\nend\n";

TEST_F(DeletionTest, DelAndAltLRemoveTheCurrentLineAndTheNextMovesUnder) {
  open(numbered(6));  // the marker on line 4
  m.press("Del");
  EXPECT_EQ(rows(4, 1), "►line 05\n");
  EXPECT_EQ(line_count(), "    5");
  m.press("Alt-L");
  EXPECT_EQ(page(), " line 01\n line 02\n line 03\n►line 06\n ********** End of File **********\n");
  m.press("Del");  // the last line: the end line comes under the marker
  EXPECT_EQ(rows(4, 1), "►********** End of File **********\n");
  EXPECT_EQ(line_count(), "    3");
  m.press("Del Alt-L");  // the end line stays
  EXPECT_EQ(line_count(), "    3");
  EXPECT_EQ(rows(4, 1), "►********** End of File **********\n");
}

TEST_F(DeletionTest, AltBRemovesTheBlockAtOnceAndThePageStartsWhereItBegan) {
  open(numbered(30));
  m.press("Down Down F7 Down Down F8");  // lines 6 to 8
  EXPECT_EQ(marks(), "Start:     6  Stop: ");
  m.press("Alt-B");
  EXPECT_EQ(line_count(), "   27");
  EXPECT_EQ(marks(), "Start:     1  Stop: ");
  EXPECT_EQ(rows(1, 2), " line 09\n line 10\n");  // the page begins at the old start
  EXPECT_EQ(current(), "   13");                  // index 5 + marker row 7
  EXPECT_EQ(m.attr_at(1, 1), 0x07);               // no block is marked any more ...
  m.press("Home");
  EXPECT_EQ(m.attr_at(1, 1), 0x0F);  // but line 1, as after a load
  m.press("Alt-B");                  // nothing marked: the first line goes
  EXPECT_EQ(rows(1, 1), " line 02\n");
  EXPECT_EQ(line_count(), "   26");
}

TEST_F(DeletionTest, AltBOnTheLastLinesAndOnABlockThatLeftTheText) {
  open(numbered(10));
  m.press("End Up Up F7 End F8");  // lines 8 to 10; marker on page row 1
  EXPECT_EQ(current(), "   10");
  m.press("Alt-B");
  EXPECT_EQ(line_count(), "    7");
  // The page starts at index 7, which is now the end line; the current line
  // lies beyond it and nothing acts on it.
  EXPECT_EQ(rows(1, 2), " ********** End of File **********\n►\n");
  m.press("Del F7 F8 l");  // no line to delete, mark or measure
  EXPECT_EQ(line_count(), "    7");
  EXPECT_EQ(marks(), "Start:     1  Stop: ");
  EXPECT_EQ(m.screen().find("length of this line"), std::string::npos);
  m.press("Home");
  EXPECT_EQ(page(),
            " line 01\n►line 02\n line 03\n line 04\n line 05\n line 06\n line 07\n"
            " ********** End of File **********\n");
}

TEST_F(DeletionTest, AReversedBlockOrAOneLineTextRemovesNothing) {
  open(numbered(10));
  m.press("Down Down F7 Up F8");  // start 6, stop 5
  m.press("Alt-B");
  EXPECT_EQ(line_count(), "   10");
  EXPECT_EQ(marks(), "Start:     1  Stop: ");
  EXPECT_EQ(rows(1, 1), " line 06\n");  // the page still starts at the old start
  m.press("Alt-X");
  ASSERT_TRUE(m.ended());

  HeadlessMachine one;
  one.set_env("HOME", one.dir().c_str());
  one.write_file("one.txt", "only\n");
  one.start(kivo_main, {"one.txt"});
  one.press("Alt-B");
  // The marker row is held to the line count: it stands on the end line.
  EXPECT_EQ(one.rows(1, 2), " only\n►********** End of File **********\n");
}

TEST_F(DeletionTest, AltWLeavesOneLineOfEachBlankRunAndCountsTheRest) {
  open("a\n\n   \n\n b\n\n c\n" + std::string(11, ' ') + "\n\n\t\n\n");
  m.press("Alt-W");
  EXPECT_EQ(message(10), "Lines Delete:  2");
  m.press("x");
  EXPECT_EQ(line_count(), "    9");
  m.press("# Tab");  // line numbers and control glyphs, to see every line
  EXPECT_EQ(page(),
            " [00001]: a◙\n [00002]: ◙\n [00003]:  b◙\n►[00004]: ◙\n [00005]:  c◙\n"
            " [00006]:            ◙\n [00007]: ◙\n [00008]: ○◙\n [00009]: ◙\n"
            " [00010]: ********** End of File **********◙\n");
  m.press("Alt-W");  // nothing more to remove
  EXPECT_EQ(message(10), "Lines Delete:  0");
}

TEST_F(DeletionTest, AltWNearTheEndPullsThePageBack) {
  open(numbered(20) + std::string(20, '\n'));
  m.press("End");  // line 40 under the marker on page row 3
  m.press("Alt-W x");
  EXPECT_EQ(line_count(), "   21");
  EXPECT_EQ(current(), "   21");  // the last line under the marker
  EXPECT_EQ(arrow_row(), 4);
}

TEST_F(DeletionTest, AltDAsksConfirmsRemovesAndEmptiesTheFindString) {
  open(kLog);
  m.press("Alt-D");
  EXPECT_EQ(message(13), "Find:");
  m.type("Error");
  m.press("Enter");  // folded: case sense is off
  EXPECT_EQ(message(7), "Delete ALL lines that include the string.  Are you sure? Y/N");
  m.press("y");
  EXPECT_EQ(message(10), "Lines Delete:  3");
  m.press("Space");
  EXPECT_EQ(line_count(), "    5");
  EXPECT_EQ(page(), " start\n ok 1\n ok 2\n►warning\n end\n ********** End of File **********\n");
  m.press("r");  // the find string is empty: nothing happens
  EXPECT_EQ(m.row(6).find("Could not find"), std::string::npos);
  EXPECT_EQ(current(), "    4");
}

TEST_F(DeletionTest, AltDEndsSilentlyOnNoOrEscOrNoMatch) {
  open(kLog);
  m.press("Alt-D");
  m.type("disk");
  m.press("Enter n");  // answered no
  EXPECT_EQ(line_count(), "    8");
  EXPECT_EQ(m.row(11).find("Lines Delete"), std::string::npos);
  m.press("Alt-D");
  m.type("nowhere");
  m.press("Enter");  // no line holds it: no question, no count
  EXPECT_TRUE(m.waiting());
  EXPECT_EQ(m.row(8).find("Delete ALL"), std::string::npos);
  EXPECT_EQ(m.row(11).find("Lines Delete"), std::string::npos);
  m.press("Alt-D Esc");
  EXPECT_EQ(m.row(8).find("Delete ALL"), std::string::npos);
  m.press("Alt-D");
  m.type("\\ok");  // backwards from the first line: nothing to find
  m.press("Enter");
  EXPECT_EQ(m.row(8).find("Delete ALL"), std::string::npos);
  EXPECT_EQ(line_count(), "    8");
}

TEST_F(DeletionTest, AltDWithCaseSenseOnRemovesExactMatchesOnly) {
  open(kLog);
  m.press("s y Alt-D");
  m.type("error");
  m.press("Enter y");
  EXPECT_EQ(message(10), "Lines Delete:  2");
  m.press("Space");
  EXPECT_EQ(page(),
            " start\n ok 1\n ERROR: net\n►ok 2\n warning\n end\n"
            " ********** End of File **********\n");
}

TEST_F(DeletionTest, AltDKeepsLineNumbersAndTheBlockRight) {
  open(numbered(12));
  m.press("# Down Down Down F7 Down F8");  // lines 7 and 8 marked
  m.press("Alt-D");
  m.type("line 0");
  m.press("Enter y Space");  // lines 1 to 9 go
  EXPECT_EQ(line_count(), "    3");
  // The marker's row is held to the line count, which puts it on the end
  // line; the marks stay as they were, on lines that now hold others.
  EXPECT_EQ(page(),
            " [00001]: line 10\n [00002]: line 11\n [00003]: line 12\n"
            "►[00004]: ********** End of File **********\n");
  EXPECT_EQ(marks(), "Start:     7  Stop: ");
}

TEST_F(DeletionTest, AltMRemovesTheLinesOfEveryStringOfTheDeleteFile) {
  const std::string s300 = std::string(250, 'x') + "ABCD" + std::string(46, 'y');
  m.write_file("trim.del", "DISK\n\nwarning\n\\ok\n" + s300 + "\n");
  open(std::string(kLog) + std::string(254, 'x').replace(250, 4, "abcd") + "\n" +
       std::string(46, 'y') + " tail\n" + std::string(45, 'y') + "\n");
  m.press("Alt-M");
  // "disk" (folded), "warning", the first 254 characters of the long line
  // and its last 46; the empty line and the backslash string remove nothing.
  EXPECT_EQ(message(10), "Lines Delete:  5");
  m.press("Space");
  EXPECT_EQ(page(), " start\n ok 1\n ERROR: net\n►ok 2\n end\n " + std::string(45, 'y') +
                        "\n"
                        " ********** End of File **********\n");
  m.press("f");
  EXPECT_EQ(cells(14, 11, 4), "    ");  // the find string was emptied
}

TEST_F(DeletionTest, AltMOpensAPickListForSeveralFilesAndIsSilentWithoutOne) {
  open(kLog);
  m.press("Alt-M");  // no file matches "\*.DEL": nothing, not even a count
  EXPECT_EQ(line_count(), "    8");
  EXPECT_EQ(m.row(11).find("Lines Delete"), std::string::npos);

  m.write_file("b.del", "ok\n");
  m.write_file("a.del", "start\n");
  m.press("Alt-M");
  EXPECT_NE(m.row(11).find("a.del"), std::string::npos);  // the sorted matches
  m.press("Down Enter");
  EXPECT_EQ(message(10), "Lines Delete:  2");
  m.press("Space");
  EXPECT_EQ(line_count(), "    6");
}

TEST_F(DeletionTest, AltMDoesNothingInAOneLineTextAndKeepsTheFindString) {
  m.write_file("any.del", "only\n");
  open("only\n");
  m.press("f");
  m.type("only");
  m.press("Enter Space");  // not found below: the box
  m.press("Alt-M");
  EXPECT_EQ(line_count(), "    1");
  m.press("f");
  EXPECT_EQ(cells(14, 11, 4), "only");  // still there
}

TEST_F(DeletionTest, AltFShowsAndChangesTheDeleteFileNameWhichF2Saves) {
  open(kLog);
  m.press("Alt-F");
  EXPECT_EQ(message(10), "\\*.DEL");
  EXPECT_EQ(message(13), "Change delete string file name? Y/N");
  m.press("n");
  m.press("Alt-F y");
  EXPECT_EQ(cells(11, 5, 6), "\\*.DEL");  // offered for editing, no prompt
  m.type("words.txt");
  m.press("Enter");
  m.press("Alt-F");
  EXPECT_EQ(message(10), "words.txt");
  m.press("y");
  m.type("lost");
  m.press("Esc");  // unchanged
  m.write_file("words.txt", "ok\n");
  m.press("Alt-M Space");
  EXPECT_EQ(line_count(), "    6");
  m.press("F2");
  const std::string saved = m.read_file("KIVO.CFG");
  ASSERT_EQ(saved.size(), 164u);
  EXPECT_EQ(saved.substr(14, 10), std::string("words.txt\0", 10));
}

}  // namespace
}  // namespace kivo
