#include "text/multi_matcher.h"

#include <algorithm>

namespace kivo {

namespace {

// The progress of a preparation nobody watches; it holds nothing.
WorkProgress& unwatched() {
  static NoProgress quiet;
  return quiet;
}

}  // namespace

MultiMatcher::MultiMatcher(const std::vector<std::string>& texts, bool case_sense)
    : MultiMatcher(texts, case_sense, unwatched()) {}

MultiMatcher::MultiMatcher(const std::vector<std::string>& texts, bool case_sense,
                           WorkProgress& progress) {
  for (const std::string& text : texts) {
    if (text.empty()) every_line_ = true;
    // With case sense off the line is taken as folded, so a text with a
    // capital is in no line.
    const bool capital =
        std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (!text.empty() && (case_sense || !capital)) texts_.push_back(text);
  }
  if (!every_line_) prepare(case_sense, progress);
}

void MultiMatcher::prepare(bool case_sense, WorkProgress& progress) {
  // Small letters in texts matching both cases in the line is the line
  // folded.
  search_ = std::make_unique<MultiByteSearch>(!case_sense);
  for (size_t first = 0; first < texts_.size(); first += kTextsPerGroup) {
    if (first > 0 && !progress.proceed(first, texts_.size())) {
      stopped_ = true;
      texts_.clear();
      search_ = std::make_unique<MultiByteSearch>(!case_sense);
      return;
    }
    if (!search_->add_group(texts_, first, kTextsPerGroup)) break;
  }
  if (search_->ready()) return;
  search_.reset();
  for (const std::string& text : texts_) {
    one_by_one_.push_back(std::make_unique<SubstringMatcher>(text, case_sense));
  }
}

bool MultiMatcher::holds(std::string_view line) {
  if (every_line_) return true;
  if (search_ != nullptr) return search_->found_in(line.data(), line.size());
  return std::any_of(one_by_one_.begin(), one_by_one_.end(),
                     [line](const std::unique_ptr<SubstringMatcher>& m) { return m->holds(line); });
}

}  // namespace kivo
