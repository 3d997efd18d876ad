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

}  // namespace
}  // namespace kivo::writer
