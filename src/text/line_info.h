// The computations behind the block export and goto commands, as plain
// functions of their inputs: which lines a block holds, where a goto puts
// the top line, and how a typed line number reads.
//
// Called by the commands in src/app, which ask and tell; nothing here draws
// or touches a file.
#ifndef KIVO_TEXT_LINE_INFO_H_
#define KIVO_TEXT_LINE_INFO_H_

#include <cstdint>

namespace kivo {

// The lines an export writes: `count` line-table indexes from `first`.
struct ExportRange {
  int64_t first = 0;
  int64_t count = 0;
};

// The file lines of the block mark_start..mark_stop: none when the marks
// are reversed, and never the end-of-file line or the empty entries after
// it, however far the marks reach.
ExportRange export_range(int64_t mark_start, int64_t mark_stop, int64_t line_count);

// The top line that brings line n (counted from 1) under the marker: n is
// raised to marker_row + 1 and lowered to line_count first, and the top
// line is never below 0.
int64_t goto_top_line(int64_t n, int16_t marker_row, int64_t line_count);

// A typed line number read as "%d" reads it: blanks skipped, an optional
// sign, the digits up to the first other character. No digits read as 0;
// a number beyond the 64-bit range reads as the nearest end of it.
int64_t parse_line_number(const char* text);

}  // namespace kivo

#endif  // KIVO_TEXT_LINE_INFO_H_
