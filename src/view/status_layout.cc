#include "view/status_layout.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace kivo {
namespace {

constexpr std::string_view kCurrentLabel = "< Current Line";
constexpr std::string_view kShortCurrentLabel = "< Line";
constexpr std::string_view kStartLabel = "Start: ";
constexpr std::string_view kStopLabel = "Stop: ";
constexpr std::string_view kLinesLabel = "Lines ";
constexpr std::string_view kLoadingNotice = "<      Loading file, please stand by . . .";
constexpr std::string_view kEllipsis = "...";

int length(std::string_view text) {
  return static_cast<int>(text.size());
}

std::string blanks(int n) {
  return std::string(static_cast<size_t>(std::max(n, 0)), ' ');
}

// n right-aligned in `columns`, or zero-filled to them.
std::string number_text(int64_t n, int columns, bool zeros) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, zeros ? "%0*" PRId64 : "%*" PRId64, columns, n);
  return buffer;
}

// The name in `columns`: right-aligned when it fits, else its end after
// "..." (or only its end where even that does not fit).
std::string name_field(std::string_view name, int columns) {
  if (columns <= 0) return {};
  const int have = length(name);
  if (have <= columns) return blanks(columns - have) + std::string(name);
  const int dots = columns > length(kEllipsis) ? length(kEllipsis) : 0;
  const size_t keep = static_cast<size_t>(columns - dots);
  return std::string(kEllipsis.substr(0, static_cast<size_t>(dots))) +
         std::string(name.substr(name.size() - keep));
}

// The digits of n, at least one.
int16_t digits_of(int64_t n) {
  int16_t digits = 1;
  for (int64_t rest = n; rest >= 10; rest /= 10) ++digits;
  return digits;
}

// What a step of the fitting knows: how many columns the row is too wide,
// the name's length and the block marks' own digits.
struct Fit {
  int excess, name;
  int16_t start_digits, stop_digits;
  bool notice;  // a notice in the marks' place, which keeps their width
};

// A later step may have freed more than the row needed: what fits in the
// spare columns comes back, the marks' full width and the lead blanks
// first, the closing blanks last.
void give_back(StatusLayout& l, int16_t screen_columns) {
  const StatusLayout dos{};
  const auto restores = {
      +[](StatusLayout& s, const StatusLayout&) {
        s.start_columns = s.stop_columns = s.number_columns;
      },
      +[](StatusLayout& s, const StatusLayout& d) { s.lead_blanks = d.lead_blanks; },
      +[](StatusLayout& s, const StatusLayout& d) { s.short_label = d.short_label; },
      +[](StatusLayout& s, const StatusLayout& d) { s.gap = d.gap; },
      +[](StatusLayout& s, const StatusLayout& d) { s.trailing_blanks = d.trailing_blanks; },
  };
  for (auto restore : restores) {
    StatusLayout tried = l;
    restore(tried, dos);
    if (tried.width() <= screen_columns) l = tried;
  }
}

}  // namespace

int16_t number_columns(int64_t largest) {
  return std::max(digits_of(largest), kMinNumberColumns);
}

std::string line_number_prefix(int64_t n, int16_t columns) {
  return "[" + number_text(n, columns, true) + "]: ";
}

int16_t StatusLayout::text_column() const {
  return static_cast<int16_t>(lead_blanks + number_columns + 1);
}

int StatusLayout::width() const {
  int fields;
  if (loading) {
    fields = length(kLoadingNotice) + loading_gap;
  } else {
    fields = length(short_label ? kShortCurrentLabel : kCurrentLabel) + 4 * gap +
             length(kStartLabel) + length(kStopLabel) + length(kLinesLabel) + start_columns +
             stop_columns + number_columns;
  }
  return text_column() + fields + widen + name_columns + trailing_blanks;
}

StatusLayout status_line_layout(int16_t screen_columns, int16_t digits, size_t name_length,
                                bool loading, const StatusNumbers& numbers) {
  StatusLayout l;
  l.loading = loading;
  l.number_columns = l.start_columns = l.stop_columns = digits;
  // Each step gives up a little more of the DOS row, as long as the row is
  // wider than the screen.
  const auto over = [&] { return l.width() - screen_columns; };
  const auto steps = {
      +[](StatusLayout& s, const Fit& f) { s.name_columns = static_cast<int16_t>(f.name); },
      +[](StatusLayout& s, const Fit&) { s.trailing_blanks = 1; },
      +[](StatusLayout& s, const Fit& f) {
        s.gap = 1;
        s.loading_gap = static_cast<int16_t>(std::max(1, s.loading_gap - f.excess));
      },
      +[](StatusLayout& s, const Fit&) { s.short_label = !s.loading; },
      +[](StatusLayout& s, const Fit&) { s.lead_blanks = 0; },
      +[](StatusLayout& s, const Fit& f) {
        if (s.loading || f.notice) return;
        s.start_columns = f.start_digits;
        s.stop_columns = f.stop_digits;
      },
      +[](StatusLayout& s, const Fit& f) {
        s.name_columns = static_cast<int16_t>(std::max(0, s.name_columns - f.excess));
      },
  };
  for (auto step : steps) {
    if (over() <= 0) break;
    step(l, Fit{over(), static_cast<int>(std::min<size_t>(name_length, kStatusNameColumns)),
                digits_of(numbers.start), digits_of(numbers.stop), !numbers.notice.empty()});
  }
  give_back(l, screen_columns);
  l.widen = static_cast<int16_t>(std::max(0, -over()));
  return l;
}

std::string current_number_text(const StatusLayout& layout, int64_t n) {
  return blanks(layout.lead_blanks) + number_text(n, layout.number_columns, false) + " ";
}

std::string format_status_text(const StatusLayout& l, const StatusNumbers& numbers,
                               std::string_view name, std::string_view tag) {
  std::string text;
  if (l.loading) {
    text = std::string(kLoadingNotice) + blanks(l.loading_gap);
  } else {
    const std::string gap = blanks(l.gap);
    std::string marks = std::string(kStartLabel) +
                        number_text(numbers.start, l.start_columns, false) + gap +
                        std::string(kStopLabel) + number_text(numbers.stop, l.stop_columns, false);
    if (!numbers.notice.empty()) {
      const size_t columns = marks.size();
      marks = std::string(numbers.notice.substr(0, columns));
      marks.resize(columns, ' ');
    }
    text = std::string(l.short_label ? kShortCurrentLabel : kCurrentLabel) + gap + marks + gap +
           std::string(kLinesLabel) + number_text(numbers.lines, l.number_columns, false) + gap;
  }
  std::string closing = blanks(l.trailing_blanks);
  if (tag.size() < closing.size()) closing.replace(closing.size() - tag.size(), tag.size(), tag);
  return text + blanks(l.widen) + name_field(name, l.name_columns) + closing;
}

}  // namespace kivo
