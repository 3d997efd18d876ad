#include "text/line_info.h"

#include <algorithm>

namespace kivo {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

ExportRange export_range(int16_t mark_start, int16_t mark_stop, int16_t line_count) {
  const int first = std::max<int>(mark_start, 0);
  const int last = std::min<int>(mark_stop, line_count - 1);
  if (last < first) return ExportRange{static_cast<int16_t>(first), 0};
  return ExportRange{static_cast<int16_t>(first), static_cast<int16_t>(last - first + 1)};
}

int64_t goto_top_line(int64_t n, int16_t marker_row, int64_t line_count) {
  if (n <= marker_row) n = marker_row + 1;
  if (n > line_count) n = line_count;
  return std::max<int64_t>(n - marker_row - 1, 0);
}

int64_t parse_line_number(const char* text) {
  const char* p = text;
  while (is_blank(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // Read as a negative number, whose range holds the most negative one.
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    const int digit = *p - '0';
    value = value < (INT64_MIN + digit) / 10 ? INT64_MIN : value * 10 - digit;
  }
  if (negative) return value;
  return value == INT64_MIN ? INT64_MAX : -value;
}

}  // namespace kivo
