// Counts past five digits on the status row and in the line-number column:
// whole rows as the headless machine's video memory holds them, at 80
// columns and on wider screens, and the widths the layout gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/testing/headless.h"
#include "view/page.h"
#include "view/status_layout.h"
#include "view/status_line.h"

namespace kivo {
namespace {

// A status line at the top, the arrow marker and a page of three lines on a
// screen of `cols` columns; the numbers come from the view state and the
// count given to draw().
struct Rig {
  explicit Rig(int cols = kScreenCols) : m(options(cols)), scr(m) {
    EXPECT_EQ(scr.scr_init(), ScreenStatus::kOk);
    settings.set_status_position(1);
    settings.set_marker_style(kMarkerArrow);
    view.applied_marker_style = kMarkerArrow;
    for (std::string& s : text) table.push_back(s.data());
    table.push_back(nullptr);
  }
  static HeadlessMachine::Options options(int cols) {
    HeadlessMachine::Options o;
    o.cols = cols;
    return o;
  }
  void draw(const char* name, int64_t count) {
    status.draw_status(name, count);
    page.draw_page(table, view.column_offset, view.top_line);
  }

  HeadlessMachine m;
  Screen scr;
  Settings settings;
  ViewState view;
  StatusLine status{scr, settings, view};
  Page page{scr, settings, view};
  std::vector<std::string> text{"line a\n", "line b\n", "line c\n"};
  std::vector<char*> table;
};

TEST(NumberColumnsTest, HoldTheLargestNumberInNoFewerThanFiveDigits) {
  const std::pair<int64_t, int16_t> cases[] = {
      {-7, 5},         {0, 5},        {9, 5},         {99999, 5},       {100000, 6},
      {1234567, 7},    {99999999, 8}, {100000000, 9}, {9999999999, 10}, {10000000000, 11},
      {INT64_MAX, 19},
  };
  for (const auto& [largest, columns] : cases)
    EXPECT_EQ(number_columns(largest), columns) << largest;
  EXPECT_EQ(line_number_prefix(42, 5), "[00042]: ");
  EXPECT_EQ(line_number_prefix(42, 8), "[00000042]: ");
  EXPECT_EQ(line_number_prefix(INT64_MAX, 19), "[9223372036854775807]: ");
}

TEST(StatusRowTest, EightyColumnsKeepTheNameWhateverTheCount) {
  struct Case {
    int64_t count, top, start, stop;
    const char* name;
    const char* row;
  };
  const Case cases[] = {
      // Five digits: the row as it always was.
      {45000, 44999, 0, 0, "T.TXT",
       "  45000 < Current Line  Start:     1  Stop:     1  Lines 45000          T.TXT   "},
      // The end-of-file line would be 100,000: six digits, the name's
      // padding gives way.
      {99999, 99998, 0, 0, "T.TXT",
       "   99999 < Current Line  Start:      1  Stop:      1  Lines  99999      T.TXT   "},
      {1234567, 1234566, 999999, 1234566, "T.TXT",
       "  1234567 < Current Line  Start: 1000000  Stop: 1234567  Lines 1234567  T.TXT   "},
      // A name of 13 columns: "Current" goes, the blanks stay.
      {1234567, 1234566, 999999, 1234566, "ABCDEFGHI.TXT",
       "  1234567 < Line  Start: 1000000  Stop: 1234567  Lines 1234567  ABCDEFGHI.TXT   "},
      {1234567890, 0, 0, 0, "T.TXT",
       "           1 < Line Start:          1 Stop:          1 Lines 1234567890 T.TXT   "},
      // Ten digits and a longer name: the marks keep only their own digits,
      // and what that frees beyond the need comes back.
      {1234567890, 1234567889, 0, 0, "server.log",
       "  1234567890 < Current Line  Start: 1  Stop: 1  Lines 1234567890   server.log   "},
      {9999999999, 9999999998, 0, 9999999998, "T.TXT",
       " 9999999999 < Line Start:           1 Stop:  9999999999 Lines  9999999999 T.TXT "},
      {9999999999, 0, 0, 0, "ABCDEFGHI.TXT",
       "            1 < Current Line Start: 1 Stop: 1 Lines  9999999999 ABCDEFGHI.TXT   "},
      // Marks as wide as the count: the name's end after "...".
      {9999999999, 9999999998, 9999999997, 9999999998, "access_log",
       " 9999999999 < Line Start: 9999999998 Stop: 9999999999 Lines  9999999999 ..._log "},
  };
  for (const Case& c : cases) {
    Rig r;
    r.view.top_line = c.top;
    r.view.mark_start = c.start;
    r.view.mark_stop = c.stop;
    r.draw(c.name, c.count);
    EXPECT_EQ(r.m.row(0), c.row) << c.count << " " << c.name;
  }
}

TEST(StatusRowTest, WiderScreensKeepEveryWordAndPutTheSpareBeforeTheName) {
  struct Case {
    int cols;
    int64_t count, top;
    std::string row;
  };
  const Case cases[] = {
      {100, 1234567, 1234566,
       "  1234567 < Current Line  Start:       1  Stop:       1  Lines 1234567  " +
           std::string(12, ' ') + "        T.TXT   "},
      {132, 9999999999, 9999999998,
       "   9999999999 < Current Line  Start:           1  Stop:           1  Lines  9999999999  " +
           std::string(28, ' ') + "        T.TXT   "},
      // Only as much as the screen lacks is given up.
      {90, 9999999999, 9999999998,
       "   9999999999 < Current Line Start:           1 Stop:           1 Lines  9999999999 "
       "T.TXT "},
  };
  for (const Case& c : cases) {
    Rig r(c.cols);
    r.view.top_line = c.top;
    r.draw("T.TXT", c.count);
    EXPECT_EQ(r.m.row(0), c.row) << c.cols;
  }
}

TEST(StatusRowTest, LoadingNoticeMakesRoomForAWideCurrentLine) {
  Rig r;
  r.view.top_line = 123456;
  r.draw("T.TXT", -1);
  EXPECT_EQ(r.m.row(0),
            "  123457 <      Loading file, please stand by . . .                     T.TXT   ");
  r.view.top_line = 9999999998;
  r.draw("LONGNAME.LOG", -1);
  EXPECT_EQ(r.m.row(0),
            "  9999999999 <      Loading file, please stand by . . .            LONGNAME.LOG ");
}

TEST(StatusRowTest, AnyRowFillsTheScreenWidthOrIsCutAtItsEdge) {
  // The status text overwrites whatever the row held, and never runs on
  // into the next row, for every count's width and screen width.
  for (int cols : {80, 81, 100, 132}) {
    for (int64_t count = 1; count < INT64_MAX / 10; count = count * 10 + 7) {
      Rig r(cols);
      r.view.top_line = count - 1;
      r.draw("A_NAME.TXT", count);
      const std::string row = r.m.row(0);
      EXPECT_EQ(row.size(), static_cast<size_t>(cols)) << cols << " " << count;
      const StatusLayout& l = r.view.status_layout;
      if (l.width() <= cols) {
        EXPECT_EQ(l.width(), cols) << cols << " " << count;
      }
      // Up to eleven digits the name's end shows, after a blank.
      if (count < 100000000000) {
        EXPECT_NE(row.find("XT "), std::string::npos) << row;
      }
      // Drawn again over the page, it stays on its own row.
      r.status.draw_status(nullptr, count);
      EXPECT_EQ(r.m.row(1).substr(0, 10), "\u25BAline a ") << cols << " " << count;
    }
  }
}

// A notice in the marks' place and a tag in the closing blanks, as the
// layout's own functions compose them.
TEST(StatusRowTest, NoticeTakesTheMarksColumnsAndATagTheLastClosingBlanks) {
  struct Case {
    int64_t count, current;
    const char* name;
    std::string_view notice, tag;
    const char* row;
    int name_end;
  };
  const Case cases[] = {
      {30, 4, "T.TXT", "File cut: read from start", "",
       "      4 < Current Line  File cut: read from start  Lines    30          T.TXT   ", 77},
      {30, 4, "T.TXT", "", "U8",
       "      4 < Current Line  Start:     1  Stop:     1  Lines    30          T.TXT U8", 77},
      // Wider marks' columns: the notice is padded to them.
      {1234567, 1234567, "T.TXT", "File replaced: read anew", "U8",
       "  1234567 < Current Line  File replaced: read anew       Lines 1234567  T.TXT U8", 77},
      // One closing blank left: no room for the tag.
      {9999999999, 9999999999, "T.TXT", "", "U8",
       " 9999999999 < Line Start:           1 Stop:           1 Lines  9999999999 T.TXT ", 79},
  };
  for (const Case& c : cases) {
    StatusNumbers numbers{1, 1, c.count, c.notice};
    const StatusLayout l =
        status_line_layout(80, number_columns(c.count + 1), std::strlen(c.name), false, numbers);
    EXPECT_EQ(current_number_text(l, c.current) + format_status_text(l, numbers, c.name, c.tag),
              c.row)
        << c.count << " " << c.notice;
    EXPECT_EQ(l.name_end(), c.name_end) << c.count;
  }
}

TEST(LineNumberColumnTest, TakesTheCountsDigitsOnEveryRow) {
  struct Case {
    int64_t count, top;
    const char* rows;
  };
  const Case cases[] = {
      {9998, 0, "►[00001]: line a\n [00002]: line b\n [00003]: line c\n"},
      {45000, 44996, "►[44997]: line a\n [44998]: line b\n [44999]: line c\n"},
      // The end-of-file line's number takes a sixth digit.
      {99999, 0, "►[000001]: line a\n [000002]: line b\n [000003]: line c\n"},
      {12345678, 12345676, "►[12345677]: line a\n [12345678]: line b\n [12345679]: line c\n"},
  };
  for (const Case& c : cases) {
    Rig r;
    r.settings.set_line_numbers(1);
    r.view.top_line = c.top;
    r.draw("T.TXT", c.count);
    EXPECT_EQ(r.m.rows(1, 3), c.rows) << c.count;
  }
}

TEST(LineNumberColumnTest, NewWidthRedrawsEveryRow) {
  Rig r;
  r.settings.set_line_numbers(1);
  r.draw("T.TXT", 99998);
  EXPECT_EQ(r.m.rows(1, 1), "►[00001]: line a\n");
  // One more line, the same page: every row's prefix widens at once.
  r.draw("T.TXT", 99999);
  EXPECT_EQ(r.page.counts().full, 2);
  EXPECT_EQ(r.m.rows(1, 3), "►[000001]: line a\n [000002]: line b\n [000003]: line c\n");
}

}  // namespace
}  // namespace kivo
