// Whether a line holds any of several texts (the strings of a delete-string
// file), in one pass over the line whatever the number of texts: an
// Aho-Corasick automaton made into a full transition table over the bytes
// that occur in the texts, so that each byte of the line costs one table
// step. With case sense off, "A" to "Z" are folded in the line as
// SubstringMatcher folds them, and the texts are used as they are (a caller
// folds them first when they should match).
#ifndef KIVO_TEXT_MULTI_MATCHER_H_
#define KIVO_TEXT_MULTI_MATCHER_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/search.h"

namespace kivo {

class MultiMatcher final : public LineMatcher {
 public:
  // An empty text is in every line; no texts at all match no line.
  MultiMatcher(const std::vector<std::string>& texts, bool case_sense);

  bool holds(std::string_view line) override;

 private:
  using State = uint32_t;
  // Adds the text's path from the root, marking where it ends.
  void add_text(std::string_view text);
  // Turns the trie into the full table: the failure links breadth first,
  // each missing step taken from the state's failure state.
  void complete_table();
  State& step(State s, uint16_t byte_class) {
    return table_[static_cast<size_t>(s) * classes_ + byte_class];
  }

  // Each byte's class: 0 for bytes in no text, one class per byte that is
  // (a capital and its small letter share one with case sense off).
  std::array<uint16_t, 256> class_of_{};
  size_t classes_ = 1;
  // The steps, classes_ per state; state 0 is the root. Built as a trie
  // with kNoStep for a missing step.
  std::vector<State> table_;
  // Whether reaching the state means a text has ended in the line.
  std::vector<uint8_t> accepts_;
  bool case_sense_;
  bool every_line_ = false;
};

}  // namespace kivo

#endif  // KIVO_TEXT_MULTI_MATCHER_H_
