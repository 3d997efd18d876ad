// Goto (G), line length (L) and file statistics (D): where the line-length
// box stands and how the statistics line is worded, over tables of cases,
// then the commands through the whole program, with the default settings:
// status line on top, arrow marker on page row 3.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "app/info_commands.h"
#include "run_fixture.h"

namespace kivo {
namespace {

TEST(LineLengthBoxRow, BelowTheLineUntilFiveRowsFromTheBottomThenAbove) {
  EXPECT_EQ(line_length_box_row(1, 0, 25), 2);
  EXPECT_EQ(line_length_box_row(1, 19, 25), 21);  // rows 21..23, the line on 20
  EXPECT_EQ(line_length_box_row(1, 20, 25), 18);  // rows 18..20, the line on 21
  EXPECT_EQ(line_length_box_row(0, 24, 25), 21);  // no status line: the line on 24
  EXPECT_EQ(line_length_box_row(1, 14, 20), 16);  // 20 rows: rows 16..18, the line on 15
  EXPECT_EQ(line_length_box_row(1, 15, 20), 13);  // rows 13..15, the line on 16
  EXPECT_EQ(line_length_box_row(1, 44, 50), 46);
  EXPECT_EQ(line_length_box_row(1, 45, 50), 43);
}

std::tm local(int year, int mon, int mday, int hour, int min, int sec, int wday) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = mon - 1;
  t.tm_mday = mday;
  t.tm_hour = hour;
  t.tm_min = min;
  t.tm_sec = sec;
  t.tm_wday = wday;
  return t;
}

TEST(StatisticsLine, PlacesTheYearBeforeTheTimeAndPadsTheFields) {
  char out[256];
  const DateWords monday = date_words(local(1987, 3, 9, 14, 5, 9, 1));
  EXPECT_EQ(std::string(
                format_statistics_line(out, sizeof out, "C:\\DOCS\\README.TXT", monday, 4321, 98)),
            "README.TXT     Mon Mar 09 1987 14:05:09    4321 Bytes     98 Lines");
  const DateWords saturday = date_words(local(2022, 12, 31, 23, 59, 58, 6));
  EXPECT_EQ(std::string(format_statistics_line(out, sizeof out, "A:NOTES", saturday, 0, 0)),
            "A:NOTES        Sat Dec 31 2022 23:59:58       0 Bytes      0 Lines");
  // A long name is not cut; large sizes widen their field instead of
  // wrapping around.
  EXPECT_EQ(std::string(format_statistics_line(out, sizeof out, "dir/a-rather-long-name.txt",
                                               saturday, 5000000000ULL, 9998)),
            "a-rather-long-name.txt  Sat Dec 31 2022 23:59:58 5000000000 Bytes   9998 Lines");
  EXPECT_EQ(std::string(format_statistics_line(out, sizeof out, "big", saturday, 2147483648ULL, 1)),
            "big            Sat Dec 31 2022 23:59:58 2147483648 Bytes      1 Lines");
}

// --- The commands ----------------------------------------------------------------

constexpr time_t kMarch9th1987 = 542315109;  // 14:05:09 in EST5, a Monday

class InspectTest : public RunTest {
 protected:
  void open(const std::string& text, const char* name = "t.txt") {
    m.write_file(name, text);
    start({name});
    ASSERT_TRUE(m.waiting());
  }
  // The status line's current-line number.
  std::string current() const { return cells(0, 2, 5); }
  // A box's text from column 5, without its padding; a text longer than
  // the box runs on over its border into the next row.
  std::string box_text(int row, int n = 72) const {
    std::string s;
    for (int i = 5; i < 5 + n; ++i) s += static_cast<char>(m.char_at(row + i / 80, i % 80));
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  void stamp(const char* name, time_t when) {
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, m.file(name).c_str(), times, 0), 0);
  }
};

TEST_F(InspectTest, GotoBringsTheLineUnderTheMarkerWithinTheText) {
  open(numbered(100));
  m.press("g");
  EXPECT_EQ(box_text(23), "Goto:");
  EXPECT_NE(m.row(24).find("< Enter line number to Goto, then press <CR> >"), std::string::npos);
  m.press("Esc");
  struct Case {
    const char* typed;  // null: Esc
    const char* current;
    const char* first_row;
  } cases[] = {
      {"12", "   12", " line 09"},
      {nullptr, "    4", " line 01"},  // Esc: the first page
      {"500", "  100", " line 97"},    // beyond the end: the last line
      {" 60x", "   60", " line 57"},
      {"2", "    4", " line 01"},  // above the marker: the first page
      {"-5", "    4", " line 01"},
      {"abc", "    4", " line 01"},  // no number: as Esc
      {"", "    4", " line 01"},
      {"123456", "  100", " line 97"},  // the sixth digit is not taken
  };
  for (const Case& c : cases) {
    m.press("PgDn g");
    if (c.typed == nullptr) {
      m.press("Esc");
    } else {
      m.type(c.typed);
      if (std::string(c.typed) == "123456") {
        EXPECT_EQ(box_text(23), "Goto: 12345");
      }
      m.press("Enter");
    }
    const char* what = c.typed == nullptr ? "Esc" : c.typed;
    EXPECT_EQ(current(), c.current) << what;
    EXPECT_EQ(rows(1, 1), std::string(c.first_row) + "\n") << what;
    EXPECT_EQ(m.char_at(4, 0), kArrowGlyph) << what;
  }
}

TEST_F(InspectTest, LineLengthCountsTheLineFeedAndStandsBelowOrAboveTheLine) {
  open(numbered(3) + "\n" + std::string(80, 'x') + "\n" + numbered(30));
  const std::string page = m.screen();
  m.press("l");  // the empty fourth line, on screen row 4
  EXPECT_EQ(cells(5, 2, 3), "\xC9\xCD\xCD");
  EXPECT_EQ(box_text(6), "The length of this line is: 1");
  EXPECT_EQ(cells(7, 2, 3), "\xC8\xCD\xCD");
  m.press("Space");
  EXPECT_EQ(m.screen(), page);
  m.press("Down l");
  EXPECT_EQ(box_text(7), "The length of this line is: 81");
  m.press("Space");
  for (int i = 0; i < 15; ++i) m.press("Down");  // page row 19, screen row 20
  m.press("l");
  EXPECT_EQ(box_text(22), "The length of this line is: 8");
  m.press("Space Down l");  // page row 20: the box ends on the row above the line
  EXPECT_EQ(box_text(19), "The length of this line is: 8");
  EXPECT_EQ(cells(20, 2, 3), "\xC8\xCD\xCD");
  EXPECT_EQ(rows(21, 1), "►line 16\n");
}

TEST_F(InspectTest, LineLengthOfTheEndOfFileLineIs34) {
  open("one\ntwo\n");  // the marker row comes down to the end-of-file line
  m.press("l");
  EXPECT_EQ(box_text(5), "The length of this line is: 34");
}

TEST_F(InspectTest, StatisticsShowTheStampInTheLocalZoneTheSizeOnDiskAndTheLinesHeld) {
  m.set_env("TZ", "EST5");
  m.write_file("t.txt", numbered(30));
  stamp("t.txt", kMarch9th1987);
  start({"t.txt"});
  const std::string page = m.screen();
  m.press("d");
  EXPECT_EQ(cells(2, 2, 3), "\xC9\xCD\xCD");
  EXPECT_EQ(box_text(3), "t.txt          Mon Mar 09 1987 14:05:09     240 Bytes     30 Lines");
  m.press("Space");
  EXPECT_EQ(m.screen(), page);
  m.press("a Enter d");  // the same file appended: more lines, the same size
  EXPECT_EQ(box_text(3), "t.txt          Mon Mar 09 1987 14:05:09     240 Bytes     60 Lines");
  m.press("Space Del d");  // a line deleted in memory: one line fewer, the same size
  EXPECT_EQ(box_text(3), "t.txt          Mon Mar 09 1987 14:05:09     240 Bytes     59 Lines");
}

TEST_F(InspectTest, StatisticsNameTheFileAsTypedAfterItsLastSeparatorCutToTheBox) {
  m.set_env("TZ", "UTC0");
  for (const char* name : {"a-file-name.txt", "a-long-file-name.txt"}) {
    m.write_file(name, "x\n");
    stamp(name, kMarch9th1987);
  }
  start({"A:a-file-name.txt", "A:a-long-file-name.txt"});
  m.press("Enter d");
  EXPECT_EQ(box_text(3), "A:a-file-name.txt  Mon Mar 09 1987 19:05:09       2 Bytes      1 Lines");
  m.press("Space c Down Enter d");  // three characters too many for the box
  EXPECT_EQ(box_text(3),
            "A:a-long...name.txt  Mon Mar 09 1987 19:05:09       2 Bytes      1 Lines");
}

TEST_F(InspectTest, StatisticsOfAFileGoneSinceItWasLoaded) {
  open(numbered(3));
  ASSERT_EQ(std::remove(m.file("t.txt").c_str()), 0);
  m.press("d");
  EXPECT_EQ(box_text(3), "Can't Find File");
}

TEST_F(InspectTest, StatisticsShowTheTrueSizeOfAFileBeyond4Gigabytes) {
  m.set_env("TZ", "UTC0");
  m.write_file("big.txt", "");
  ASSERT_EQ(truncate(m.file("big.txt").c_str(), 5000000000LL), 0);  // sparse
  start({"big.txt"});
  m.press("Space");  // the line limit message
  m.press("d");
  const std::string text = box_text(3);
  EXPECT_EQ(text.substr(text.find("Bytes") - 11), "5000000000 Bytes   9998 Lines");
}

// --- Counts beyond the default table -------------------------------------------

// G and D on their own, on a fresh machine, for line counts the table
// cannot hold yet.
struct InfoRig {
  struct NoListener : LoadListener {
    void text_replaced() override {}
    void first_page_ready(const char*, const LineStore&) override {}
  };
  InfoRig() : scr(m) { EXPECT_EQ(scr.scr_init(), ScreenStatus::kOk); }

  // Types `chars` and Enter at the Goto prompt of a text of `count` lines
  // and goes there; returns the number read.
  int64_t go_to(int64_t count, std::string_view chars) {
    int64_t n = -1;
    m.text(chars);
    m.keys("Enter");
    m.start([&](Machine&, std::vector<std::string>&) {
      n = info.ask_line_number(count);
      info.goto_line(n, count);
      return 0;
    });
    EXPECT_TRUE(m.ended()) << chars;
    return n;
  }

  HeadlessMachine m;
  Screen scr;
  Settings settings;
  Dialogs dialogs{scr, settings};
  NoListener listener;
  int32_t longest = 0;
  LineStore lines{m, longest, listener};
  ViewState view;
  char message[kMessageBufferBytes] = {};
  InfoCommands info{m, dialogs, lines, view, message};
};

// The prompt takes the count's digits and one more, and the line lands
// under the marker.
TEST(GotoCount, PromptTakesTheCountsDigits) {
  struct Case {
    int64_t count;
    const char* typed;
    int64_t n, top;  // the number read, the top line with the marker on row 3
  };
  const Case cases[] = {
      {9998, "123456", 12345, 9994},  // five digits for the default table
      {9999, "123456", 12345, 9995},
      // One digit more than the count has: what the box cuts off is beyond
      // the last line all the same.
      {10000, "123456", 123456, 9996},
      {45000, "45000", 45000, 44996},
      {45000, "1234567", 123456, 44996},
      {100000, "100000", 100000, 99996},
      {12345678, "12345678", 12345678, 12345674},
      {12345678, "1234567890", 123456789, 12345674},
      {45000, "-123456", -12345, 0},  // a sign takes a column too
      {9999999999, "9999999999", 9999999999, 9999999995},
  };
  for (const Case& c : cases) {
    InfoRig r;
    r.view.marker_row = 3;
    EXPECT_EQ(r.go_to(c.count, c.typed), c.n) << c.count << " " << c.typed;
    EXPECT_EQ(r.view.top_line, c.top) << c.count << " " << c.typed;
  }
}

TEST(StatisticsCount, WideCountsAndSizesStayInTheBox) {
  struct Case {
    const char* name;
    int64_t count;
    const char* start;  // how the name's field starts
    size_t weekday;     // the column the date begins in
    const char* end;
  };
  const Case cases[] = {
      {"t.txt", 12345678, "t.txt ", 15, "5000000000 Bytes  12345678 Lines"},
      // Two columns short: the short name's padding gives them.
      {"t.txt", 1234567890, "t.txt ", 13, "5000000000 Bytes  1234567890 Lines"},
      // A long name in the room left keeps its start and end.
      {"a-long-file-name.txt", 1234567890, "a-lo", 13, ".txt  "},
  };
  for (const Case& c : cases) {
    InfoRig r;
    r.m.write_file(c.name, "");
    ASSERT_EQ(truncate(r.m.file(c.name).c_str(), 5000000000LL), 0);  // sparse
    const std::string text = r.info.format_file_statistics(c.name, c.count);
    EXPECT_EQ(text.size(), 72u) << text;  // the box's whole width, no more
    EXPECT_EQ(text.substr(0, std::strlen(c.start)), c.start) << text;
    EXPECT_EQ(text.find_first_not_of(' ', text.find(' ')), c.weekday) << text;
    EXPECT_NE(text.find(c.end), std::string::npos) << text;
    EXPECT_NE(text.find(" Lines", text.size() - 6), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace kivo
