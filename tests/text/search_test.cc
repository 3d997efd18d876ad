// The search walk over the table and the letter-case rule it applies.
#include "text/search.h"

#include <gtest/gtest.h>

#include <string>

#include "table_fixture.h"

namespace kivo {
namespace {

TEST(LowerCase, FoldsOnlyTheLettersAToZ) {
  // '@' and '[' border A to Z, '`' and '{' border a to z, so a range check off by one would change
  // one of them. The space after \xFF also ends the hex escape, which would otherwise take in the
  // digits 09.
  std::string text = "AZaz@[`{\x80\xC4\xFF 09 Hello";
  lower_case(text.data());
  EXPECT_EQ(text, "azaz@[`{\x80\xC4\xFF 09 hello");
}

TEST(LineMatcher, TestsASubstringAtAnyColumnUnderTheCaseRule) {
  struct Case {
    const char* text;
    bool case_sense;
    std::string line;
    bool holds;
  };
  // The match starts at column 1020 of 1,027 characters, so a walk or folded copy that stops short
  // of the line's end would miss it.
  const std::string long_line = std::string(1020, 'x') + "Needle\n";
  const Case cases[] = {
      {"abc", true, "xxabcxx\n", true},
      {"abc", true, "xxABCxx\n", false},
      {"abc", false, "xxABCxx\n", true},
      {"abc", false, "xxAbCxx\n", true},
      {"ABC", false, "xxABCxx\n", false},  // the text is not folded here
      {"\xC4", false, "\xE4\n", false},    // bytes above 0x7F compare exactly
      {"\xC4", false, "a\xC4\n", true},
      {"needle", false, long_line, true},  // at the far end of a long line
      {"Needle\n", true, long_line, true},
      {"", true, "anything\n", true},
      {"", false, "\n", true},
      {"longer than the line", true, "short\n", false},
  };
  for (const Case& c : cases) {
    SubstringMatcher m(c.text, c.case_sense);
    EXPECT_EQ(m.holds(c.line), c.holds) << c.text << " in " << c.line.substr(0, 20);
  }
}

TEST(LineMatcher, LeavesTheLineAsItWas) {
  // Folding must not reach the caller's characters: a search without case would otherwise rewrite
  // the text it walks over.
  char line[] = "MiXeD\n";
  SubstringMatcher m("mixed", false);
  EXPECT_TRUE(m.holds(line));
  EXPECT_STREQ(line, "MiXeD\n");
}

class SearchTest : public ::testing::Test, protected Rig {};

TEST_F(SearchTest, WalksEitherWayAndStopsAtTheEdgesOfTheFileLines) {
  load("apple\npear\napple pie\nplum\n");
  struct Case {
    const char* text;
    int first, step;
    int16_t found;
  };
  // The file lines are 0 to 3 and the end-of-file line is 4, which is not searched. The start line
  // itself counts: "plum" from 3 finds 3. A start outside the lines finds nothing, even when
  // stepping towards them: "pear" from -2 gives -1, not 1.
  const Case cases[] = {
      {"apple", 0, 1, 0},        {"apple", 1, 1, 2},    {"apple", 3, 1, -1}, {"apple", 3, -1, 2},
      {"apple", 1, -1, 0},       {"apple", -1, -1, -1}, {"plum", 3, 1, 3},   {"plum", 4, 1, -1},
      {"End of File", 0, 1, -1}, {"", 2, -1, 2},        {"", 50, 1, -1},     {"pear", -2, 1, -1},
  };
  for (const Case& c : cases) {
    SubstringMatcher m(c.text, true);
    EXPECT_EQ(store.search(c.first, c.step, m), c.found) << c.text << " " << c.first;
  }
}

}  // namespace
}  // namespace kivo
