// Substring tests of lines under the program's letter-case rule: with case
// sense off, only "A" to "Z" are folded (to "a" to "z"), bytes 0x80 to 0xFF
// compare exactly, and the line is folded in a copy so that the stored text
// never changes. Used by the line table's search walk and mass removal,
// and by the find and deletion commands to fold what the user typed.
#ifndef KIVO_TEXT_SEARCH_H_
#define KIVO_TEXT_SEARCH_H_

#include <cstddef>
#include <string_view>

#include "dos/dos_limits.h"

namespace kivo {

// The longest line the table holds (a read and the line feed added) and its
// terminator.
inline constexpr size_t kLineCopyBytes = kLongestLineBytes;

// Folds "A" to "Z" in place; every other byte stays.
void lower_case(char* text);
void lower_case(char* text, size_t length);

// Whether lines hold one text. Holds the line copy, so that testing lines
// allocates nothing. The text is not copied: it must outlive the matcher and
// stay unchanged.
class LineMatcher {
 public:
  // case_sense false: lines are folded before the test, the text is used as
  // it is (a caller folds it first when it should match).
  LineMatcher(const char* text, bool case_sense);
  LineMatcher(const LineMatcher&) = delete;
  LineMatcher& operator=(const LineMatcher&) = delete;

  // Whether the NUL-terminated line holds the text at any column. An empty
  // text is in every line.
  bool holds(const char* line);

 private:
  std::string_view text_;
  bool case_sense_;
  char copy_[kLineCopyBytes];
};

}  // namespace kivo

#endif  // KIVO_TEXT_SEARCH_H_
