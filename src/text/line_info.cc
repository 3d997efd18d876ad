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

int16_t goto_top_line(int n, int16_t marker_row, int16_t line_count) {
  if (n <= marker_row) n = marker_row + 1;
  if (n > line_count) n = line_count;
  return static_cast<int16_t>(std::max(n - marker_row - 1, 0));
}

int16_t parse_line_number(const char* text) {
  const char* p = text;
  while (is_blank(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int32_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = std::min<int32_t>(value * 10 + (*p - '0'), INT16_MAX + 1);
  }
  if (negative) value = -value;
  return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

}  // namespace kivo
