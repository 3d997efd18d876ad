#include "text/search.h"

#include <cstring>

#include "host/byte_search.h"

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

}  // namespace kivo
