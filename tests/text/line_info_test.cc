// The decisions of the export, goto, line-length and statistics commands,
// over tables of cases.
#include "text/line_info.h"

#include <gtest/gtest.h>

#include <string>

namespace kivo {
namespace {

TEST(ExportRange, HoldOnlyFileLinesAndNothingWhenReversed) {
  struct Case {
    int16_t start, stop, line_count, first, count;
  } cases[] = {
      {0, 0, 30, 0, 1},    // nothing marked: the first line
      {4, 4, 30, 4, 1},    // one line
      {2, 6, 30, 2, 5},    //
      {6, 2, 30, 6, 0},    // reversed
      {27, 40, 30, 27, 3}, // stops short of the end-of-file line
      {30, 35, 30, 30, 0}, // starts at it
      {0, 0, 0, 0, 0},     // an empty file holds only the end-of-file line
  };
  for (const Case& c : cases) {
    const ExportRange r = export_range(c.start, c.stop, c.line_count);
    EXPECT_EQ(r.count, c.count) << c.start << ".." << c.stop;
    if (c.count > 0) {
      EXPECT_EQ(r.first, c.first) << c.start << ".." << c.stop;
    }
  }
}

TEST(GotoTopLine, BringsTheLineUnderTheMarkerWithinTheText) {
  struct Case {
    int n;
    int16_t marker_row, line_count, top;
  } cases[] = {
      {1, 0, 100, 0},     // line 1 at the top
      {50, 3, 100, 46},   // line 50 on marker row 3
      {500, 3, 100, 96},  // beyond the end: the last line under the marker
      {3, 10, 100, 0},    // above the marker row: the first page
      {-7, 3, 100, 0},    // negative: the same
      {0, 3, 100, 0},     // Esc
      {5, 3, 0, 0},       // an empty file
      {2, 3, 2, 0},       // a file shorter than the marker row
  };
  for (const Case& c : cases) {
    EXPECT_EQ(goto_top_line(c.n, c.marker_row, c.line_count), c.top)
        << c.n << " on row " << c.marker_row;
  }
}

TEST(ParseLineNumber, ReadsLikeTheDecimalConversion) {
  struct Case {
    const char* text;
    int16_t n;
  } cases[] = {
      {"42", 42},       {"  7", 7},        {"12ab", 12},     {"-3", -3},  {"+9", 9},
      {"", 0},          {"abc", 0},        {"-", 0},         {"x12", 0},  {"99999", 32767},
      {"-99999", -32768}, {"\t 8", 8},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_line_number(c.text), c.n) << '"' << c.text << '"';
}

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
  EXPECT_EQ(std::string(format_statistics_line(out, sizeof out, "C:\\DOCS\\README.TXT", monday,
                                               4321, 98)),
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

}  // namespace
}  // namespace kivo
