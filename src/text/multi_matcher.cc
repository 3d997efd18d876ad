#include "text/multi_matcher.h"

#include <deque>
#include <limits>

namespace kivo {
namespace {

constexpr uint32_t kNoStep = std::numeric_limits<uint32_t>::max();

uint8_t folded(uint8_t byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<uint8_t>(byte + ('a' - 'A')) : byte;
}

}  // namespace

MultiMatcher::MultiMatcher(const std::vector<std::string>& texts, bool case_sense)
    : case_sense_(case_sense) {
  // The classes first, so that every state's row has its final width.
  for (const std::string& text : texts) {
    if (text.empty()) every_line_ = true;
    for (const char c : text) {
      const auto byte = static_cast<uint8_t>(c);
      if (class_of_[byte] == 0) class_of_[byte] = static_cast<uint16_t>(classes_++);
    }
  }
  if (!case_sense) {
    // A capital in the line is its small letter; a capital in a text can
    // then never match, as with one text.
    for (int c = 'A'; c <= 'Z'; ++c) class_of_[c] = class_of_[folded(static_cast<uint8_t>(c))];
  }
  table_.assign(classes_, kNoStep);
  accepts_.assign(1, 0);
  for (const std::string& text : texts) add_text(text);
  complete_table();
}

void MultiMatcher::add_text(std::string_view text) {
  State s = 0;
  for (const char c : text) {
    // With case sense off the line holds no capitals, so a text with one
    // is in no line.
    if (!case_sense_ && c >= 'A' && c <= 'Z') return;
    const uint16_t k = class_of_[static_cast<uint8_t>(c)];
    if (step(s, k) == kNoStep) {
      step(s, k) = static_cast<State>(accepts_.size());
      table_.resize(table_.size() + classes_, kNoStep);
      accepts_.push_back(0);
    }
    s = step(s, k);
  }
  accepts_[s] = 1;
}

void MultiMatcher::complete_table() {
  std::vector<State> failure(accepts_.size(), 0);
  std::deque<State> queue;
  for (size_t k = 0; k < classes_; ++k) {
    State& next = step(0, static_cast<uint16_t>(k));
    if (next == kNoStep || k == 0) {
      next = 0;
    } else {
      queue.push_back(next);
    }
  }
  while (!queue.empty()) {
    const State s = queue.front();
    queue.pop_front();
    // A state accepts when any text ends where it does.
    if (accepts_[failure[s]] != 0) accepts_[s] = 1;
    for (size_t k = 0; k < classes_; ++k) {
      State& next = step(s, static_cast<uint16_t>(k));
      const State by_failure = step(failure[s], static_cast<uint16_t>(k));
      if (next == kNoStep || k == 0) {
        next = k == 0 ? 0 : by_failure;
      } else {
        failure[next] = by_failure;
        queue.push_back(next);
      }
    }
  }
}

bool MultiMatcher::holds(std::string_view line) {
  if (every_line_) return true;
  if (accepts_.size() == 1) return false;
  const State* table = table_.data();
  const uint8_t* accepts = accepts_.data();
  const size_t width = classes_;
  State s = 0;
  for (const char c : line) {
    s = table[s * width + class_of_[static_cast<uint8_t>(c)]];
    if (accepts[s] != 0) return true;
  }
  return false;
}

}  // namespace kivo
