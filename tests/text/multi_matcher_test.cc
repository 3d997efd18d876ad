// The several-texts line test against what one walk per text finds: a line
// holds the texts when any one-text test holds it, with the same folding.
#include "text/multi_matcher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "text/search.h"

namespace kivo {
namespace {

// What one walk per text decides for the line.
bool any_holds(const std::vector<std::string>& texts, bool case_sense, const std::string& line) {
  for (const std::string& t : texts) {
    SubstringMatcher one(t, case_sense);
    if (one.holds(line)) return true;
  }
  return false;
}

TEST(MultiMatcher, HoldsALineWhenAnyTextIsInIt) {
  struct Case {
    std::vector<std::string> texts;
    bool case_sense;
    std::string line;
    bool holds;
  };
  const Case cases[] = {
      {{"error", "warn"}, true, "an error here\n", true},
      {{"error", "warn"}, true, "a warning\n", true},
      {{"error", "warn"}, true, "all fine\n", false},
      {{"error"}, true, "ERROR\n", false},
      {{"error"}, false, "ERROR\n", true},   // the line is folded
      {{"Error"}, false, "Error\n", false},  // the text is not
      {{"Error", "x"}, false, "Error x\n", true},
      {{"Error"}, true, "Error\n", true},
      // Texts inside texts, and failures that must fall back to a shorter
      // match: "abcd" fails at "x", where "bcx" takes over.
      {{"abcd", "bcx"}, true, "abcx\n", true},
      {{"he", "she", "his", "hers"}, true, "ushers\n", true},
      {{"aab"}, true, "aaab\n", true},
      {{"aab"}, true, "abab\n", false},
      {{"line\n"}, true, "a line\n", true},        // the line feed is the line's
      {{"\x80\xff"}, false, "x\x80\xff\n", true},  // high bytes compare exactly
      {{"\xc9"}, false, "\xe9\n", false},
      {{}, true, "anything\n", false},          // no texts: no line
      {{"", "zzz"}, true, "anything\n", true},  // an empty text: every line
      {{"abc"}, true, "", false},
  };
  for (const Case& c : cases) {
    MultiMatcher m(c.texts, c.case_sense);
    EXPECT_EQ(m.holds(c.line), c.holds) << c.line;
    EXPECT_EQ(any_holds(c.texts, c.case_sense, c.line), c.holds) << c.line;
  }
}

// Texts and lines from a small alphabet, so that texts overlap, share
// prefixes and end inside each other often.
TEST(MultiMatcher, AgreesWithOneWalkPerTextOnRandomTextsAndLines) {
  std::mt19937 random(20270102);
  const std::string alphabet = "abAB\x80 \t";
  auto word = [&](size_t max_length) {
    std::string w(random() % (max_length + 1), ' ');
    for (char& c : w) c = alphabet[random() % alphabet.size()];
    return w;
  };
  int held = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> texts(1 + random() % 12);
    for (std::string& t : texts) t = word(6);
    std::erase(texts, std::string());
    const bool case_sense = round % 2 == 0;
    if (!case_sense) {
      for (std::string& t : texts) lower_case(t.data(), t.size());
    }
    MultiMatcher m(texts, case_sense);
    for (int i = 0; i < 40; ++i) {
      const std::string line = word(30) + "\n";
      const bool expected = any_holds(texts, case_sense, line);
      ASSERT_EQ(m.holds(line), expected) << round << ": " << line;
      held += expected ? 1 : 0;
    }
  }
  // Both outcomes were tried many times.
  EXPECT_GT(held, 1000);
  EXPECT_LT(held, 11000);
}

// Stops when asked about more than `limit` texts.
struct StopAfter final : WorkProgress {
  explicit StopAfter(uint64_t n) : limit(n) {}
  bool proceed(uint64_t done, uint64_t total) override {
    reports.emplace_back(done, total);
    return done <= limit;
  }
  uint64_t limit;
  std::vector<std::pair<uint64_t, uint64_t>> reports;
};

// Many texts are prepared a group at a time, each group reported; a line is
// held by a text of any group, and a stopped preparation holds no line.
TEST(MultiMatcher, ManyTextsArePreparedInGroupsThatCanBeStopped) {
  std::vector<std::string> texts;
  for (int i = 0; i < 9000; ++i) texts.push_back("w" + std::to_string(i) + "x");
  StopAfter all(9000);
  MultiMatcher m(texts, true, all);
  EXPECT_FALSE(m.stopped());
  ASSERT_EQ(all.reports.size(), 2u);  // before the second and the third group
  EXPECT_EQ(all.reports[1].second, 9000u);
  for (const char* line : {"a w0x\n", "w4001x\n", "zz w8999x\n"})
    EXPECT_TRUE(m.holds(line)) << line;
  for (const char* line : {"w9000x\n", "w12\n", "x\n"}) EXPECT_FALSE(m.holds(line)) << line;

  StopAfter first_group(0);
  MultiMatcher stopped(texts, true, first_group);
  EXPECT_TRUE(stopped.stopped());
  EXPECT_EQ(first_group.reports.size(), 1u);
  EXPECT_FALSE(stopped.holds("w0x\n"));
}

}  // namespace
}  // namespace kivo
