// The decisions behind the block export, goto, line-length and statistics
// commands, as plain functions of their inputs: which lines a block holds,
// where a goto puts the top line, how a typed line number reads, where the
// line-length box stands, and how the statistics line is worded.
//
// Called by the commands in src/app, which ask and tell; nothing here draws
// or touches a file.
#ifndef KIVO_TEXT_LINE_INFO_H_
#define KIVO_TEXT_LINE_INFO_H_

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace kivo {

// The lines an export writes: `count` line-table indexes from `first`.
struct ExportRange {
  int16_t first = 0;
  int16_t count = 0;
};

// The file lines of the block mark_start..mark_stop: none when the marks
// are reversed, and never the end-of-file line or the empty entries after
// it, however far the marks reach.
ExportRange export_range(int16_t mark_start, int16_t mark_stop, int16_t line_count);

// The top line that brings line n (counted from 1) under the marker: n is
// raised to marker_row + 1 and lowered to line_count first, and the top
// line is never below 0.
int16_t goto_top_line(int n, int16_t marker_row, int16_t line_count);

// A typed line number read as "%d" reads it: blanks skipped, an optional
// sign, the digits up to the first other character. No digits read as 0;
// a number beyond the 16-bit range reads as the nearest end of it.
int16_t parse_line_number(const char* text);

// The first row of the three-row line-length box: directly below the
// current line, or directly above it once the marker is near the bottom of
// a screen of screen_rows rows: on page row 20 or lower of the 25-row
// screen, five rows from its end.
int16_t line_length_box_row(int16_t page_first_row, int16_t marker_row, int16_t screen_rows);

// A local time's words in the statistics line.
struct DateWords {
  char weekday[4];  // "Sun".."Sat"
  char month[4];    // "Jan".."Dec"
  char day[3];      // "01".."31"
  char year[12];    // "1987"
  char time[9];     // "14:05:09"
};
DateWords date_words(const std::tm& local);

// Formats the statistics line into `out`: the name after the path's last
// separator (left-aligned in 13 columns, never cut), the date words with
// the year before the time, the size (right-aligned in at least 7 columns)
// and the line count (in 5). Returns `out`.
char* format_statistics_line(char* out, size_t out_size, const char* path, const DateWords& when,
                             uint64_t size, int16_t line_count);

}  // namespace kivo

#endif  // KIVO_TEXT_LINE_INFO_H_
