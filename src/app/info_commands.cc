#include "app/info_commands.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include "app/text_cuts.h"
#include "dos/dos.h"
#include "dos/long_names.h"
#include "host/unicode.h"
#include "text/line_info.h"
#include "ui/line_editor.h"
#include "view/status_layout.h"

namespace kivo {
namespace {

constexpr int16_t kStatisticsRow = 2;
constexpr int16_t kPartialBoxBelow = 3;     // a box's rows: frame, text, frame
constexpr size_t kBoxTextColumns = 72;      // a box's middle row, columns 5 to 76
constexpr int kStatisticsNameColumns = 13;  // the name's field, which a shorter name fills
constexpr size_t kFewestNameColumns = 5;    // a name cut to fit keeps at least this much
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

int16_t line_length_box_row(int16_t page_first_row, int16_t marker_row, int16_t screen_rows) {
  const int above_from = screen_rows - 5;
  const int row =
      marker_row < above_from ? page_first_row + marker_row + 1 : page_first_row + marker_row - 3;
  return static_cast<int16_t>(row);
}

DateWords date_words(const std::tm& local) {
  DateWords w{};
  std::snprintf(w.weekday, sizeof w.weekday, "%s", kWeekdays[((local.tm_wday % 7) + 7) % 7]);
  std::snprintf(w.month, sizeof w.month, "%s", kMonths[((local.tm_mon % 12) + 12) % 12]);
  std::snprintf(w.day, sizeof w.day, "%02d", std::clamp(local.tm_mday, 0, 99));
  std::snprintf(w.year, sizeof w.year, "%d", local.tm_year + 1900);
  std::snprintf(w.time, sizeof w.time, "%02d:%02d:%02d", std::clamp(local.tm_hour, 0, 99),
                std::clamp(local.tm_min, 0, 99), std::clamp(local.tm_sec, 0, 99));
  return w;
}

char* format_statistics_line(char* out, size_t out_size, const char* path, const DateWords& when,
                             uint64_t size, int64_t line_count, int name_columns) {
  std::snprintf(out, out_size, "%-*s  %s %s %s %s %s %7" PRIu64 " Bytes  %5" PRId64 " Lines",
                name_columns, base_name(path), when.weekday, when.month, when.day, when.year,
                when.time, size, line_count);
  return out;
}

int64_t InfoCommands::ask_line_number(int64_t line_count) {
  goto_buffer_[0] = '\0';
  // Five characters, or one more than the count has digits once it has
  // five: a longer number cut to fit still lies beyond the last line.
  const int chars = line_count >= 10000 ? number_columns(line_count) + 1 : kMinNumberColumns;
  const int16_t max_length = static_cast<int16_t>(std::min<int>(chars + 1, kGotoBufferBytes));
  if (dialogs_.dlg_input(dialogs_.bottom_box_row(), kTitleGoto, texts::kGotoPrompt, goto_buffer_,
                         max_length) == kEditEsc) {
    return 0;
  }
  return parse_line_number(goto_buffer_);
}

void InfoCommands::goto_line(int64_t n, int64_t line_count) {
  view_.top_line = goto_top_line(n, view_.marker_row, line_count);
}

void InfoCommands::show_line_length(int64_t i) {
  const std::optional<size_t> length = lines_.line_length(i);
  if (!length) return;
  // The characters count the line feed as the bytes do.
  const char* line = lines_.line(i);
  const size_t characters =
      view_.utf8_page && line != nullptr
          ? utf8_characters(line) + (*length > 0 && line[*length - 1] == '\n' ? 1 : 0)
          : *length;
  if (characters < *length) {
    std::snprintf(message_, kMessageBufferBytes, kLineLengthCharactersFormat,
                  static_cast<uint64_t>(*length), static_cast<uint64_t>(characters));
  } else {
    std::snprintf(message_, kMessageBufferBytes, kLineLengthFormat, static_cast<uint64_t>(*length));
  }
  dialogs_.dlg_message(
      1, line_length_box_row(view_.page_first_row, view_.marker_row, dialogs_.screen_rows()),
      message_);
}

const char* InfoCommands::format_file_statistics(const char* path, int64_t line_count) {
  DosFileStatus st;
  if (pc_.dos_file_status(path, st) != 0) {
    std::snprintf(message_, kMessageBufferBytes, "%s", kCantFindFile);
    return message_;
  }
  std::tm local{};
  if (!pc_.local_time(st.mtime, local)) {
    // A time the host cannot convert reads as the start of 1970.
    local = std::tm{};
    local.tm_year = 70;
    local.tm_mday = 1;
    local.tm_wday = 4;
  }
  // The real name (in UTF-8 on a display that shows it) in the room the
  // rest of the line leaves it in the box: a short name's padding goes
  // first, then the name's middle.
  const bool utf8 = names_in_utf8(pc_);
  const auto columns = [utf8](std::string_view text) {
    return utf8 ? utf8_columns(text) : text.size();
  };
  const DateWords when = date_words(local);
  format_statistics_line(message_, kMessageBufferBytes, "", when, st.size, line_count, 0);
  const size_t room = kBoxTextColumns - std::min(std::strlen(message_), kBoxTextColumns);
  std::string shown = long_base_name(pc_, path, utf8);
  if (columns(shown) > room) shown = fitted_name(shown, std::max(room, kFewestNameColumns), utf8);
  // The field counts bytes: a UTF-8 name's extra bytes widen it to match.
  const int extra = static_cast<int>(shown.size() - columns(shown));
  const int field = std::min(kStatisticsNameColumns, static_cast<int>(room)) + extra;
  format_statistics_line(message_, kMessageBufferBytes, shown.c_str(), when, st.size, line_count,
                         field);
  return message_;
}

void InfoCommands::show_file_statistics(const char* path, int64_t line_count) {
  const std::vector<TextCut>& cuts = lines_.cuts();
  const char* text = format_file_statistics(path, line_count);
  const int16_t wait = cuts.empty() ? 1 : 0;
  if (names_in_utf8(pc_)) {
    dialogs_.dlg_message_utf8(wait, kStatisticsRow, text);
  } else {
    dialogs_.dlg_message(wait, kStatisticsRow, text);
  }
  if (cuts.empty()) return;
  // The text holds only part of its file: say so, and what stopped it.
  dialogs_.dlg_message(1, kStatisticsRow + kPartialBoxBelow, partial_text(cuts.front()).c_str());
}

}  // namespace kivo
