// Unicode as the PC's character plane and the program's UTF-8 pages need it:
// decoding UTF-8 one character at a time, the cells a character takes on a
// terminal and the simple case folding of a character, all from utf8proc
// (a maintained library, so that new Unicode versions are a package update,
// not a table to edit here).
#ifndef KIVO_HOST_UNICODE_H_
#define KIVO_HOST_UNICODE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kivo {

// One decoded character: its code point and its length in bytes. A byte
// that does not start a valid UTF-8 character (a stray continuation byte,
// an overlong form, a surrogate, a cut sequence) decodes as itself with
// length 1 and valid false.
struct Utf8Char {
  char32_t cp = 0;
  int length = 1;
  bool valid = true;
};
Utf8Char decode_utf8(std::string_view text, size_t at);

// Whether the bytes are valid UTF-8, and whether they hold a byte above 127.
struct Utf8Check {
  bool valid = true;
  bool non_ascii = false;
};
Utf8Check check_utf8(std::string_view text);

// The cells a character takes on a terminal: 0 for a combining mark (drawn
// with the character before it), 2 for a wide one (CJK, most emoji), else 1.
int char_cells(char32_t cp);

// The screen columns a line of UTF-8 takes as a page shows it: each
// character its cells, a byte that is not UTF-8, a tab or another control
// character one (a line feed at the end none).
size_t utf8_columns(std::string_view line);

// The characters a line of UTF-8 shows as a page shows it: a character
// with the marks drawn on it is one, a byte that is not UTF-8 one (a line
// feed at the end none).
size_t utf8_characters(std::string_view line);

// The simple (one character for one) case folding of a code point.
char32_t fold_case(char32_t cp);

// Appends the UTF-8 form of a code point.
void put_utf8(std::string& out, char32_t cp);

}  // namespace kivo

#endif  // KIVO_HOST_UNICODE_H_
