// Whether a line holds any of several texts (the strings of a delete-string
// file), in one pass over the line whatever the number of texts, with the
// letter-case rule of SubstringMatcher: with case sense off, "A" to "Z" in
// the line count as "a" to "z", and the texts are used as they are (a
// caller folds them first when they should match; a text with a capital
// then matches no line). The pass is the host's multi-string search; where
// the processor cannot run it, each text is tested in turn. Many texts take
// a while to prepare: the preparation tells a progress how far it is, a
// group of texts at a time, and may be stopped.
#ifndef KIVO_TEXT_MULTI_MATCHER_H_
#define KIVO_TEXT_MULTI_MATCHER_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/multi_search.h"
#include "text/progress.h"
#include "text/search.h"

namespace kivo {

class MultiMatcher final : public LineMatcher {
 public:
  // An empty text is in every line; no texts at all match no line.
  MultiMatcher(const std::vector<std::string>& texts, bool case_sense);
  // As above, telling `progress` of the texts prepared; when it stops the
  // preparation, stopped() is true and the matcher holds no line.
  MultiMatcher(const std::vector<std::string>& texts, bool case_sense, WorkProgress& progress);

  bool holds(std::string_view line) override;
  bool stopped() const { return stopped_; }

 private:
  // Texts compiled together; a group this size compiles in about 0.1 s.
  static constexpr size_t kTextsPerGroup = 4000;
  void prepare(bool case_sense, WorkProgress& progress);

  // The texts that can match, kept here for the one-by-one tests.
  std::vector<std::string> texts_;
  bool every_line_ = false;
  bool stopped_ = false;
  std::unique_ptr<MultiByteSearch> search_;
  std::vector<std::unique_ptr<SubstringMatcher>> one_by_one_;
};

}  // namespace kivo

#endif  // KIVO_TEXT_MULTI_MATCHER_H_
