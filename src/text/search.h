// Substring tests of lines under the program's letter-case rule: with case
// sense off, only "A" to "Z" are folded (to "a" to "z"), bytes 0x80 to 0xFF
// compare exactly, and the line is folded as it is searched, so that the
// stored text never changes. Used by the line table's search walk and mass removal,
// and by the find and deletion commands to fold what the user typed.
#ifndef KIVO_TEXT_SEARCH_H_
#define KIVO_TEXT_SEARCH_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kivo {

// Folds "A" to "Z" in place; every other byte stays.
void lower_case(char* text);
void lower_case(char* text, size_t length);

// Whether a line holds what the user asked for: one text (a find, Alt-D) or
// several (Alt-M). The line is its bytes, its line feed included.
class LineMatcher {
 public:
  virtual ~LineMatcher() = default;
  virtual bool holds(std::string_view line) = 0;
  // A faster walk over many lines at once: `run` is lines in order, each
  // ending in its line feed and a NUL. The offset of a match that lies in
  // the first line holding the text, kNoMatch when none does, or none when
  // the matcher offers no such walk (lines are then tested one by one).
  static constexpr size_t kNoMatch = std::string_view::npos;
  virtual std::optional<size_t> find_in_run(std::string_view /*run*/) { return std::nullopt; }
};

// Whether lines hold one text. The text is not copied: it must outlive the
// matcher and stay unchanged.
class SubstringMatcher final : public LineMatcher {
 public:
  // case_sense false: lines are folded before the test, the text is used as
  // it is (a caller folds it first when it should match).
  SubstringMatcher(std::string_view text, bool case_sense);
  SubstringMatcher(const SubstringMatcher&) = delete;
  SubstringMatcher& operator=(const SubstringMatcher&) = delete;

  // Whether the line holds the text at any column. An empty text is in
  // every line.
  bool holds(std::string_view line) override;
  // The text holds no NUL and so no match spans two lines of a run.
  std::optional<size_t> find_in_run(std::string_view run) override;

 private:
  // Where the text first occurs in `text`, or null.
  const char* find(std::string_view text) const;

  std::string_view text_;
  bool case_sense_;
};

// Whether lines hold one text of UTF-8 with case sense off, letters beyond
// ASCII folded too: the text and each line are compared by the simple case
// folding of their characters (one character for one, as the Unicode
// library gives it), so that "É" finds "é" and "Ж" finds "ж". Bytes that
// are not UTF-8 compare as they are. The text is folded into a copy.
class Utf8FoldMatcher final : public LineMatcher {
 public:
  explicit Utf8FoldMatcher(std::string_view text);
  Utf8FoldMatcher(const Utf8FoldMatcher&) = delete;
  Utf8FoldMatcher& operator=(const Utf8FoldMatcher&) = delete;
  bool holds(std::string_view line) override;

 private:
  std::string text_;
  std::string copy_;
};

// The simple case folding of UTF-8 text, into `out`.
void fold_utf8(std::string_view text, std::string& out);

// Tests each line folded by fold_utf8 with another test (one given texts
// folded the same way, compared exactly): several texts beyond ASCII with
// case sense off.
class Utf8FoldedLines final : public LineMatcher {
 public:
  explicit Utf8FoldedLines(LineMatcher& inner) : inner_(inner) {}
  bool holds(std::string_view line) override;

 private:
  LineMatcher& inner_;
  std::string copy_;
};

}  // namespace kivo

#endif  // KIVO_TEXT_SEARCH_H_
