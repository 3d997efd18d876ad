// The writer's cost model on a terminal described by hand: bytes on the
// wire, the cheaper of a counted capability and its one-step form, and
// what the terminal lacks.
#include "term/writer_costs.h"

#include <gtest/gtest.h>

#include <string>

namespace kivo::writer {
namespace {

TermCaps editing_caps() {
  TermCaps caps;
  caps.cup = "\x1b[%i%p1%d;%p2%dH";
  caps.cud1 = "\n";
  caps.dl = "\x1b[%p1%dM";
  caps.dl1 = "\x1b[M";
  caps.ind = "\n";
  caps.indn = "\x1b[%p1%dS";
  caps.dch = "\x1b[%p1%dP";  // and no dch1
  return caps;
}

TEST(CostModel, CountsTheCarriageReturnTheTtyAddsToALineFeed) {
  const TermCaps caps = editing_caps();
  const CostModel crlf(caps, NewlineMode::kCrLf);
  const CostModel lf(caps, NewlineMode::kLineFeed);
  EXPECT_EQ(crlf.wire_cost("a\nb\n"), 6);
  EXPECT_EQ(lf.wire_cost("a\nb\n"), 4);
  EXPECT_EQ(crlf.fixed().ind, 2);
  EXPECT_TRUE(crlf.cud1_returns());
  EXPECT_FALSE(lf.cud1_returns());
}

TEST(CostModel, SendsTheCheaperOfACountAndItsOneStepFormRepeated) {
  const TermCaps caps = editing_caps();
  CostModel costs(caps, NewlineMode::kCrLf);
  costs.set_size(25, 80);
  struct Case {
    Param cap;
    int n;
    int cost;
    const char* bytes;
  };
  for (const Case& c : {
           Case{Param::kDl, 1, 3, "\x1b[M"}, Case{Param::kDl, 2, 4, "\x1b[2M"},
           Case{Param::kDl, 12, 5, "\x1b[12M"}, Case{Param::kIndn, 1, 2, "\n"},
           Case{Param::kIndn, 2, 4, "\n\n"},  // a tie goes to the one-step form
           Case{Param::kIndn, 3, 4, "\x1b[3S"},
           Case{Param::kDch, 1, 4, "\x1b[1P"},  // no one-step form
       }) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(costs.count_cost(c.cap, c.n), c.cost);
    std::string out;
    costs.put_count(out, c.cap, c.n);
    EXPECT_EQ(out, c.bytes);
  }
  EXPECT_EQ(costs.cup_cost(0, 0), 6);
  EXPECT_EQ(costs.cup_cost(24, 79), 8);
  // What the terminal lacks is never the cheaper.
  EXPECT_EQ(costs.cost(Param::kHpa, 5), kNever);
  EXPECT_EQ(costs.count_cost(Param::kIl, 1), kNever);
  EXPECT_EQ(costs.fixed().home, kNever);
  EXPECT_EQ(costs.cost(Param::kDl, -1), kNever);
}

// Costs are memoised by how many digits a plain capability's parameters
// print; every price must still be what the formatted bytes cost, for plain
// capabilities (incremented or not, with widths and padding) and for those
// whose length follows the value in other ways.
TEST(CostModel, PricesEveryParameterAsItsFormattedBytes) {
  for (const char* cup : {
           "\x1b[%i%p1%d;%p2%dH",                         // 1 to 9 print one digit, 10 two
           "\x1b[%p1%d;%p2%dH",                           // 0 to 9 one digit
           "\x1b[%i%p1%02d;%p2%03dH$<2>",                 // widths and padding
           "\x1bY%p1%' '%+%c%p2%' '%+%c",                 // characters
           "\x1b[%p1%{10}%/%{16}%*%p1%{10}%m%+%c;%p2%d",  // arithmetic
       }) {
    SCOPED_TRACE(cup);
    TermCaps caps;
    caps.cup = cup;
    caps.hpa = caps.cup;
    caps.cuf = "\x1b[%p1%dC";
    caps.dch = "\x1b[%p1%{2}%*%dP";  // doubled: 5 prints 10
    CostModel costs(caps, NewlineMode::kCrLf);
    costs.set_size(120, 1200);
    for (int row : {0, 8, 9, 10, 98, 99, 100, 119}) {
      for (int col : {0, 5, 8, 9, 10, 11, 98, 99, 100, 998, 999, 1000, 1199}) {
        ASSERT_EQ(costs.cup_cost(row, col), costs.wire_cost(costs.expand(caps.cup, row, col)))
            << row << "," << col;
      }
    }
    for (int n : {0, 1, 4, 5, 8, 9, 10, 49, 50, 99, 100, 499, 500, 999, 1000}) {
      for (Param p : {Param::kHpa, Param::kCuf, Param::kDch}) {
        const std::string& cap = p == Param::kHpa   ? caps.hpa
                                 : p == Param::kCuf ? caps.cuf
                                                    : caps.dch;
        ASSERT_EQ(costs.cost(p, n), costs.wire_cost(costs.expand(cap, n))) << n;
      }
    }
  }
}

}  // namespace
}  // namespace kivo::writer
