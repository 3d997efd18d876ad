#include "host/unicode.h"

#include <utf8proc.h>

#include <cstdint>
#include <cstring>

namespace kivo {

Utf8Char decode_utf8(std::string_view text, size_t at) {
  const auto lead = static_cast<uint8_t>(text[at]);
  if (lead < 0x80) return Utf8Char{lead, 1, true};
  utf8proc_int32_t cp = 0;
  const utf8proc_ssize_t n =
      utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at),
                       static_cast<utf8proc_ssize_t>(text.size() - at), &cp);
  if (n <= 0) return Utf8Char{lead, 1, false};
  return Utf8Char{static_cast<char32_t>(cp), static_cast<int>(n), true};
}

namespace {

// The length of the well-formed UTF-8 sequence at p (a lead byte above
// 127), n bytes left; 0 when it is not one (Unicode's table of well-formed
// byte sequences: no overlong form, no surrogate, nothing past U+10FFFF).
size_t sequence_length(const uint8_t* p, size_t n) {
  const uint8_t lead = p[0];
  const auto tail = [&](size_t k) { return k < n && (p[k] & 0xC0) == 0x80; };
  if (lead >= 0xC2 && lead <= 0xDF) return tail(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (n < 2) return 0;
    const uint8_t lo = lead == 0xE0 ? 0xA0 : 0x80;
    const uint8_t hi = lead == 0xED ? 0x9F : 0xBF;
    return p[1] >= lo && p[1] <= hi && tail(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (n < 2) return 0;
    const uint8_t lo = lead == 0xF0 ? 0x90 : 0x80;
    const uint8_t hi = lead == 0xF4 ? 0x8F : 0xBF;
    return p[1] >= lo && p[1] <= hi && tail(2) && tail(3) ? 4 : 0;
  }
  return 0;
}

}  // namespace

Utf8Check check_utf8(std::string_view text) {
  // Over a text checked whole at each opening of a large file: ASCII is
  // skipped eight bytes at a time, and a sequence is checked without
  // decoding it.
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  Utf8Check check;
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    uint64_t word = 0;
    if (i + sizeof word <= n && (std::memcpy(&word, p + i, sizeof word), (word & kHighBits) == 0)) {
      i += sizeof word;
      continue;
    }
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    check.non_ascii = true;
    const size_t length = sequence_length(p + i, n - i);
    if (length == 0) {
      check.valid = false;
      return check;
    }
    i += length;
  }
  return check;
}

int char_cells(char32_t cp) {
  if (cp < 0x7F) return 1;
  const int width = utf8proc_charwidth(static_cast<utf8proc_int32_t>(cp));
  if (width > 0) return width > 2 ? 2 : width;
  // Marks and format characters take no cell of their own; other
  // characters the library gives no width (unassigned ones, controls) show
  // as one cell, so that nothing vanishes.
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_CF:
      return 0;
    default:
      return 1;
  }
}

size_t utf8_columns(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  size_t columns = 0;
  bool base = false;  // a printable character before, for a mark to sit on
  for (size_t i = 0; i < line.size();) {
    const auto byte = static_cast<uint8_t>(line[i]);
    if (byte < 0x80) {
      // ASCII, the common case, without decoding: one cell, printable or
      // shown as a control's glyph.
      ++columns;
      base = byte >= 0x20 && byte != 0x7F;
      ++i;
      continue;
    }
    const Utf8Char c = decode_utf8(line, i);
    i += static_cast<size_t>(c.length);
    const bool printable = c.valid && c.cp >= 0x20 && c.cp != 0x7F;
    const int cells = printable ? char_cells(c.cp) : 1;
    // A mark with nothing to sit on is drawn on a blank of its own.
    columns += static_cast<size_t>(cells == 0 && !base ? 1 : cells);
    base = printable;
  }
  return columns;
}

size_t utf8_characters(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  size_t characters = 0;
  bool base = false;
  for (size_t i = 0; i < line.size();) {
    const Utf8Char c = decode_utf8(line, i);
    i += static_cast<size_t>(c.length);
    const bool printable = c.valid && c.cp >= 0x20 && c.cp != 0x7F;
    if (!(printable && base && char_cells(c.cp) == 0)) ++characters;
    base = printable;
  }
  return characters;
}

char32_t fold_case(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + ('a' - 'A') : cp;
  // The library's folding is the full one; where it gives one character
  // that is the simple folding too, and where it gives several (as "ss" for
  // the sharp s) the simple folding is the lower case.
  utf8proc_int32_t folded[4];
  utf8proc_int32_t last = 0;
  const utf8proc_ssize_t n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(cp), folded, 4,
                                                     UTF8PROC_CASEFOLD, &last);
  if (n == 1) return static_cast<char32_t>(folded[0]);
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(cp)));
}

void put_utf8(std::string& out, char32_t cp) {
  utf8proc_uint8_t bytes[4];
  const utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), bytes);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
}

}  // namespace kivo
