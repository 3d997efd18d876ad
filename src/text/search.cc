/*
 * Tests lines for a text, with letter case kept or folded, on the byte searches and character
 * decoding of the host layer. SubstringMatcher searches the line's own bytes in place. The UTF-8
 * matchers fold each line into a buffer they reuse and search that copy.
 */
#include "text/search.h"

#include <cstring>

#include "host/byte_search.h"
#include "host/unicode.h"

namespace kivo {

void lower_case(char* text, size_t length) {
  copy_folding_letters(text, text, length);
}

void lower_case(char* text) {
  lower_case(text, std::strlen(text));
}

SubstringMatcher::SubstringMatcher(std::string_view text, bool case_sense)
    : text_(text), case_sense_(case_sense) {}

bool SubstringMatcher::holds(std::string_view line) {
  return find(line) != nullptr;
}

const char* SubstringMatcher::find(std::string_view text) const {
  // The text is folded as it is searched, never copied.
  return case_sense_ ? find_bytes(text.data(), text.size(), text_.data(), text_.size())
                     : find_bytes_folding(text.data(), text.size(), text_.data(), text_.size());
}

std::optional<size_t> SubstringMatcher::find_in_run(std::string_view run) {
  if (text_.empty()) return 0;
  // A NUL in the text could match across the NUL that ends a line of the run, so such a text is
  // left to the line-by-line test.
  if (text_.find('\0') != std::string_view::npos) return std::nullopt;
  const char* at = find(run);
  return at == nullptr ? kNoMatch : static_cast<size_t>(at - run.data());
}

void fold_utf8(std::string_view text, std::string& out) {
  // Cleared before the text is read, so the text must not be a view of `out`.
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const Utf8Char c = decode_utf8(text, i);
    if (c.valid) {
      put_utf8(out, fold_case(c.cp));
    } else {
      out += text[i];
    }
    i += static_cast<size_t>(c.length);
  }
}

Utf8FoldMatcher::Utf8FoldMatcher(std::string_view text) {
  fold_utf8(text, text_);
}

bool Utf8FoldMatcher::holds(std::string_view line) {
  fold_utf8(line, copy_);
  return copy_.find(text_) != std::string::npos;
}

bool Utf8FoldedLines::holds(std::string_view line) {
  fold_utf8(line, copy_);
  return inner_.holds(copy_);
}

}  // namespace kivo
