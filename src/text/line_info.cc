/*
 * Clamps block marks and goto targets to the lines the table has, and holds typed numbers at the
 * 64-bit limits instead of overflowing.
 */
#include "text/line_info.h"

#include <algorithm>

namespace kivo {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

ExportRange export_range(int64_t mark_start, int64_t mark_stop, int64_t line_count) {
  const int64_t first = std::max<int64_t>(mark_start, 0);
  const int64_t last = std::min<int64_t>(mark_stop, line_count - 1);
  // An empty table gives last = -1 at most, so it ends here too.
  if (last < first) return ExportRange{first, 0};
  return ExportRange{first, last - first + 1};
}

int64_t goto_top_line(int64_t n, int16_t marker_row, int64_t line_count) {
  if (n <= marker_row) n = marker_row + 1;
  if (n > line_count) n = line_count;
  // With marker_row 10 and 100 lines, n = 50 gives top index 39; n = 3 is raised to 11 and gives
  // 0.
  return std::max<int64_t>(n - marker_row - 1, 0);
}

int64_t parse_line_number(const char* text) {
  const char* p = text;
  while (is_blank(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // Digits past the range only keep it at its end.
  uint64_t value = 0;
  constexpr uint64_t kLimit = uint64_t{INT64_MAX} + 1;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Testing before multiplying keeps the product from wrapping; once at kLimit, value stays
    // there.
    value = value > kLimit / 10 ? kLimit : std::min<uint64_t>(value * 10 + (*p - '0'), kLimit);
  }
  // INT64_MIN is returned by itself because its magnitude does not fit in int64_t.
  if (negative) return value == kLimit ? INT64_MIN : -static_cast<int64_t>(value);
  return value >= kLimit ? INT64_MAX : static_cast<int64_t>(value);
}

}  // namespace kivo
