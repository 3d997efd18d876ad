// The dialogs and the file chooser as the program uses them: leaving with a
// question, the help page and version box, the first pick list, and
// appending, choosing and merging files through the file cycle.
#include <filesystem>
#include <string>

#include "run_fixture.h"

namespace kivo {
namespace {

class FileCycleTest : public RunTest {
 protected:
  // The name the status line shows, without its padding.
  std::string status_name() const {
    std::string s = cells(0, 64, 13);
    return s.substr(s.find_first_not_of(' '));
  }
  std::string line_count() const { return cells(0, 57, 5); }
  // The pick list's name row, from column 5.
  std::string pick_row() const {
    std::string s;
    for (int c = 5; c < 77; ++c) s += static_cast<char>(m.char_at(11, c));
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
};

TEST_F(FileCycleTest, EscAsksBeforeLeaving) {
  m.write_file("t.txt", numbered(30));
  start({"t.txt"});
  const std::string page = m.screen();
  m.press("Esc");
  EXPECT_EQ(cells(11, 2, 36), "\xBA  Exit kivo, are you sure?  Y/N    ");
  EXPECT_EQ(m.attr_at(11, 5), 0x70);
  m.press("x Enter Down Esc");  // not answers: the question stays
  EXPECT_TRUE(m.waiting());
  EXPECT_EQ(cells(11, 5, 29), "Exit kivo, are you sure?  Y/N");
  m.press("n");
  EXPECT_EQ(m.screen(), page);
  m.press("Esc Y");
  EXPECT_TRUE(m.ended());
  EXPECT_EQ(m.exit_status(), 0);
  EXPECT_EQ(m.screen(), std::string(25, '\n'));
}

TEST_F(FileCycleTest, HelpAndVersionCoverThePageUntilAKey) {
  m.write_file("t.txt", numbered(30));
  start({"t.txt"});
  const std::string page = m.screen();
  for (const char* key : {"h", "?", "H"}) {
    m.press(key);
    EXPECT_EQ(cells(0, 0, 45), "     Up Arrow - Move Marker/File Up 1 Line   ") << key;
    EXPECT_EQ(m.attr_at(24, 79), 0x70) << key;
    m.press("Space");
    EXPECT_EQ(m.screen(), page) << key;
  }
  m.press("v");
  EXPECT_EQ(cells(1, 5, 23), "TARNIV-DRX Version 1.00");
  EXPECT_NE(m.row(2).find("< Press Space Bar To Continue >"), std::string::npos);
  m.press("Down");  // closes the box and is not taken as a command
  EXPECT_EQ(m.screen(), page);
}

TEST_F(FileCycleTest, SeveralNamesOpenThePickListAndEscThereEndsTheRun) {
  m.write_file("a.txt", "first\n");
  m.write_file("b.txt", "second\n");
  start({"a.txt", "b.txt"});
  EXPECT_EQ(pick_row(), "a.txt");
  EXPECT_NE(m.row(12).find("< Use arrow keys to scroll, <CR> to load, ESC to escape. >"),
            std::string::npos);
  m.press("Down Enter");
  EXPECT_EQ(rows(1, 1), " second\n");
  EXPECT_EQ(status_name(), "b.txt");

  HeadlessMachine run;
  run.set_env("HOME", run.dir().c_str());
  run.write_file("a.txt", "first\n");
  run.write_file("b.txt", "second\n");
  run.keys("Esc");
  run.start(kivo_main, {"a.txt", "b.txt"});
  EXPECT_TRUE(run.ended());
  EXPECT_EQ(run.exit_status(), 1);
  EXPECT_EQ(run.screen(), std::string(25, '\n'));
}

TEST_F(FileCycleTest, OnlyDirectoriesLeaveAnEmptyListForATypedName) {
  std::filesystem::create_directory(m.file("d1"));
  m.write_file("typed.txt", "typed\n");
  start({"d1"});
  EXPECT_EQ(pick_row(), "");
  m.press("Enter Up");  // nothing to take or move to
  EXPECT_TRUE(m.waiting());
  m.type("typed.txt");
  m.press("Enter");
  EXPECT_EQ(rows(1, 1), " typed\n");
  EXPECT_EQ(status_name(), "typed.txt");
}

TEST_F(FileCycleTest, AppendKeepsTheNameChooseReplacesItAndTheListRemembersItsPlace) {
  m.write_file("a.txt", "a1\na2\n");
  m.write_file("b.txt", "b1\n");
  m.write_file("c.txt", "c1\nc2\nc3\n");
  start({"a.txt", "b.txt", "c.txt"});
  m.press("Enter");  // a.txt
  EXPECT_EQ(line_count(), "    2");

  m.press("a");  // the list opens on a.txt, the last name chosen
  EXPECT_EQ(pick_row(), "a.txt");
  m.press("Down Down Enter");
  // The marker stayed on row 2, where the two-line text had its end line.
  EXPECT_EQ(rows(1, 6), " a1\n a2\n►c1\n c2\n c3\n ********** End of File **********\n");
  EXPECT_EQ(line_count(), "    5");
  EXPECT_EQ(status_name(), "a.txt");

  m.press("c");  // the list opens on the name appended last
  EXPECT_EQ(pick_row(), "c.txt");
  m.press("Up Enter");
  EXPECT_EQ(rows(1, 2), " b1\n►********** End of File **********\n");  // the marker row is 1 now
  EXPECT_EQ(status_name(), "b.txt");
  EXPECT_EQ(line_count(), "    1");

  m.press("c");
  EXPECT_EQ(pick_row(), "b.txt");
  m.press("Esc");  // back to the viewer, nothing changed
  EXPECT_EQ(rows(1, 1), " b1\n");
}

TEST_F(FileCycleTest, MergeInsertsInFrontOfTheCurrentLine) {
  m.write_file("a.txt", numbered(5));
  m.write_file("b.txt", "new 1\nnew 2\n");
  start({"a.txt", "b.txt"});
  m.press("Enter");
  m.press("m");  // the marker stands on line 4
  m.press("Down Enter");
  EXPECT_EQ(rows(1, 8),
            " line 01\n line 02\n line 03\n►new 1\n new 2\n line 04\n line 05\n"
            " ********** End of File **********\n");
  EXPECT_EQ(line_count(), "    7");
  m.press("m Esc");
  EXPECT_EQ(line_count(), "    7");
}

TEST_F(FileCycleTest, ATypedPatternOffersItsSortedMatches) {
  m.write_file("a.txt", "a\n");
  m.write_file("note-b.txt", "note b\n");
  m.write_file("note-a.txt", "note a\n");
  start({"a.txt", "b.txt"});
  m.type("note*");
  EXPECT_EQ(pick_row(), "note*");
  m.press("Enter");
  EXPECT_EQ(pick_row(), "note-a.txt");
  m.press("Down");
  EXPECT_EQ(pick_row(), "note-b.txt");
  m.press("Enter");
  EXPECT_EQ(rows(1, 1), " note b\n");
  EXPECT_EQ(status_name(), "note-b.txt");
}

TEST_F(FileCycleTest, APartialLoadIsReportedBeforeTheFirstPage) {
  m.write_file("big.txt", numbered(kTableEntries));
  start({"big.txt"});
  EXPECT_NE(m.row(11).find("Line limit reached, partial file loaded.  Touch space bar to"),
            std::string::npos);
  m.press("Space");
  EXPECT_EQ(line_count(), " " + std::to_string(kMaxFileLines));
  EXPECT_EQ(rows(1, 1), " line 01\n");
  EXPECT_EQ(m.row(11).find("Line limit"), std::string::npos);
}

}  // namespace
}  // namespace kivo
