/*
 * Turns marks, typed text, screen positions and local times into line ranges, rows and words,
 * holding no state between calls. Out-of-range input is mostly brought to the nearest usable value
 * instead of being reported.
 */
#include "text/line_info.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "dos/dos.h"

namespace kivo {
namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

ExportRange export_range(int16_t mark_start, int16_t mark_stop, int16_t line_count) {
  const int first = std::max<int>(mark_start, 0);
  // With 100 lines, marks 95 and 9999 give first 95 and count 5, since the last file line has
  // index 99.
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
    // Capping at 32768 at each digit keeps the product within 32 bits however many digits follow,
    // and still lets -32768 through.
    value = std::min<int32_t>(value * 10 + (*p - '0'), INT16_MAX + 1);
  }
  if (negative) value = -value;
  return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

int16_t line_length_box_row(int16_t page_first_row, int16_t marker_row, int16_t screen_rows) {
  const int above_from = screen_rows - 5;
  // On 25 rows the limit is 20: marker row 19 puts the box at page row 20, marker row 20 puts it
  // on rows 17 to 19.
  const int row = marker_row < above_from ? page_first_row + marker_row + 1
                                                   : page_first_row + marker_row - 3;
  return static_cast<int16_t>(row);
}

DateWords date_words(const std::tm& local) {
  DateWords w{};
  // The second remainder makes negative values valid indexes: -1 becomes 6, "Sat".
  std::snprintf(w.weekday, sizeof w.weekday, "%s", kWeekdays[((local.tm_wday % 7) + 7) % 7]);
  std::snprintf(w.month, sizeof w.month, "%s", kMonths[((local.tm_mon % 12) + 12) % 12]);
  // Clamping to two digits makes the text fit its three-byte field.
  std::snprintf(w.day, sizeof w.day, "%02d", std::clamp(local.tm_mday, 0, 99));
  std::snprintf(w.year, sizeof w.year, "%d", local.tm_year + 1900);
  std::snprintf(w.time, sizeof w.time, "%02d:%02d:%02d", std::clamp(local.tm_hour, 0, 99),
                std::clamp(local.tm_min, 0, 99), std::clamp(local.tm_sec, 0, 99));
  return w;
}

char* format_statistics_line(char* out, size_t out_size, const char* path, const DateWords& when,
                             uint64_t size, int16_t line_count) {
  std::snprintf(out, out_size, "%-13s  %s %s %s %s %s %7" PRIu64 " Bytes  %5u Lines",
                base_name(path), when.weekday, when.month, when.day, when.year, when.time, size,
                static_cast<unsigned>(static_cast<uint16_t>(line_count)));
  return out;
}

}  // namespace kivo
