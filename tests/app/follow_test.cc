// The viewer following a file while it is viewed: the count grows, a view
// showing the end keeps showing it and one elsewhere stays, a rotated or cut
// file is reported on the status line until the next key, keys work on the
// lines that arrived, and standard input's copy is followed to its end
// without being asked.
#include <gtest/gtest.h>

#include <string>

#include "run_fixture.h"

namespace kivo {
namespace {

class FollowTest : public RunTest {
 protected:
  // Views log.txt, followed.
  void follow(const std::string& text) {
    m.write_file("log.txt", text);
    m.start(kivo_program({.follow = true}), {"log.txt"});
    ASSERT_TRUE(m.idle_waiting());
  }
  // The status line's count of lines.
  std::string count() const {
    const std::string status = m.row(0);
    return status.substr(status.find("Lines ") + 6, 5);
  }
  // The status line between "Current Line" and "Lines".
  std::string marks() const {
    const std::string status = m.row(0);
    return status.substr(status.find("Current Line") + 14, 25);
  }
  void expect_reported(void (*change)(HeadlessMachine& m), const char* notice);
  // The line under the marker, as the page shows it.
  std::string marked() const { return m.row(arrow_row()); }
};

TEST_F(FollowTest, LinesArriveAtTheEndAndAViewOfTheEndKeepsShowingIt) {
  follow(numbered(30));
  EXPECT_EQ(count(), "   30");
  m.append_file("log.txt", numbered(40).substr(numbered(30).size()));
  m.arrive();
  EXPECT_EQ(count(), "   40");
  EXPECT_EQ(m.row(1).substr(0, 8), " line 01");  // the first page stays
  m.press("End");
  EXPECT_EQ(current(), "   40");
  m.append_file("log.txt", "line 41\nline 4");
  m.arrive();
  EXPECT_EQ(count(), "   42");
  EXPECT_EQ(current(), "   42");                    // the last line stays under the marker
  EXPECT_EQ(marked().substr(0, 12), "►line 4   ");  // as far as it has come
  m.append_file("log.txt", "2\n");
  m.arrive();
  EXPECT_EQ(current(), "   42");
  EXPECT_EQ(marked().substr(0, 10), "►line 42");
  // Moved off the end, the view stays where it is.
  m.press("PgUp");
  const std::string page = rows(1, 24);
  m.append_file("log.txt", "line 43\n");
  m.arrive();
  EXPECT_EQ(count(), "   43");
  EXPECT_EQ(rows(1, 24), page);
}

TEST_F(FollowTest, KeysWorkOnTheLinesThatArrived) {
  follow("first\n");
  m.append_file("log.txt", "second\nthird\n");
  m.arrive();
  m.press("Up Up Down Del");  // the second line goes
  EXPECT_EQ(m.row(1).substr(0, 6), " first");
  EXPECT_EQ(marked().substr(0, 8), "►third");
  m.append_file("log.txt", "fourth\n");
  m.arrive();
  EXPECT_EQ(count(), "    3");
  EXPECT_EQ(m.row(3).substr(0, 7), " fourth");
}

TEST_F(FollowTest, UndoingADeletionKeepsTheLinesThatArrivedSince) {
  follow("first\nsecond\nthird\n");
  m.press("Up Up Up Del");  // the first line goes
  EXPECT_EQ(count(), "    2");
  m.append_file("log.txt", "fourth\n");
  m.arrive();
  EXPECT_EQ(count(), "    3");
  m.press("Alt-U");
  EXPECT_EQ(count(), "    4");
  EXPECT_EQ(m.row(1).substr(0, 8), "►first");
  EXPECT_EQ(m.row(4).substr(0, 7), " fourth");
}

// The status line tells of a rotated or cut file until the next key, and
// the new file's lines follow the old ones.
void FollowTest::expect_reported(void (*change)(HeadlessMachine& m), const char* notice) {
  follow("old 1\nold 2\n");
  change(m);
  m.arrive();
  EXPECT_EQ(marks(), notice);
  EXPECT_EQ(count(), "    3");
  EXPECT_EQ(m.row(3).substr(0, 6), "►new");
  m.press("Down");
  EXPECT_EQ(marks(), "Start:     1  Stop:     1");
}

TEST_F(FollowTest, AFileRenamedAndMadeAnewIsReported) {
  expect_reported(
      [](HeadlessMachine& m) {
        m.rename_file("log.txt", "log.txt.1");
        m.write_file("log.txt", "new\n");
      },
      "File replaced: read anew ");
}

TEST_F(FollowTest, AFileCutIsReported) {
  expect_reported([](HeadlessMachine& m) { m.write_file("log.txt", "new\n"); },
                  "File cut: read from start");
}

TEST_F(FollowTest, StandardInputsCopyIsFollowedUntilItEndsWithoutBeingAsked) {
  m.write_file("stdin", "a\n");
  m.set_growing("stdin", true);
  start({"stdin"});
  m.append_file("stdin", "b\nlast, unfin");
  m.arrive();
  EXPECT_EQ(count(), "    3");
  m.append_file("stdin", "ished");
  m.set_growing("stdin", false);
  m.arrive();
  EXPECT_EQ(count(), "    3");
  EXPECT_EQ(m.row(3).substr(0, 17), " last, unfinished");
  // Ended: the viewer waits for keys alone.
  m.append_file("stdin", "\nnever seen\n");
  m.arrive();
  EXPECT_EQ(count(), "    3");
}

// Piped lines that the default table cannot take once they arrive are
// told as a load's cut is, when kivo ends.
TEST_F(FollowTest, StandardInputCutByTheTableWhileItArrivesIsNamedWhenKivoEnds) {
  m.set_env("KIVO_STDIN", "stdin");
  m.write_file("stdin", "first\n");
  m.set_growing("stdin", true);
  start({"stdin"});
  m.append_file("stdin", numbered(kMaxFileLines + 5));
  for (int looks = 0; looks < 10 && m.screen().find("Line limit reached") == std::string::npos;
       ++looks) {
    m.arrive();
  }
  ASSERT_NE(m.screen().find("Line limit reached, partial file loaded."), std::string::npos);
  m.press("Space Alt-X");
  ASSERT_TRUE(m.ended());
  EXPECT_EQ(m.err(),
            "kivo: standard input was cut after line 9998 (line limit reached); to see all of "
            "it: COMMAND | kivo --lines=0\n");
}

TEST_F(FollowTest, ALiftedTableFollowsPastTheDefaultTablesLines) {
  m.set_env("KIVO_LINES", "0");
  follow(numbered(20000));
  EXPECT_EQ(count(), "20000");
  m.append_file("log.txt", numbered(20005).substr(numbered(20000).size()));
  m.arrive();
  EXPECT_EQ(count(), "20005");
  m.press("End");
  EXPECT_EQ(marked().substr(0, 13), "►line 20005");
  m.append_file("log.txt", "line 20006\n");
  m.arrive();
  EXPECT_EQ(count(), "20006");
  EXPECT_EQ(marked().substr(0, 13), "►line 20006");
  EXPECT_EQ(m.screen().find("Line limit"), std::string::npos);
}

TEST_F(FollowTest, OfSeveralFilesTheOneViewedIsFollowedAndAnAppendedOneIsNot) {
  m.write_file("a.log", "a1\n");
  m.write_file("b.log", "b1\n");
  m.start(kivo_program({.follow = true}), {"a.log", "b.log"});
  m.press("Enter");         // a.log
  m.press("a Down Enter");  // b.log appended after it
  EXPECT_EQ(count(), "    2");
  m.append_file("a.log", "a2\n");
  m.append_file("b.log", "b2\n");
  m.arrive();
  EXPECT_EQ(count(), "    3");
  EXPECT_EQ(m.row(3).substr(1, 2), "a2");  // after b1: a.log goes on at the end
  m.press("c Enter");                      // b.log alone now: the list opens on it
  m.append_file("a.log", "a3\n");
  m.append_file("b.log", "b3\n");
  m.arrive();
  EXPECT_EQ(count(), "    3");
  EXPECT_EQ(m.row(3).substr(1, 2), "b3");
}

TEST_F(FollowTest, AFileNotFollowedIsNotLookedAt) {
  open("a\n");
  m.append_file("t.txt", "b\n");
  m.arrive();
  EXPECT_EQ(count(), "    1");
}

}  // namespace
}  // namespace kivo
