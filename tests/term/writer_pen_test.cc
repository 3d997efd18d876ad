// The writer's pen on terminals described by hand: the SGR bytes from one
// rendition to another, which cells the current rendition can write, and
// the rendition an erase needs.
#include "term/writer_pen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kivo::writer {
namespace {

TermCaps colour_caps() {
  TermCaps caps;
  caps.sgr0 = "\x1b[m";
  caps.setaf = "\x1b[3%p1%dm";
  caps.setab = "\x1b[4%p1%dm";
  caps.op = "\x1b[39;49m";
  caps.bold = "\x1b[1m";
  caps.smul = "\x1b[4m";
  caps.rmul = "\x1b[24m";
  caps.blink = "\x1b[5m";
  caps.rev = "\x1b[7m";
  caps.bce = true;
  caps.colours = 8;
  return caps;
}

Style look(int fg, int bg, Style flags = 0) {
  return static_cast<Style>(fg | bg << kBgShift | flags);
}
constexpr int kOwn = kDefaultColour;

// The bytes that take a pen from `from` (nullopt: unknown) to `to`.
std::string change(const TermCaps& caps, std::optional<Style> from, Style to) {
  const CostModel costs(caps, NewlineMode::kCrLf);
  Pen pen(caps, costs);
  std::string out;
  if (from) pen.set(out, *from);
  out.clear();
  pen.set(out, to);
  return out;
}

TEST(Pen, ChangesTheRenditionInFewBytes) {
  const TermCaps caps = colour_caps();
  struct Case {
    std::optional<Style> from;
    Style to;
    const char* bytes;
  };
  for (const Case& c : {
           Case{std::nullopt, kPlain, "\x1b[m"},  // unknown: reset
           Case{std::nullopt, look(1, 4), "\x1b[0;31;44m"},
           Case{kPlain, look(3, kOwn, kBold), "\x1b[1;33m"},
           Case{look(3, kOwn, kBold), look(3, kOwn), "\x1b[0;33m"},  // bold goes by a reset
           Case{look(3, 4, kUnderline), look(3, 4), "\x1b[24m"},
           Case{look(1, 4), kPlain, "\x1b[39;49m"},
           Case{look(1, 4), look(1, 2), "\x1b[42m"},
           Case{look(1, 4), look(1, 4), ""},
       }) {
    EXPECT_EQ(change(caps, c.from, c.to), c.bytes) << c.to;
  }
  TermCaps plain = colour_caps();
  plain.op.clear();     // the terminal's own colours only by a reset
  plain.bold = "\x0e";  // a piece that is no SGR sequence: nothing is joined
  EXPECT_EQ(change(plain, look(1, 4), kPlain), "\x1b[m");
  EXPECT_EQ(change(plain, kPlain, look(1, kOwn, kBold)), "\x0e\x1b[31m");
}

TEST(Pen, WritesABlankInAnyForegroundOfItsBackground) {
  const TermCaps caps = colour_caps();
  const CostModel costs(caps, NewlineMode::kCrLf);
  Pen pen(caps, costs);
  const Cell blank_on_blue = canonical(kBlank, look(7, 4));
  EXPECT_FALSE(pen.fits(blank_on_blue));  // nothing fits an unknown pen
  std::string out;
  pen.set(out, look(1, 4, kBold));
  EXPECT_TRUE(pen.fits(blank_on_blue));
  EXPECT_FALSE(pen.fits(canonical('x', look(7, 4))));
  EXPECT_FALSE(pen.fits(canonical(kBlank, look(7, 4, kReverse))));  // a reversed blank shows
  EXPECT_EQ(pen.for_cell(canonical(kBlank, look(7, 2))), look(1, 2, kBold));
  EXPECT_EQ(pen.cost(blank_on_blue), 0);
}

TEST(Pen, ErasesInARenditionEveryTerminalFillsAlike) {
  TermCaps caps = colour_caps();
  const CostModel costs(caps, NewlineMode::kCrLf);
  std::string out;
  // With bce an erase fills with the pen's background, except in reverse or
  // underline, where terminals differ: those go first.
  Pen pen(caps, costs);
  pen.set(out, look(1, 4, kReverse));
  EXPECT_EQ(pen.erased_cell(), kUnknown);
  out.clear();
  pen.fit_erase(out, 0);
  EXPECT_EQ(out, "\x1b[0;31;44m");
  EXPECT_EQ(pen.erased_cell(), canonical(kBlank, look(kOwn, 4)));
  const Cell blank_on_green = canonical(kBlank, look(kOwn, 2));
  EXPECT_TRUE(pen.erase_fits(blank_on_green));
  EXPECT_FALSE(pen.erase_fits(canonical(kBlank, look(kOwn, 2, kUnderline))));
  EXPECT_EQ(pen.erase_cost(blank_on_green), 5);
  out.clear();
  pen.fit_erase(out, blank_on_green);
  EXPECT_EQ(out, "\x1b[42m");
  EXPECT_EQ(pen.erased_cell(), blank_on_green);

  // Without bce an erase leaves the terminal's own blank, in a plain pen.
  caps.bce = false;
  Pen no_bce(caps, costs);
  no_bce.set(out, look(1, 4));
  EXPECT_FALSE(no_bce.erase_fits(blank_on_green));
  EXPECT_EQ(no_bce.erase_cost(0), 8);
  out.clear();
  no_bce.fit_erase(out, 0);
  EXPECT_EQ(out, "\x1b[39;49m");
  EXPECT_EQ(no_bce.erased_cell(), canonical(kBlank, kPlain));
}

}  // namespace
}  // namespace kivo::writer
