#include "app/find_command.h"

#include <cstdio>

#include "app/view_commands.h"
#include "text/search.h"

namespace kivo {
namespace {

constexpr char kBackslash = '\\';

}  // namespace

int16_t Finder::find_line(int16_t start, int16_t repeat, int16_t step) {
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
  int first = start;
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
  return lines_.search(first, step, matcher);
}

void Finder::find_command(int16_t repeat) {
  const int16_t found = find_line(static_cast<int16_t>(view_.current_line() + 1), repeat, 1);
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
  if (view_.utf8_page) {
    // The text as it was typed: UTF-8 characters.
    char text[kFindStringBytes + sizeof texts::kCouldNotFindFormat];
    std::snprintf(text, sizeof text, texts::kCouldNotFindFormat, state_.find_string);
    scr_.scr_puts_utf8(text);
  } else {
    scr_.hprintf(texts::kCouldNotFindFormat, state_.find_string);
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
