#include "ui/line_editor.h"

#include <cstring>

#include "host/keys.h"

namespace kivo {
namespace {

constexpr uint8_t kBell = 7;

// The state of one call.
struct Field {
  Screen& scr;
  char* text;
  int16_t width;
  int16_t limit;
  int16_t row = 0, col = 0;  // where the field starts
  int16_t index = 0;         // where the next character goes
  int16_t window = 0;        // the first character shown
  int16_t cursor = 0;        // index - window
  bool insert = false;

  int16_t length() const { return static_cast<int16_t>(std::strlen(text)); }

  // Writes the field from its first column: exactly `width` characters, and
  // with `blank` the column after them too.
  void redraw(bool blank) {
    scr.scr_goto(row, col);
    if (blank) {
      scr.hprintf("%-*.*s ", width, width, text + window);
    } else {
      scr.hprintf("%-*.*s", width, width, text + window);
    }
  }

  void set_cursor_shape() {
    const bool mono = scr.video_segment() == kMonoSegment;
    if (insert) {
      scr.bios_cursor_shape(mono ? 11 : 6, mono ? 12 : 7);
    } else {
      scr.bios_cursor_shape(mono ? 7 : 4, mono ? 12 : 7);
    }
  }

  void place_cursor() {
    scr.scr_goto(row, static_cast<int16_t>(col + cursor));
    scr.bios_set_cursor(row, static_cast<int16_t>(col + cursor));
  }

  void step_left() {
    if (cursor > 0) {
      --cursor;
    } else if (window > 0) {
      --window;
    }
  }

  void step_right() {
    if (cursor < width) {
      ++cursor;
    } else {
      ++window;
    }
  }

  void to_end() {
    index = length();
    if (index > width) {
      window = static_cast<int16_t>(index - width);
      cursor = width;
    } else {
      window = 0;
      cursor = index;
    }
  }

  void delete_char_at(int16_t i) { std::memmove(text + i, text + i + 1, std::strlen(text + i)); }

  void insert_blank_at(int16_t i) {
    const int16_t len = length();
    if (len < limit) {
      std::memmove(text + i + 1, text + i, static_cast<size_t>(len - i) + 1);
    } else if (i < limit - 1) {
      std::memmove(text + i + 1, text + i, static_cast<size_t>(limit - 1 - i));
    }
    text[i] = ' ';
  }

  void clear_from(int16_t i) { std::memset(text + i, 0, std::strlen(text + i)); }

  // The character before the cursor goes; nothing at the start.
  void backspace() {
    if (index == 0) return;
    --index;
    delete_char_at(index);
    if (window > 0) {
      --window;
    } else {
      --cursor;
    }
    redraw(true);
  }

  // A typed character at the cursor (over the one there, or pushing it on in
  // insert mode); the bell when the field is full.
  void type(uint8_t key) {
    if (index >= limit) {
      scr.pc().dos_direct_output(kBell);
      return;
    }
    if (insert) insert_blank_at(index);
    text[index++] = static_cast<char>(key);
    step_right();
    redraw(false);
  }

  // The extended keys: the moves, Ins, Del and Ctrl-Right (clear to the
  // end); the field is written again after any of them.
  void extended(uint8_t code) {
    switch (code) {
      case ext::kHome:
        index = window = cursor = 0;
        break;
      case ext::kLeft:
        if (index > 0) {
          --index;
          step_left();
        }
        break;
      case ext::kRight:
        if (index < length()) {
          ++index;
          step_right();
        }
        break;
      case ext::kEnd:
        to_end();
        break;
      case ext::kIns:
        insert = !insert;
        set_cursor_shape();
        break;
      case ext::kDel:
        if (index < length()) delete_char_at(index);
        break;
      case ext::kCtrlRight:
        clear_from(index);
        break;
      default:
        break;
    }
    redraw(true);
  }

  // Reads keys until Enter or Esc and returns which.
  int16_t edit() {
    Machine& pc = scr.pc();
    for (bool first_key = true;; first_key = false) {
      place_cursor();
      const uint8_t key = pc.dos_read_key();
      if (key == kEscChar) return kEditEsc;
      // The first typed character replaces the text from the cursor on.
      if (first_key && key != 0 && key != kEnterChar) {
        clear_from(index);
        redraw(false);
      }
      if (key == kEnterChar) return kEditEnter;
      if (key == kBackspaceChar) {
        backspace();
      } else if (key != 0) {
        type(key);
      } else {
        extended(pc.dos_read_key());
      }
    }
  }
};

}  // namespace

int16_t edit_line(Screen& scr, char* buffer, int16_t max_length, int16_t width, int16_t keep) {
  int16_t row = 0, col = 0;
  scr.bios_get_cursor(row, col);
  char* line_feed = std::strchr(buffer, '\n');
  const bool had_line_feed = line_feed != nullptr;
  if (had_line_feed) *line_feed = '\0';
  const size_t length = std::strlen(buffer);
  if (length < static_cast<size_t>(max_length)) {
    std::memset(buffer + length, 0, static_cast<size_t>(max_length) - length);
  }
  // A line feed put back at the end must still fit the buffer.
  const int16_t limit = static_cast<int16_t>(max_length - 1 - (had_line_feed ? 1 : 0));
  Field f{scr, buffer, width, limit};
  f.row = row;
  f.col = col;
  if (keep != 0) f.to_end();
  f.redraw(true);
  f.set_cursor_shape();

  const int16_t result = f.edit();
  f.insert = true;
  f.set_cursor_shape();
  scr.bios_set_cursor(scr.park_row(), 0);
  if (had_line_feed) std::strcat(buffer, "\n");
  return result;
}

}  // namespace kivo
