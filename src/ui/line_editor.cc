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
};

}  // namespace

int16_t edit_line(Screen& scr, char* buffer, int16_t max_length, int16_t width, int16_t keep) {
  Machine& pc = scr.pc();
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

  bool first_key = true;
  int16_t result = kEditEnter;
  for (;;) {
    f.place_cursor();
    const uint8_t key = pc.dos_read_key();
    if (key == kEscChar) {
      result = kEditEsc;
      break;
    }
    if (first_key && key != 0 && key != kEnterChar) {
      f.clear_from(f.index);
      f.redraw(false);
    }
    first_key = false;
    if (key == kEnterChar) break;
    if (key == kBackspaceChar) {
      if (f.index == 0) continue;
      --f.index;
      f.delete_char_at(f.index);
      if (f.window > 0) {
        --f.window;
      } else {
        --f.cursor;
      }
      f.redraw(true);
    } else if (key != 0) {
      if (f.index >= f.limit) {
        pc.dos_direct_output(kBell);
        continue;
      }
      if (f.insert) f.insert_blank_at(f.index);
      buffer[f.index++] = static_cast<char>(key);
      f.step_right();
      f.redraw(false);
    } else {
      switch (pc.dos_read_key()) {
        case ext::kHome:
          f.index = f.window = f.cursor = 0;
          break;
        case ext::kLeft:
          if (f.index > 0) {
            --f.index;
            f.step_left();
          }
          break;
        case ext::kRight:
          if (f.index < f.length()) {
            ++f.index;
            f.step_right();
          }
          break;
        case ext::kEnd:
          f.to_end();
          break;
        case ext::kIns:
          f.insert = !f.insert;
          f.set_cursor_shape();
          break;
        case ext::kDel:
          if (f.index < f.length()) f.delete_char_at(f.index);
          break;
        case ext::kCtrlRight:
          f.clear_from(f.index);
          break;
        default:
          break;
      }
      f.redraw(true);
    }
  }
  f.insert = true;
  f.set_cursor_shape();
  scr.bios_set_cursor(scr.park_row(), 0);
  if (had_line_feed) std::strcat(buffer, "\n");
  return result;
}

}  // namespace kivo
