// The colour page on the headless machine: its layout and colours, the
// arrow's travel, and the colour steps with their wrap-around.
#include "ui/colour_page.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "host/testing/headless.h"

namespace kivo {
namespace {

// The expected values follow from adding or taking 1 and bringing the result into range, modulo 16
// for a foreground and 8 for a background: background 12 up is 13, giving 5, and foreground 20
// down is 19, giving 3. A negative result turns into the top value, so 0 down gives 15 or 7; byte
// 200 read as signed is -56, and -55 after the step gives 15.
TEST(SteppedColour, WrapsForegroundsAt16AndBackgroundsAt8) {
  struct Case {
    uint8_t b;
    bool foreground, up;
    uint8_t stepped;
  } cases[] = {
      {7, true, true, 8},
      {15, true, true, 0},
      {0, true, false, 15},
      {7, false, true, 0},
      {0, false, false, 7},
      {3, false, false, 2},
      {12, false, true, 5},  // out of range: brought
                             // into it
      {20, true, false, 3},
      {200, true, true, 15},  // a negative byte becomes the top value
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stepped_colour(c.b, c.foreground, c.up), c.stepped)
        << int{c.b} << (c.foreground ? " fg" : " bg") << (c.up ? " up" : " down");
  }
}

class ColourPageTest : public ::testing::Test {
 protected:
  ColourPageTest() {
    default_settings(settings, "", MarkerState{marker_row, applied_style});
    EXPECT_EQ(scr.scr_init(), ScreenStatus::kOk);
    page.init_colour_layout();
  }
  // Keys queued here are used up first; the page then waits for more, which a test sends with
  // press().
  void open(const char* keys = "") {
    m.keys(keys);
    m.start([this](Machine&, std::vector<std::string>&) {
      page.colour_setup();
      return 0;
    });
  }
  // The attribute of the sample areas of each pair, at a cell inside each.
  std::vector<int> sample_attrs() const {
    // In the order normal, marked, dialogue, status, the same order arrow_pair() counts in.
    return {m.attr_at(3, 6), m.attr_at(8, 46), m.attr_at(13, 40), m.attr_at(18, 20)};
  }
  int arrow_pair() const {
    // The arrow starts four columns before each pair's heading: Normal Text begins in column 14,
    // so its arrow stands in 10.
    const int rows[] = {1, 1, 10, 16}, cols[] = {10, 51, 29, 30};
    int found = -1;
    for (int p = 0; p < 4; ++p) {
      // Text and colour, grey on red, must both match. No arrow at all leaves -1.
      if (m.cells(rows[p], cols[p], 3) == "==>" && m.attr_at(rows[p], cols[p]) == 0x47) {
        EXPECT_EQ(found, -1) << "two arrows";
        found = p;
      }
    }
    return found;
  }

  // Members are built in this order: scr needs m, and page needs scr and settings, so the order
  // has to stay.
  HeadlessMachine m;
  Screen scr{m};
  int16_t marker_row = 0, applied_style = 0;
  Settings settings;
  ColourPage page{scr, settings};
};

TEST_F(ColourPageTest, ShowsTheTextsSamplesAndArrowInTheirColours) {
  open();
  const std::string sample = " Text Text Text Text Text Text";
  const std::string bar =
      "════════════════════════════════════════════════════════════"
      "═══════════";
  // screen() gives the rows without their trailing blanks, which is why coloured blanks need the
  // attribute checks further down.
  EXPECT_EQ(m.screen(),
            std::string(32, ' ') + "Default Colors\n" + std::string(10, ' ') + "==> Normal Text" +
                std::string(30, ' ') +
                "Marked Text\n"
                "\n"
                "     " +
                sample + "          " + sample + "\n" + "     " + sample + "          " + sample +
                "\n" + "     " + sample + "          " + sample + "\n" + "     " + sample +
                "          " + sample + "\n" + "     " + sample + "          " + sample + "\n" +
                "     " + sample + "          " + sample + "\n" + "\n" + std::string(33, ' ') +
                "Dialogue Boxes\n" +
                "\n"
                "   ╔" +
                bar +
                "╗\n"
                "   ║  Prompts:" +
                std::string(61, ' ') +
                "║\n"
                "   ╚" +
                bar +
                "╝\n"
                "\n" +
                std::string(34, ' ') + "Status Line\n" +
                "\n"
                "        Status Line  Status Line  Status Line  Status Line  Status Line\n"
                "\n"
                "   Touch Carriage Return to move the arrow.  Use the Up and Down arrow keys\n"
                "   to change the foreground color, use the Left and Right arrow keys to\n"
                "   change the background color.  Touch Esc to EXIT.\n"
                "\n"
                "\n");
  // Texts and blank cells bright white, the arrow grey on red, the samples
  // in their pairs' colours (the defaults: 7/0, 15/0, 0/7, 0/7).
  EXPECT_EQ(m.attr_at(0, 32), 0x0F);
  EXPECT_EQ(m.attr_at(22, 3), 0x0F);
  EXPECT_EQ(m.attr_at(24, 79), 0x0F);
  EXPECT_EQ(m.attr_at(1, 10), 0x47);
  EXPECT_EQ(m.attr_at(1, 13), 0x0F);
  EXPECT_EQ(m.attr_at(3, 5), 0x07);
  // The last sample letter stands in column 34; the sample's colour goes one blank further, to 35.
  EXPECT_EQ(m.attr_at(3, 35), 0x07);
  EXPECT_EQ(m.attr_at(3, 36), 0x0F);
  EXPECT_EQ(sample_attrs(), (std::vector<int>{0x07, 0x0F, 0x70, 0x70}));
  EXPECT_EQ(m.attr_at(12, 3), 0x70);
  EXPECT_EQ(m.attr_at(14, 75), 0x70);
  // The status colour runs on to column 75, past the last letter in column 70.
  EXPECT_EQ(m.attr_at(18, 75), 0x70);
  EXPECT_EQ(m.attr_at(18, 76), 0x0F);
}

TEST_F(ColourPageTest, EnterMovesTheArrowRoundThePairs) {
  open();
  for (int expected : {1, 2, 3, 0, 1}) {
    m.press("Enter");
    EXPECT_EQ(arrow_pair(), expected);
  }
  // After five presses the arrow is on pair 1, and its old place must be blank in the page's own
  // colour.
  EXPECT_EQ(m.cells(1, 10, 3), "   ");
  EXPECT_EQ(m.attr_at(1, 10), 0x0F);
}

TEST_F(ColourPageTest, ArrowKeysStepThePairUnderTheArrowAtOnce) {
  // Both values are set before the page opens: 15 wraps at the first Up, and 12 lies outside the
  // background range and is shown as it stands until that pair is stepped.
  settings.set_byte(kNormalFgOffset, 15);
  settings.set_byte(kMarkedBgOffset, 12);
  open();
  m.press("Up");  // normal foreground 15 wraps to 0
  EXPECT_EQ(settings.byte(kNormalFgOffset), 0);
  EXPECT_EQ(sample_attrs(), (std::vector<int>{0x00, 0xCF, 0x70, 0x70}));
  m.press("Down Down");  // back to 15, then 14
  EXPECT_EQ(settings.byte(kNormalFgOffset), 14);
  // Right steps the background down and Left steps it up, so 0 goes to 7 here; with foreground 14
  // the attribute is 7 * 16 + 14, 0x7E.
  m.press("Right");  // normal background 0 wraps to 7
  EXPECT_EQ(settings.normal_attr(), 0x7E);
  EXPECT_EQ(m.attr_at(5, 20), 0x7E);
  m.press("Enter Left");  // marked background 12 comes into range as 5
  EXPECT_EQ(settings.byte(kMarkedBgOffset), 5);
  EXPECT_EQ(m.attr_at(5, 50), 0x5F);
  // Two more Enters go from pair 1 to pair 3. Left takes background 7 up to 0 and Up takes
  // foreground 0 to 1, which makes 0x01.
  m.press("Enter Enter Left Up");  // the status pair
  EXPECT_EQ(settings.status_attr(), 0x01);
  EXPECT_EQ(sample_attrs(), (std::vector<int>{0x7E, 0x5F, 0x70, 0x01}));
  EXPECT_EQ(arrow_pair(), 3);
  EXPECT_EQ(m.attr_at(20, 3), 0x0F);  // the texts keep their colour
}

TEST_F(ColourPageTest, OtherKeysDoNothingAndEscLeaves) {
  open();
  const Settings before = settings;
  const std::string screen = m.screen();
  m.press("F1 F10 PgDn Home x Space Tab 1 Backspace");
  EXPECT_TRUE(m.waiting());
  EXPECT_EQ(settings.bytes, before.bytes);
  EXPECT_EQ(m.screen(), screen);
  EXPECT_EQ(arrow_pair(), 0);
  m.press("Esc");
  EXPECT_TRUE(m.ended());
}

}  // namespace
}  // namespace kivo
