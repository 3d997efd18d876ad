#include "text/search.h"

#include <algorithm>
#include <cstring>

#include "host/byte_search.h"

namespace kivo {

void lower_case(char* text, size_t length) {
  copy_folding_letters(text, text, length);
}

void lower_case(char* text) {
  lower_case(text, std::strlen(text));
}

LineMatcher::LineMatcher(const char* text, bool case_sense)
    : text_(text), case_sense_(case_sense) {}

bool LineMatcher::holds(const char* line) {
  if (text_.empty()) return true;
  size_t length = std::strlen(line);
  const char* hay = line;
  if (!case_sense_) {
    // No line of the table is longer than the copy; a longer one would be
    // tested on its start.
    length = std::min(length, kLineCopyBytes - 1);
    copy_folding_letters(copy_, line, length);
    hay = copy_;
  }
  return find_bytes(hay, length, text_.data(), text_.size()) != nullptr;
}

}  // namespace kivo
