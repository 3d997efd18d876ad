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
  if (text_.empty()) return true;
  const char* hay = line.data();
  if (!case_sense_) {
    if (copy_.size() < line.size()) copy_.resize(line.size());
    copy_folding_letters(copy_.data(), line.data(), line.size());
    hay = copy_.data();
  }
  return find_bytes(hay, line.size(), text_.data(), text_.size()) != nullptr;
}

std::optional<size_t> SubstringMatcher::find_in_run(std::string_view run) {
  if (text_.empty()) return 0;
  if (text_.find('\0') != std::string_view::npos) return std::nullopt;
  const char* hay = run.data();
  if (!case_sense_) {
    if (copy_.size() < run.size()) copy_.resize(run.size());
    copy_folding_letters(copy_.data(), run.data(), run.size());
    hay = copy_.data();
  }
  const char* at = find_bytes(hay, run.size(), text_.data(), text_.size());
  return at == nullptr ? kNoMatch : static_cast<size_t>(at - hay);
}

void fold_utf8(std::string_view text, std::string& out) {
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
