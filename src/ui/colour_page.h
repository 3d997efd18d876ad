// The colour page (F3): a full screen on which the user sets the four colour
// pairs of the settings record (normal text, marked text, dialogue boxes,
// the status line), each shown in a sample area of its own colours, with an
// arrow at the pair being changed. Every change goes into the record at
// once; only F2 writes it to the configuration file.
//
// One per run: start-up fills the layout once, the command loop opens the
// page and redraws its own screen after it.
#ifndef KIVO_UI_COLOUR_PAGE_H_
#define KIVO_UI_COLOUR_PAGE_H_

#include <cstdint>

#include "config/settings.h"
#include "screen/screen.h"

namespace kivo {

inline constexpr int kColourPairs = 4;
inline constexpr int kColourTexts = 8;
inline constexpr uint8_t kColourPageAttr = 0x0F;   // the page's texts, bright white on black
inline constexpr uint8_t kColourArrowAttr = 0x47;  // light grey on red
inline constexpr char kColourArrow[] = "==>";

// A pair's foreground (0..15) or background (0..7) byte stepped up or down
// by one with wrap-around; a byte outside the range comes into it.
uint8_t stepped_colour(uint8_t b, bool foreground, bool up);

struct ColourLayout {
  struct Text {
    const char* text;
    int16_t row, col;
  };
  struct Place {
    int16_t row, col;
  };
  Text texts[kColourTexts];
  Place arrows[kColourPairs];
};

class ColourPage {
 public:
  ColourPage(Screen& scr, Settings& settings) : scr_(scr), settings_(settings) {}

  void init_colour_layout();
  // Runs the page until Esc. Changes the colour bytes of the settings
  // record and text_attr and leaves the page on the screen.
  void colour_setup();
  void draw_colour_sample(int pair);
  void draw_colour_arrow(int pair, bool on);
  // Steps the pair's foreground or background and redraws the samples of
  // this pair and every later one.
  void change_colour(int pair, bool foreground, bool up);

  const ColourLayout& layout() const { return layout_; }

 private:
  Screen& scr_;
  Settings& settings_;
  ColourLayout layout_{};
};

}  // namespace kivo

#endif  // KIVO_UI_COLOUR_PAGE_H_
