#include "text/search.h"

#include <string.h>

#include <algorithm>
#include <cstring>

namespace kivo {
namespace {

constexpr char fold(char c) {
  return static_cast<unsigned char>(c - 'A') < 26u ? static_cast<char>(c + 0x20) : c;
}

// Loops over a known length, which the compiler turns into vector code (the
// widest the processor has, chosen when the program starts).
__attribute__((target_clones("avx2", "default"))) void fold_copy(char* to, const char* from,
                                                                  size_t length) {
  for (size_t i = 0; i < length; ++i) to[i] = fold(from[i]);
}

}  // namespace

void lower_case(char* text, size_t length) {
  fold_copy(text, text, length);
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
    fold_copy(copy_, line, length);
    hay = copy_;
  }
  // The C library's search, which scans long lines many bytes at a time.
  return memmem(hay, length, text_.data(), text_.size()) != nullptr;
}

}  // namespace kivo
