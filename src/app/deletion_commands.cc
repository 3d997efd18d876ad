#include "app/deletion_commands.h"

#include <cstdio>
#include <cstring>

#include "dos/dos_file.h"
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

int16_t Trimmer::delete_current_line() {
  return lines_.delete_line(view_.current_line());
}

void Trimmer::delete_block(int16_t& line_count) {
  line_count = static_cast<int16_t>(
      line_count - lines_.remove_block(view_.mark_start, view_.mark_stop, line_count));
}

void Trimmer::show_count(unsigned count) {
  std::snprintf(state_.message_buffer, sizeof state_.message_buffer, texts::kLinesDeleteFormat,
                count);
  dialogs_.dlg_message(1, kDeletionMessageRow, state_.message_buffer);
}

void Trimmer::delete_blank_lines(int16_t& line_count) {
  const int16_t before = line_count;
  dialogs_.dlg_message(0, kDeletionMessageRow, texts::kDeleteBlankLines);
  line_count = static_cast<int16_t>(line_count - lines_.remove_repeated_blank_lines());
  show_count(static_cast<unsigned>(before - line_count));
}

int16_t Trimmer::remove_holding_find_string(int first) {
  // A backward search from the first line has no line to look at.
  if (state_.find_string[0] == '\\') return 0;
  if (view_.utf8_page && settings_.case_sense() == 0) {
    Utf8FoldMatcher matcher(state_.find_string);
    return lines_.remove_lines_holding(first, matcher);
  }
  SubstringMatcher matcher(state_.find_string, settings_.case_sense() != 0);
  return lines_.remove_lines_holding(first, matcher);
}

uint16_t Trimmer::mass_delete(const char* file_name) {
  uint16_t count = 0;
  if (file_name == nullptr) {
    const int16_t found = finder_.find_line(0, 0, 1);
    if (found < 0) return 0;
    if (dialogs_.dlg_ask(kDeleteAllRow, texts::kDeleteAllQuestion, texts::kYesNo) != 'y') {
      return 0;
    }
    count = static_cast<uint16_t>(remove_holding_find_string(found));
  } else {
    char name[kDosNameBytes];
    copy_name(name, file_name);
    const char* path = chooser_.expand_pattern(name);
    if (path == nullptr) return 0;
    DosFile file(pc_);
    if (file.open(path, "r") != 0) return 0;
    char* string = state_.find_string;
    while (file.gets(string, kDeleteStringRead) != nullptr) {
      size_t length = std::strlen(string);
      if (length > 0 && string[length - 1] == '\n') string[--length] = '\0';
      if (length == 0) continue;
      if (settings_.case_sense() == 0) lower_case(string, length);
      // On screen while its lines go, as its characters in a UTF-8 page.
      if (view_.utf8_page) {
        dialogs_.dlg_message_utf8(0, kDeletionMessageRow, string);
      } else {
        dialogs_.dlg_message(0, kDeletionMessageRow, string);
      }
      count = static_cast<uint16_t>(count + remove_holding_find_string(0));
    }
    file.close();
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
