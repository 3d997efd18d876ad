/*
 * Words a cut load for the user and reads the line capacity. Both texts take their reason from
 * reason_words, so the box and the note agree, and cut_note chooses its advice by that same
 * reason.
 */
#include "app/text_cuts.h"

#include <cstring>

namespace kivo {
namespace {

const char* reason_words(LoadStatus reason) {
  switch (reason) {
    case LoadStatus::kLineLimit:
      return "line limit reached";
    case LoadStatus::kOutOfMemory:
      return "out of memory";
    case LoadStatus::kEndByte:
      return "a Ctrl-Z byte ends the text";
    case LoadStatus::kReadFault:
      return "a read failed";
    case LoadStatus::kStopped:
      return "loading stopped by Esc";
    default:
      return "cut short";
  }
}

}  // namespace

std::string partial_text(const TextCut& cut) {
  return std::string("partial: ") + reason_words(cut.reason);
}

std::string cut_note(const TextCut& cut, const char* stdin_copy) {
  // The null test comes first because comparing a std::string with a null pointer is undefined.
  const bool piped = stdin_copy != nullptr && cut.file == stdin_copy;
  const std::string where = "kivo: " + (piped ? std::string("standard input") : cut.file) +
                            " was cut after line " + std::to_string(cut.lines_kept) + " (" +
                            reason_words(cut.reason) + ")";
  switch (cut.reason) {
    case LoadStatus::kEndByte:
      // No option reads past it: the bytes after it are the file's own.
      return where + "; the rest of it follows the Ctrl-Z byte in the file\n";
    case LoadStatus::kOutOfMemory:
      return where + "; it needs more memory than kivo could have\n";
    default:
      return where + "; to see all of it: " +
             (piped ? std::string("COMMAND | kivo --lines=0") : "kivo --lines=0 " + cut.file) +
             "\n";
  }
}

std::optional<int64_t> line_capacity(const char* value) {
  // Eighteen digits keep n below 10^18, inside int64_t, so the loop needs no overflow test;
  // leading zeros count towards the eighteen.
  if (value == nullptr || *value == '\0' || std::strlen(value) > 18) return std::nullopt;
  int64_t n = 0;
  for (const char* p = value; *p != '\0'; ++p) {
    // A sign or space gives none, while "042" gives 42 and "0" gives 0, not none.
    if (*p < '0' || *p > '9') return std::nullopt;
    n = n * 10 + (*p - '0');
  }
  return n;
}

}  // namespace kivo
