#include "ui/line_editor.h"

#include <cstring>
#include <string>
#include <string_view>

#include "host/keys.h"
#include "host/unicode.h"

namespace kivo {
namespace {

constexpr uint8_t kBell = 7;

// The cursor of insert mode is an underline, of overwrite mode a half block.
void set_shape(Screen& scr, bool insert) {
  const bool mono = scr.video_segment() == kMonoSegment;
  if (insert) {
    scr.bios_cursor_shape(mono ? 11 : 6, mono ? 12 : 7);
  } else {
    scr.bios_cursor_shape(mono ? 7 : 4, mono ? 12 : 7);
  }
}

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
    // window stays at or below index, and index at or below the length, so the text shown does not
    // start past the terminator.
    scr.scr_goto(row, col);
    if (blank) {
      scr.hprintf("%-*.*s ", width, width, text + window);
    } else {
      scr.hprintf("%-*.*s", width, width, text + window);
    }
  }

  void set_cursor_shape() { set_shape(scr, insert); }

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
    // cursor may equal width, which is the blank column after the field; beyond that the text
    // scrolls instead.
    if (cursor < width) {
      ++cursor;
    } else {
      ++window;
    }
  }

  void to_end() {
    index = length();
    if (index > width) {
      // Length 100 in a field of 65 gives window 35: characters 35 to 99 show and the cursor
      // stands after them.
      window = static_cast<int16_t>(index - width);
      cursor = width;
    } else {
      window = 0;
      cursor = index;
    }
  }

  // The count takes in the NUL: in "abc", deleting at 1 moves "c" and the NUL, leaving "ac".
  void delete_char_at(int16_t i) { std::memmove(text + i, text + i + 1, std::strlen(text + i)); }

  void insert_blank_at(int16_t i) {
    const int16_t len = length();
    // While there is room the tail moves with its NUL. A full text loses its last character
    // instead: with limit 5, "abcde" opened at 1 becomes "a bcd".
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
};

// The same editor for a keyboard that types UTF-8 (code page 65001): the
// text is UTF-8, shown as its characters; the cursor and every edit move
// over whole characters (a character with the marks drawn on it), and the
// field scrolls by screen columns. A character arrives as its bytes, one
// keystroke each, and goes into the text once whole.
struct Utf8Field {
  Utf8Field(Screen& s, char* t, int16_t w, int16_t l) : scr(s), text(t), width(w), limit(l) {}

  Screen& scr;
  char* text;
  int16_t width;
  int16_t limit;
  int16_t row = 0, col = 0;
  size_t index = 0;    // the byte where the next character goes
  int window = 0;      // the first column shown
  std::string typing;  // the bytes of a character not yet whole
  bool insert = false;

  size_t length() const { return std::strlen(text); }
  int columns_to(size_t i) const {
    return static_cast<int>(utf8_columns(std::string_view(text, i)));
  }
  bool is_mark(size_t i) const {
    const Utf8Char c = decode_utf8(std::string_view(text, length()), i);
    return c.valid && c.cp >= 0x80 && char_cells(c.cp) == 0;
  }
  // The start of the character after the one at i, its marks included.
  size_t next(size_t i) const {
    const std::string_view t(text, length());
    if (i >= t.size()) return i;
    i += static_cast<size_t>(decode_utf8(t, i).length);
    while (i < t.size() && is_mark(i)) i += static_cast<size_t>(decode_utf8(t, i).length);
    return i;
  }
  // The start of the character before i.
  size_t prev(size_t i) const {
    size_t p = 0;
    for (size_t n = 0; n < i; n = next(n)) p = n;
    return p;
  }

  void follow_cursor() {
    const int at = columns_to(index);
    if (at < window) window = at;
    if (at > window + width) window = at - width;
  }

  // Writes the field from its first column: `width` columns, and with
  // `blank` the column after them too.
  void redraw(bool blank) {
    follow_cursor();
    scr.scr_goto(row, col);
    scr.hprintf("%*s", width + (blank ? 1 : 0), "");
    const int16_t edge = scr.right_edge();
    scr.set_right_edge(static_cast<int16_t>(col + width - 1));
    scr.scr_goto(row, col);
    scr.scr_put_utf8_text(std::string_view(text, length()), window);
    scr.set_right_edge(edge);
  }

  void place_cursor() {
    const auto at = static_cast<int16_t>(col + columns_to(index) - window);
    scr.scr_goto(row, at);
    scr.bios_set_cursor(row, at);
  }

  void erase(size_t from, size_t to) { std::memmove(text + from, text + to, length() - to + 1); }

  void clear_from(size_t i) { std::memset(text + i, 0, length() - i); }

  // A whole character typed at the cursor; the bell when it does not fit.
  void put(std::string_view ch) {
    // Overwriting, the character under the cursor makes room; it goes only
    // once the new one is known to fit.
    const size_t replaced = !insert && index < length() ? next(index) - index : 0;
    if (length() - replaced + ch.size() > static_cast<size_t>(limit)) {
      scr.pc().dos_direct_output(kBell);
      return;
    }
    if (replaced > 0) erase(index, index + replaced);
    const size_t len = length();
    std::memmove(text + index + ch.size(), text + index, len - index + 1);
    std::memcpy(text + index, ch.data(), ch.size());
    index += ch.size();
    redraw(false);
  }

  // One byte of a typed character.
  void type(uint8_t byte) {
    if ((byte & 0xC0) != 0x80) typing.clear();  // a character starts
    typing += static_cast<char>(byte);
    const auto lead = static_cast<uint8_t>(typing[0]);
    const size_t need = lead < 0x80    ? 1
                        : lead >= 0xF0 ? 4
                        : lead >= 0xE0 ? 3
                        : lead >= 0xC2 ? 2
                                       : 0;
    if (typing.size() < need) return;
    const Utf8Char c = decode_utf8(typing, 0);
    if (need != 0 && c.valid && static_cast<size_t>(c.length) == typing.size()) put(typing);
    typing.clear();
  }

  void extended(uint8_t code) {
    switch (code) {
      case ext::kHome:
        index = 0;
        break;
      case ext::kLeft:
        index = prev(index);
        break;
      case ext::kRight:
        index = next(index);
        break;
      case ext::kEnd:
        index = length();
        break;
      case ext::kIns:
        insert = !insert;
        set_shape(scr, insert);
        break;
      case ext::kDel:
        erase(index, next(index));
        break;
      case ext::kCtrlRight:
        clear_from(index);
        break;
      default:
        break;
    }
    redraw(true);
  }

  void backspace() {
    const size_t p = prev(index);
    erase(p, index);
    index = p;
    redraw(true);
  }
};

// Reads keys into the field until Enter or Esc and returns which.
template <typename AnyField>
int16_t edit_keys(AnyField& f) {
  Machine& pc = f.scr.pc();
  for (bool first_key = true;; first_key = false) {
    f.place_cursor();
    const uint8_t key = pc.dos_read_key();
    if (key == kEscChar) return kEditEsc;
    // The first typed character replaces the text from the cursor on.
    if (first_key && key != 0 && key != kEnterChar) {
      f.clear_from(f.index);
      f.redraw(false);
    }
    if (key == kEnterChar) return kEditEnter;
    if (key == kBackspaceChar) {
      f.backspace();
    } else if (key != 0) {
      f.type(key);
    } else {
      f.extended(pc.dos_read_key());
    }
  }
}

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
  int16_t result = kEditEsc;
  if (scr.pc().dos_get_code_page() == kCodePageUtf8) {
    Utf8Field f(scr, buffer, width, limit);
    f.row = row;
    f.col = col;
    if (keep != 0) f.index = f.length();
    f.redraw(true);
    set_shape(scr, false);
    result = edit_keys(f);
  } else {
    Field f{scr, buffer, width, limit};
    f.row = row;
    f.col = col;
    if (keep != 0) f.to_end();
    f.redraw(true);
    f.set_cursor_shape();
    result = edit_keys(f);
  }
  set_shape(scr, true);
  scr.bios_set_cursor(scr.park_row(), 0);
  if (had_line_feed) std::strcat(buffer, "\n");
  return result;
}

}  // namespace kivo
