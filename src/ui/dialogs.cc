#include "ui/dialogs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "host/keys.h"
#include "ui/line_editor.h"

namespace kivo {
namespace {

constexpr int kFrameWidth = 76;
constexpr int16_t kTitleCentre = 39;
constexpr int16_t kInputWidth = 71;  // the field's width with an empty prompt

// A frame row: its first character, 74 of its middle one, its last.
struct FrameRow {
  char first, middle, last;
};
constexpr FrameRow kFrameRows[3] = {
    {'\xC9', '\xCD', '\xBB'},
    {'\xBA', ' ', '\xBA'},
    {'\xC8', '\xCD', '\xBC'},
};

// The help page: the key names on the left end at column 12, those on the
// right at column 55; " - " and the description follow each.
struct HelpRow {
  std::string_view left_key, left_text, right_key, right_text;
};
constexpr HelpRow kHelpTable[] = {
    {"Up Arrow", "Move Marker/File Up 1 Line", "F1", "Export Block"},
    {"Down Arrow", "Move Marker/File Down 1 Line", "F2", "Save Configuration"},
    {"Left Arrow", "Move File Left 1 Column", "F3", "Set Colors"},
    {"Right Arrow", "Move File Right 1 Column", "F5", "Marker Style"},
    {"^Left Arrow", "Move File Left 79 Columns", "Alt-F5", "Marker Anchor Toggle"},
    {"^Right Arrow", "Move File Right 79 Columns", "F6", "Status Line Position"},
    {"Home", "Move To Top Of File", "F7", "Mark Block Start"},
    {"End", "Move To End Of File", "F8", "Mark Block Stop"},
    {"Page Up", "Move File 24 Lines Up", "", ""},
    {"Page Down", "Move File 24 Lines Down", "!", "View DOS Screen"},
    {"^Home", "Move To Top Of Marked Block", "#", "Toggle Line Numbers"},
    {"^End", "Move To End Of Marked Block", "A", "Append File"},
    {"", "", "C", "CHOOSE File"},
    {"DEL", "Delete Line", "D", "Display Statistics"},
    {"Alt-D", "Discard Lines", "F", "Find String"},
    {"Alt-B", "Delete Block", "G", "Goto Line Number"},
    {"Alt-M", "Mass Delete", "H", "THIS SCREEN"},
    {"Alt-W", "Delete Blank Lines", "L", "Line Length"},
    {"Alt-F", "Set Mass Delete File Name", "M", "Merge File"},
    {"", "", "R", "Repeat Last Find"},
    {"Escape", "Exit Confirmed", "S", "Case Sense"},
    {"Alt-X", "Exit Not Confirmed", "V", "Version Number"},
};
constexpr std::string_view kNotice =
    "TARNIV-DRX Version 1.00 - a full-screen viewer and line trimmer for text files";
constexpr int kNoticeRow = 23;

using HelpPage = std::array<std::array<char, kHelpColumns + 1>, kHelpRows>;

void place(std::array<char, kHelpColumns + 1>& line, int key_end, std::string_view key,
           std::string_view text) {
  if (key.empty()) return;
  std::memcpy(line.data() + key_end + 1 - key.size(), key.data(), key.size());
  std::memcpy(line.data() + key_end + 1, " - ", 3);
  std::memcpy(line.data() + key_end + 4, text.data(), text.size());
}

const HelpPage& help_page() {
  static const HelpPage page = [] {
    HelpPage p;
    for (auto& line : p) {
      line.fill(' ');
      line[kHelpColumns] = '\0';
    }
    for (size_t r = 0; r < std::size(kHelpTable); ++r) {
      place(p[r], 12, kHelpTable[r].left_key, kHelpTable[r].left_text);
      place(p[r], 55, kHelpTable[r].right_key, kHelpTable[r].right_text);
    }
    const size_t indent = (kHelpColumns - kNotice.size()) / 2;
    std::memcpy(p[kNoticeRow].data() + indent, kNotice.data(), kNotice.size());
    return p;
  }();
  return page;
}

}  // namespace

const char* help_line(int row) {
  return help_page()[static_cast<size_t>(row)].data();
}

uint16_t Dialogs::wait_key(const char* text) {
  Machine& pc = scr_.pc();
  if (text != nullptr) scr_.scr_puts(text);
  while (pc.dos_key_available()) pc.dos_read_key();
  const uint8_t key = pc.dos_read_key();
  return key != 0 ? key : pc.dos_read_key();
}

void Dialogs::dlg_frame(int16_t row) {
  for (int i = 0; i < 3; ++i) {
    char line[kFrameWidth + 1];
    line[0] = kFrameRows[i].first;
    std::memset(line + 1, kFrameRows[i].middle, kFrameWidth - 2);
    line[kFrameWidth - 1] = kFrameRows[i].last;
    line[kFrameWidth] = '\0';
    scr_.scr_goto(static_cast<int16_t>(row + i), kFrameColumn);
    scr_.scr_puts(line);
  }
}

void Dialogs::dlg_title(int16_t index, int16_t row) {
  const char* title = kTitles[index];
  const int16_t length = static_cast<int16_t>(std::strlen(title));
  scr_.scr_goto(row, static_cast<int16_t>(kTitleCentre - length / 2));
  scr_.hprintf("< %s >", title);
}

uint16_t Dialogs::dlg_message(int16_t wait, int16_t row, const char* text) {
  scr_.set_text_attr(settings_.dialog_attr());
  dlg_frame(row);
  scr_.scr_goto(static_cast<int16_t>(row + 1), kTextColumn);
  if (wait != 0) return wait_key(text);
  scr_.scr_puts(text);
  return 0;
}

uint16_t Dialogs::dlg_ask(int16_t row, const char* question, const char* answers) {
  scr_.set_text_attr(settings_.dialog_attr());
  dlg_frame(row);
  scr_.scr_goto(static_cast<int16_t>(row + 1), kTextColumn);
  scr_.scr_puts(question);
  return read_answer(answers);
}

uint16_t Dialogs::read_answer(const char* answers) {
  Machine& pc = scr_.pc();
  for (;;) {
    uint8_t key = pc.dos_read_key();
    if (key == 0) {
      pc.dos_read_key();  // the extended code, read whole and ignored
      continue;
    }
    if (key >= 'A' && key <= 'Z') key = static_cast<uint8_t>(key + 32);
    if (std::strchr(answers, key) != nullptr) return key;
  }
}

int16_t Dialogs::dlg_input(int16_t row, int16_t title, const char* prompt, char* buffer,
                           int16_t max_length) {
  scr_.set_text_attr(settings_.dialog_attr());
  dlg_frame(row);
  if (title >= 0) dlg_title(title, static_cast<int16_t>(row + 2));
  const int16_t prompt_length = static_cast<int16_t>(std::strlen(prompt));
  scr_.scr_goto(static_cast<int16_t>(row + 1), kTextColumn);
  scr_.scr_puts(prompt);
  scr_.bios_set_cursor(static_cast<int16_t>(row + 1),
                       static_cast<int16_t>(kTextColumn + prompt_length));
  const int16_t result =
      edit_line(scr_, buffer, max_length, static_cast<int16_t>(kInputWidth - prompt_length), 0);
  scr_.bios_set_cursor(scr_.park_row(), 0);
  return result;
}

void Dialogs::show_help() {
  scr_.set_text_attr(settings_.dialog_attr());
  // The page keeps its 80x25 layout at the top left of a larger screen, the
  // rest blank; a shorter screen cuts its last rows.
  scr_.blank_screen();
  const int rows = std::min<int>(kHelpRows, scr_.bios_screen_rows());
  for (int r = 0; r < rows; ++r) {
    scr_.scr_goto(static_cast<int16_t>(r), 0);
    scr_.scr_puts(help_line(r));
  }
  wait_key(nullptr);
}

}  // namespace kivo
