/*
 * Finds the long form of a name's last part and cuts names to a width. PC text is cut by bytes,
 * one to a column, while UTF-8 text is walked character by character and measured with
 * utf8_columns. Both ways of fitting set aside room for kCut and share the rest between head and
 * tail.
 */
#include "dos/long_names.h"

#include <algorithm>

#include "host/unicode.h"

namespace kivo {
namespace {

constexpr std::string_view kCut = "...";

}  // namespace

std::string long_base_name(Machine& pc, std::string_view name, bool utf8) {
  const size_t separator = name.find_last_of("\\/");
  const std::string whole = long_name(pc, name, utf8);
  if (separator == std::string_view::npos) return whole;
  // The parts before it keep their number in the long form, not their length.
  const size_t directory = long_name(pc, name.substr(0, separator + 1), utf8).size();
  // substr throws when its start lies past the end, so the start is held to the size and the
  // result is then empty.
  return whole.substr(std::min(directory, whole.size()));
}

namespace {

// The first `columns` screen columns of UTF-8 text, or its last.
std::string_view utf8_head(std::string_view text, size_t columns) {
  size_t at = 0;
  while (at < text.size()) {
    const Utf8Char c = decode_utf8(text, at);
    const auto next = at + static_cast<size_t>(c.length);
    if (utf8_columns(text.substr(0, next)) > columns) break;
    at = next;
  }
  return text.substr(0, at);
}

std::string_view utf8_tail(std::string_view text, size_t columns) {
  size_t at = text.size();
  while (at > 0) {
    // Bytes of the form 10xxxxxx continue a character, so the start moves back to the lead byte.
    size_t start = at - 1;
    while (start > 0 && (static_cast<uint8_t>(text[start]) & 0xC0) == 0x80) --start;
    if (utf8_columns(text.substr(start)) > columns) break;
    at = start;
  }
  return text.substr(at);
}

std::string fitted_utf8_name(std::string_view name, size_t width) {
  if (utf8_columns(name) <= width) return std::string(name);
  if (width <= kCut.size()) return std::string(utf8_tail(name, width));
  const size_t kept = width - kCut.size();
  const std::string_view head = utf8_head(name, kept / 2);
  // The tail gets what the head left: at width 10, 7 columns are kept and the head may take 3, but
  // with two-column characters it takes 2 and the tail may take 5.
  return std::string(head) + std::string(kCut) +
         std::string(utf8_tail(name, kept - utf8_columns(head)));
}

}  // namespace

std::string last_columns(std::string_view text, size_t columns) {
  return std::string(utf8_tail(text, columns));
}

std::string first_columns(std::string_view text, size_t columns) {
  return std::string(utf8_head(text, columns));
}

std::string fitted_name(std::string_view name, size_t width, bool utf8) {
  if (utf8) return fitted_utf8_name(name, width);
  if (name.size() <= width) return std::string(name);
  if (width <= kCut.size()) return std::string(name.substr(name.size() - width));
  // Width 12 keeps 9: 4 from the start and 5 from the end.
  const size_t kept = width - kCut.size();
  const size_t head = kept / 2;
  return std::string(name.substr(0, head)) + std::string(kCut) +
         std::string(name.substr(name.size() - (kept - head)));
}

}  // namespace kivo
