// The viewer on screens of other sizes than 80x25, as terminals give them:
// the page fills the screen, paging moves by its height, the boxes that
// stand at the bottom keep their distance from it, and a resize lays the
// page out again at once, or once an open box has closed.
#include <algorithm>
#include <string>

#include "app/commands.h"
#include "host/cp437.h"
#include "run_fixture.h"

namespace kivo {
namespace {

struct Size {
  int cols, rows;
};
constexpr Size kSizes[] = {{80, 25}, {80, 24}, {80, 20}, {100, 30}, {132, 50}};

std::string label(Size s) {
  return std::to_string(s.cols) + "x" + std::to_string(s.rows);
}

// "line 001 " followed by the digits 0 to 9 over and over: 300 characters,
// so that each row's last cell tells how much of the line it shows.
std::string long_lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    char head[24];
    std::snprintf(head, sizeof head, "line %03d ", i);
    std::string line = head;
    while (line.size() < 300) line += static_cast<char>('0' + line.size() % 10);
    text += line + "\n";
  }
  return text;
}

class ScreenSizeTest : public ::testing::TestWithParam<Size> {
 protected:
  ScreenSizeTest() : m(options()) {
    m.set_env("HOME", m.dir().c_str());
    m.set_env("PATH", "/nonexistent");
  }
  static HeadlessMachine::Options options() {
    HeadlessMachine::Options o;
    o.cols = GetParam().cols;
    o.rows = GetParam().rows;
    return o;
  }
  void open(const std::string& text) {
    m.write_file("t.txt", text);
    m.start(kivo_main, {"t.txt"});
    ASSERT_TRUE(m.waiting());
  }
  int cols() const { return GetParam().cols; }
  int rows() const { return GetParam().rows; }
  std::string current() const { return m.row(0).substr(2, 5); }
  // The line number a page row starts with ("line NNN"), or -1.
  int line_on(int row) const {
    const std::string text = m.cells(row, 1, 8);
    return text.starts_with("line ") ? std::stoi(text.substr(5)) : -1;
  }
  int arrow_row() const {
    for (int r = 0; r < rows(); ++r) {
      if (m.char_at(r, 0) == 0x10) return r;
    }
    return -1;
  }
  HeadlessMachine m;
};

TEST_P(ScreenSizeTest, ThePageFillsTheScreenAndTheStatusLineItsWidth) {
  open(long_lines(200));
  // Rows 1 to R-1 show lines 1 to R-1, each as wide as the screen.
  for (int r = 1; r < rows(); ++r) ASSERT_EQ(line_on(r), r) << label(GetParam()) << " row " << r;
  const std::string shown = m.cells(5, 1, cols() - 1);
  EXPECT_EQ(shown, long_lines(5).substr(4 * 301, static_cast<size_t>(cols() - 1)));
  // The status line: its fields in their places, the name last.
  std::string status = m.row(0);
  EXPECT_TRUE(status.starts_with("      4 < Current Line  Start:     1  Stop:     1  Lines   200"))
      << status;
  status.erase(status.find_last_not_of(' ') + 1);
  EXPECT_EQ(status.size(), static_cast<size_t>(cols() - 3)) << label(GetParam());
  EXPECT_TRUE(status.ends_with("  t.txt")) << status;
  EXPECT_EQ(m.attr_at(0, cols() - 1), 0x70);
  EXPECT_EQ(m.cursor_state().row, rows());  // parked below the last row
}

TEST_P(ScreenSizeTest, PagingMovesByThePageWithNoLineSkipped) {
  open(long_lines(200));
  const int step = rows() - 1;
  m.press("PgDn");
  EXPECT_EQ(line_on(1), 1 + step) << label(GetParam());
  // The first row of the new page follows the last of the old one, as the
  // 80x25 screen's 24-line step does.
  m.press("PgDn PgUp");
  EXPECT_EQ(line_on(1), 1 + step);
  m.press("PgUp");
  EXPECT_EQ(line_on(1), 1);
  EXPECT_EQ(line_on(rows() - 1), step);
}

TEST_P(ScreenSizeTest, TheMarkerStaysInsideThePage) {
  open(long_lines(200));
  for (int i = 0; i < rows() + 5; ++i) m.press("Down");
  EXPECT_EQ(arrow_row(), rows() - 1) << label(GetParam());
  EXPECT_EQ(std::stoi(current()), line_on(rows() - 1));
  m.press("F6");  // the status line to the bottom: one row fewer for the page
  EXPECT_EQ(arrow_row(), rows() - 2);
  EXPECT_TRUE(m.row(rows() - 1).find("< Current Line") != std::string::npos);
}

TEST_P(ScreenSizeTest, BottomBoxesStandOnTheLastThreeRows) {
  open(long_lines(200));
  const int r = rows() - 3;
  m.press("g");
  EXPECT_EQ(m.cells(r + 1, 5, 6), "Goto: ") << label(GetParam());
  EXPECT_EQ(m.char_at(r, 2), 0xC9);
  EXPECT_EQ(m.char_at(r + 2, 2), 0xC8);
  m.press("Esc F1");
  EXPECT_EQ(m.cells(r + 1, 5, 16), "Enter Filename: ");
  m.type("out.txt");
  m.press("Enter");
  EXPECT_EQ(m.read_file("out.txt"), long_lines(1).substr(0, 300) + "\n");
}

TEST_P(ScreenSizeTest, TheLineLengthBoxGoesAboveTheLineNearTheBottom) {
  open(long_lines(200));
  const int above_from = rows() - 5;  // page row
  while (arrow_row() - 1 < above_from - 1) m.press("Down");
  m.press("l");  // the marker on page row above_from - 1: the box below
  EXPECT_EQ(m.cells(arrow_row() + 2, 5, 28), "The length of this line is: ") << label(GetParam());
  m.press("Space Down l");  // one row lower: above
  EXPECT_EQ(m.cells(arrow_row() - 2, 5, 28), "The length of this line is: ") << label(GetParam());
}

TEST_P(ScreenSizeTest, TheHelpPageKeepsItsLayoutAndLosesOnlyItsLastRows) {
  open(long_lines(200));
  m.press("h");
  const int shown = std::min(rows(), 25);
  // The steps it names are the screen's.
  const HelpPage& page =
      help_page(static_cast<int16_t>(rows() - 1), static_cast<int16_t>(cols() - 1));
  EXPECT_NE(
      std::string(page[8].data()).find("Move File " + std::to_string(rows() - 1) + " Lines Up"),
      std::string::npos)
      << label(GetParam());
  EXPECT_NE(std::string(page[4].data()).find("Left " + std::to_string(cols() - 1) + " Columns"),
            std::string::npos)
      << label(GetParam());
  for (int r = 0; r < shown; ++r) {
    std::string want;
    for (const char* p = page[r].data(); *p != '\0'; ++p) {
      append_utf8(want, cp437_glyph(static_cast<uint8_t>(*p)));
    }
    ASSERT_EQ(m.row(r).substr(0, want.size()), want) << label(GetParam()) << " row " << r;
  }
  if (cols() > 80) {
    EXPECT_EQ(m.cells(0, 80, cols() - 80), std::string(cols() - 80, ' '));
  }
  m.press("Space");
  EXPECT_EQ(line_on(1), 1);
}

TEST_P(ScreenSizeTest, SidewaysStepsFollowTheWidth) {
  open(long_lines(200));
  m.press("Ctrl-Right");
  EXPECT_EQ(m.cells(1, 1, 1), std::string(1, long_lines(1)[static_cast<size_t>(cols() - 1)]));
  m.press("Ctrl-Left # Ctrl-Right");
  EXPECT_EQ(m.cells(1, 10, 1), std::string(1, long_lines(1)[static_cast<size_t>(cols() - 9)]));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenSizeTest, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<Size>& info) {
                           return label(info.param);
                         });

using ResizeTest = RunTest;

TEST_F(ResizeTest, TheCommandLoopLaysThePageOutAgainAtOnce) {
  open(long_lines(200));
  for (int i = 0; i < 18; ++i) m.press("Down");  // the marker on page row 21: line 22
  EXPECT_EQ(current(), "   22");
  m.resize(120, 40);
  m.run();
  EXPECT_EQ(m.cells(39, 1, 8), "line 039");
  std::string status = m.row(0);
  status.erase(status.find_last_not_of(' ') + 1);
  EXPECT_EQ(status.size(), 117u);
  EXPECT_EQ(current(), "   22");
  EXPECT_EQ(m.char_at(22, 0), 0x10);  // the marker kept its row
  m.resize(80, 20);                   // the marker's row is gone: it moves up, the line stays
  m.run();
  EXPECT_EQ(current(), "   22");
  EXPECT_EQ(m.char_at(19, 0), 0x10);
  EXPECT_EQ(m.cells(19, 1, 8), "line 022");
  m.press("Down");
  EXPECT_EQ(current(), "   23");
  m.resize(60, 15);  // too small: the machine keeps 80x20
  m.run();
  EXPECT_EQ(m.text_geometry(), (TextGeometry{80, 20}));
  EXPECT_EQ(m.cells(19, 1, 8), "line 023");
}

TEST_F(ResizeTest, AnOpenBoxStaysAndThePageFollowsWhenItCloses) {
  open(long_lines(200));
  m.press("f");
  m.type("line 0");
  m.resize(100, 30);
  m.run();
  EXPECT_EQ(m.cells(14, 5, 12), "Find: line 0");        // the box as it was
  EXPECT_EQ(m.cells(0, 80, 20), std::string(20, ' '));  // the new cells blank
  m.type("50");                                         // no key is lost
  m.press("Enter");
  EXPECT_EQ(current(), "   50");
  EXPECT_EQ(m.cells(4, 1, 8), "line 050");
  EXPECT_EQ(m.cells(29, 1, 8), "line 075");
  std::string status = m.row(0);
  status.erase(status.find_last_not_of(' ') + 1);
  EXPECT_EQ(status.size(), 97u);
  m.press("g");
  m.resize(80, 20);  // a bottom box cut off by a smaller screen
  m.run();
  m.type("7");
  m.press("Enter");
  EXPECT_EQ(current(), "    7");
  EXPECT_EQ(m.cells(19, 1, 8), "line 022");  // lines 4 to 22, line 7 under the marker
}

TEST_F(ResizeTest, AMarkerRowFromTheSettingsIsBroughtIntoASmallPage) {
  HeadlessMachine small([] {
    HeadlessMachine::Options o;
    o.rows = 20;
    return o;
  }());
  small.set_env("HOME", small.dir().c_str());
  std::string record(164, '\0');
  const char colours[] = {7, 0, 15, 0, 0, 7, 0, 7};
  record.replace(0, 8, colours, 8);
  record[9] = 1;                                // status line on top
  record[12] = static_cast<char>(1 | 31 << 3);  // arrow, marker row 31
  record.replace(144, 6, "TARNIV");
  small.write_file("KIVO.CFG", record);
  small.set_env("KIVO", (small.dir() + "/KIVO.CFG").c_str());
  small.write_file("t.txt", long_lines(100));
  small.start(kivo_main, {"t.txt"});
  EXPECT_EQ(small.char_at(19, 0), 0x10);
  EXPECT_EQ(small.cells(0, 2, 5), "   19");
}

}  // namespace
}  // namespace kivo
