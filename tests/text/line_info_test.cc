// The computations of the export and goto commands, over tables of cases.
#include "text/line_info.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(ExportRange, HoldOnlyFileLinesAndNothingWhenReversed) {
  struct Case {
    int16_t start, stop, line_count, first, count;
  } cases[] = {
      {0, 0, 30, 0, 1},     // nothing marked: the first line
      {4, 4, 30, 4, 1},     // one line
      {2, 6, 30, 2, 5},     //
      {6, 2, 30, 6, 0},     // reversed
      {27, 40, 30, 27, 3},  // stops short of the end-of-file line
      {30, 35, 30, 30, 0},  // starts at it
      {0, 0, 0, 0, 0},      // an empty file holds only the end-of-file line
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
    int64_t n;
  } cases[] = {
      {"42", 42}, {"  7", 7}, {"12ab", 12}, {"-3", -3},       {"+9", 9},          {"", 0},
      {"abc", 0}, {"-", 0},   {"x12", 0},   {"99999", 99999}, {"-99999", -99999}, {"\t 8", 8},
      {"99999999999999999999", INT64_MAX},
      {"-99999999999999999999", INT64_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_line_number(c.text), c.n) << '"' << c.text << '"';
}

}  // namespace
}  // namespace kivo
