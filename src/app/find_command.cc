#include "app/find_command.h"

#include <cstdio>

#include "app/view_commands.h"
#include "text/search.h"

namespace kivo {
namespace {

constexpr char kBackslash = '\\';

}  // namespace

int64_t Finder::find_line(int64_t start, int16_t repeat, int16_t step) {
  char* find = state_.find_string;
  const bool case_sense = settings_.case_sense() != 0;
  if (repeat == 0) {
    if (dialogs_.dlg_input(kFindRow, kTitleFind, texts::kFindPrompt, find, kFindStringBytes) ==
        kEscChar) {
      return -1;
    }
    if (!case_sense) lower_case(find);
  }
  if (find[0] == '\0') return -1;
  const char* text = find;
  int64_t first = start;
  if (find[0] == kBackslash) {
    ++text;
    first = start - 2;
    step = -1;
  }
  if (view_.utf8_page && !case_sense) {
    Utf8FoldMatcher matcher(text);
    return lines_.search(first, step, matcher);
  }
  SubstringMatcher matcher(text, case_sense);
  if (state_.work == nullptr) return lines_.search(first, step, matcher);
  return lines_.search(first, step, matcher, state_.work->start("Finding"));
}

void Finder::find_command(int16_t repeat) {
  const int64_t found = find_line(view_.current_line() + 1, repeat, 1);
  if (found == kSearchStopped) return;  // Esc: the view stays where it was
  if (found >= 0) {
    // As for a mark: under the marker, or on the first page when the line
    // lies above the marker's row.
    go_to_mark(view_, found, settings_.marker_anchor());
  } else if (state_.find_string[0] != '\0') {
    show_not_found();
  }
}

void Finder::show_not_found() {
  scr_.set_text_attr(settings_.dialog_attr());
  dialogs_.dlg_frame(kNotFoundRow);
  scr_.scr_goto(kNotFoundRow + 1, kTextColumn);
  // The find string may be longer than the box: it is cut at its edge, and
  // in a UTF-8 page it shows as the characters it was typed as.
  char text[sizeof texts::kCouldNotFindFormat + kFindStringBytes];
  std::snprintf(text, sizeof text, texts::kCouldNotFindFormat, state_.find_string);
  const std::string shown = box_text(text);
  if (view_.utf8_page) {
    scr_.scr_puts_utf8(shown.c_str());
  } else {
    scr_.scr_puts(shown.c_str());
  }
  dialogs_.dlg_title(kTitleContinue, kNotFoundRow + 2);
  dialogs_.wait_key(nullptr);
}

void Finder::toggle_case_sense() {
  std::snprintf(state_.message_buffer, sizeof state_.message_buffer, texts::kCaseSenseFormat,
                settings_.case_sense() != 0 ? "On" : "Off");
  if (dialogs_.dlg_ask(kCaseSenseRow, state_.message_buffer, texts::kYesNo) == 'y') {
    // Any non-zero value means on, so "on" always becomes 0.
    settings_.set_case_sense(settings_.case_sense() != 0 ? 0 : 1);
  }
}

}  // namespace kivo
