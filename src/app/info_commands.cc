/*
 * Moves the view to a line by number and reports on the current line and the file. A jump takes
 * two calls: ask_line_number gets the number, and goto_line turns it into a new top line. Length
 * and statistics texts share one message buffer, so each overwrites the last.
 */
#include "app/info_commands.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "text/line_info.h"
#include "ui/line_editor.h"

namespace kivo {
namespace {

constexpr int16_t kStatisticsRow = 2;

}  // namespace

int16_t InfoCommands::ask_line_number() {
  goto_buffer_[0] = '\0';
  if (dialogs_.dlg_input(dialogs_.bottom_box_row(), kTitleGoto, texts::kGotoPrompt, goto_buffer_,
                         kGotoBufferBytes) == kEditEsc) {
    return 0;
  }
  return parse_line_number(goto_buffer_);
}

void InfoCommands::goto_line(int16_t n, int16_t line_count) {
  view_.top_line = goto_top_line(n, view_.marker_row, line_count);
}

void InfoCommands::show_line_length(int16_t i) {
  // The range tests come first because the last test indexes the table with i.
  if (i < 0 || i >= kTableEntries || lines_.lines[i] == nullptr) return;
  std::snprintf(message_, kMessageBufferBytes, kLineLengthFormat,
                static_cast<unsigned>(std::strlen(lines_.lines[i])));
  dialogs_.dlg_message(1, line_length_box_row(view_.page_first_row, view_.marker_row,
                                              dialogs_.screen_rows()), message_);
}

const char* InfoCommands::format_file_statistics(const char* path, int16_t line_count) {
  DosFileStatus st;
  if (pc_.dos_file_status(path, st) != 0) {
    std::snprintf(message_, kMessageBufferBytes, "%s", kCantFindFile);
    return message_;
  }
  std::tm local{};
  if (!pc_.local_time(st.mtime, local)) {
    // A time the host cannot convert reads as the start of 1970.
    local = std::tm{};
    // tm_year counts from 1900, so 70 is 1970; the zeroed tm_mon is January, and weekday 4 is
    // Thursday.
    local.tm_year = 70;
    local.tm_mday = 1;
    local.tm_wday = 4;
  }
  return format_statistics_line(message_, kMessageBufferBytes, path, date_words(local), st.size,
                                line_count);
}

void InfoCommands::show_file_statistics(const char* path, int16_t line_count) {
  // A failed lookup appears in the same box, since its error text is returned like a result.
  dialogs_.dlg_message(1, kStatisticsRow, format_file_statistics(path, line_count));
}

}  // namespace kivo
