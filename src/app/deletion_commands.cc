#include "app/deletion_commands.h"

#include <cstdio>
#include <cstring>

#include "dos/dos_file.h"
#include "text/multi_matcher.h"
#include "text/search.h"
#include "ui/line_editor.h"
#include "ui/typed_names.h"

namespace kivo {
namespace {

// Copies a name field whose terminator may be missing (a foreign settings
// file) into a buffer of kDosNameBytes.
void copy_name(char* dest, const char* field) {
  const size_t length = strnlen(field, kDosNameBytes - 1);
  std::memcpy(dest, field, length);
  dest[length] = '\0';
}

}  // namespace

int64_t Trimmer::delete_current_line() {
  return lines_.delete_line(view_.current_line());
}

void Trimmer::delete_block(int64_t& line_count) {
  line_count -= lines_.remove_block(view_.mark_start, view_.mark_stop, line_count);
}

void Trimmer::show_count(int64_t count) {
  std::snprintf(state_.message_buffer, sizeof state_.message_buffer, texts::kLinesDeleteFormat,
                count);
  dialogs_.dlg_message(1, kDeletionMessageRow, state_.message_buffer);
}

void Trimmer::delete_blank_lines(int64_t& line_count) {
  const int64_t before = line_count;
  dialogs_.dlg_message(0, kDeletionMessageRow, texts::kDeleteBlankLines);
  line_count -= lines_.remove_repeated_blank_lines();
  show_count(before - line_count);
}

StatusProgress Trimmer::progress(const char* what) {
  StatusProgress progress(pc_, scr_, settings_, status_, nullptr);
  progress.start(what);
  return progress;
}

int64_t Trimmer::remove_holding_find_string(int64_t first) {
  // A backward search from the first line has no line to look at.
  if (state_.find_string[0] == '\\') return 0;
  StatusProgress walk = progress(kDeletingLines);
  if (view_.utf8_page && settings_.case_sense() == 0) {
    Utf8FoldMatcher matcher(state_.find_string);
    return lines_.remove_lines_holding(first, matcher, walk);
  }
  SubstringMatcher matcher(state_.find_string, settings_.case_sense() != 0);
  return lines_.remove_lines_holding(first, matcher, walk);
}

bool Trimmer::read_delete_strings(const char* file_name, std::vector<std::string>& strings) {
  char name[kDosNameBytes];
  copy_name(name, file_name);
  const char* path = chooser_.expand_pattern(name);
  if (path == nullptr) return false;
  DosFile file(pc_);
  if (file.open(path, "r") != 0) return false;
  char string[kDeleteStringRead + 1];
  while (file.gets(string, kDeleteStringRead) != nullptr) {
    size_t length = std::strlen(string);
    if (length > 0 && string[length - 1] == '\n') string[--length] = '\0';
    if (length == 0) continue;
    if (settings_.case_sense() == 0) lower_case(string, length);
    strings.emplace_back(string, length);
  }
  file.close();
  return true;
}

int64_t Trimmer::mass_delete(const char* file_name) {
  int64_t count = 0;
  if (file_name == nullptr) {
    const int64_t found = finder_.find_line(0, 0, 1);
    if (found < 0) return 0;
    if (dialogs_.dlg_ask(kDeleteAllRow, texts::kDeleteAllQuestion, texts::kYesNo) != 'y') {
      return 0;
    }
    count = remove_holding_find_string(found);
  } else {
    std::vector<std::string> strings;
    if (!read_delete_strings(file_name, strings)) return 0;
    if (!strings.empty()) {
      // On screen while their lines go, as many as the box shows.
      std::string shown;
      for (const std::string& s : strings) shown += (shown.empty() ? "" : "  ") + s;
      if (view_.utf8_page) {
        dialogs_.dlg_message_utf8(0, kDeletionMessageRow, shown);
      } else {
        dialogs_.dlg_message(0, kDeletionMessageRow, shown.c_str());
      }
      // One pass over the text for all of them, once they are ready: many
      // take a while, and Esc stops that too.
      // In a UTF-8 page with case sense off, strings and lines are folded
      // beyond ASCII first, and then compared as they are.
      const bool fold_utf8_text = view_.utf8_page && settings_.case_sense() == 0;
      if (fold_utf8_text) {
        std::string folded;
        for (std::string& s : strings) {
          fold_utf8(s, folded);
          s = folded;
        }
      }
      StatusProgress preparing = progress(kPreparingStrings);
      MultiMatcher matcher(strings, settings_.case_sense() != 0 || fold_utf8_text, preparing);
      if (!matcher.stopped()) {
        StatusProgress walk = progress(kDeletingLines);
        Utf8FoldedLines folded_lines(matcher);
        count = lines_.remove_lines_holding(
            0, fold_utf8_text ? static_cast<LineMatcher&>(folded_lines) : matcher, walk);
      }
    }
  }
  show_count(count);
  return count;
}

int64_t Trimmer::keep_only() {
  char* find = state_.find_string;
  if (dialogs_.dlg_input(kFindRow, kTitleFind, texts::kFindPrompt, find, kFindStringBytes) ==
      kEscChar) {
    return 0;
  }
  const bool case_sense = settings_.case_sense() != 0;
  if (!case_sense) lower_case(find);
  // As for Alt-D: an empty text, or a backward search, names no lines.
  if (find[0] == '\0' || find[0] == '\\') return 0;
  if (dialogs_.dlg_ask(kDeleteAllRow, texts::kKeepOnlyQuestion, texts::kYesNo) != 'y') return 0;
  StatusProgress walk = progress(kDeletingLines);
  int64_t count = 0;
  if (view_.utf8_page && !case_sense) {
    Utf8FoldMatcher matcher(find);
    count = lines_.remove_lines_not_holding(0, matcher, walk);
  } else {
    SubstringMatcher matcher(find, case_sense);
    count = lines_.remove_lines_not_holding(0, matcher, walk);
  }
  show_count(count);
  return count;
}

void Trimmer::set_delete_file_name() {
  char* name = settings_.delete_file_name();
  copy_name(state_.message_buffer, name);
  dialogs_.dlg_message(0, kDeletionMessageRow, state_.message_buffer);
  if (dialogs_.dlg_ask(kChangeNameRow, texts::kChangeDeleteFileName, texts::kYesNo) != 'y') return;
  const PcCodePage names(pc_);
  if (dialogs_.dlg_input(kDeletionMessageRow, kNoTitle, texts::kEmptyPrompt, state_.message_buffer,
                         kDosNameBytes) != kEnterChar) {
    return;
  }
  // A name with a control character is refused, the old one kept.
  if (!typed_name_valid(state_.message_buffer)) {
    dialogs_.dlg_message(1, kDeletionMessageRow, texts::kInvalidFileName);
    return;
  }
  copy_name(name, state_.message_buffer);
}

}  // namespace kivo
