/*
 * Shows four colour pairs in sample areas and lets arrow keys step their colours until Esc. The
 * settings record is the only store of the colours: a key press changes one byte there, and the
 * samples read the record again when they are drawn. The pair number ties together the offsets,
 * the sample and the arrow's place. The layout must be filled before the page is run, or it has no
 * texts and its arrows all fall at row 0, column 0.
 */
#include "ui/colour_page.h"

#include <array>
#include <string_view>

#include "host/keys.h"

namespace kivo {
namespace {

// Indexed by pair, in the same order as kBackgroundOffset, kSamples and the layout's arrows; a
// change of order must be made in all of them.
constexpr size_t kForegroundOffset[kColourPairs] = {kNormalFgOffset, kMarkedFgOffset,
                                                    kDialogFgOffset, kStatusFgOffset};
constexpr size_t kBackgroundOffset[kColourPairs] = {kNormalBgOffset, kMarkedBgOffset,
                                                    kDialogBgOffset, kStatusBgOffset};

constexpr char kTextSample[] = " Text Text Text Text Text Text ";
constexpr int kDialogSampleWidth = 73;

// A row of the dialogue sample: its first character, its middle (a text
// from the second column, then `fill`) and its last.
constexpr std::array<char, kDialogSampleWidth + 1> sample_row(char first, char fill, char last,
                                                              std::string_view text = {}) {
  // Zero-filled, so the element after the last column stays NUL and data() can be written as a C
  // string.
  std::array<char, kDialogSampleWidth + 1> row{};
  row[0] = first;
  for (int i = 1; i < kDialogSampleWidth - 1; ++i) {
    const size_t t = static_cast<size_t>(i - 1);
    row[static_cast<size_t>(i)] = t < text.size() ? text[t] : fill;
  }
  row[kDialogSampleWidth - 1] = last;
  return row;
}
constexpr auto kDialogTop = sample_row('\xC9', '\xCD', '\xBB');
constexpr auto kDialogMiddle = sample_row('\xBA', ' ', '\xBA', "  Prompts:");
constexpr auto kDialogBottom = sample_row('\xC8', '\xCD', '\xBC');
constexpr char kStatusSample[] =
    "     Status Line  Status Line  Status Line  Status Line  Status Line     ";
static_assert(sizeof kStatusSample == kDialogSampleWidth + 1);

// A sample area: its first row, its rows' texts and its column.
struct Sample {
  // The rows past row_count are null pointers, so a loop over the rows must stop at row_count.
  int16_t first_row;
  int16_t col;
  const char* rows[6];
  int row_count;
};
constexpr Sample kSamples[kColourPairs] = {
    {3, 5, {kTextSample, kTextSample, kTextSample, kTextSample, kTextSample, kTextSample}, 6},
    {3, 45, {kTextSample, kTextSample, kTextSample, kTextSample, kTextSample, kTextSample}, 6},
    {12, 3, {kDialogTop.data(), kDialogMiddle.data(), kDialogBottom.data()}, 3},
    {18, 3, {kStatusSample}, 1},
};

}  // namespace

uint8_t stepped_colour(uint8_t b, bool foreground, bool up) {
  const int modulus = foreground ? 16 : 8;
  b = static_cast<uint8_t>(up ? b + 1 : b - 1);
  // Stepping 0 down gives 255, which is -1 as a signed byte, and so wraps to 15 or 7. Stepping 15
  // up gives 16, which the remainder below turns into 0. Any result of 128 or more also lands on
  // the highest colour: 200 stepped up gives 201, then 15 for a foreground.
  if (static_cast<int8_t>(b) < 0) b = static_cast<uint8_t>(modulus - 1);
  return static_cast<uint8_t>(b % modulus);
}

void ColourPage::init_colour_layout() {
  layout_ = ColourLayout{
      {
          {"Default Colors", 0, 32},
          {"Normal Text", 1, 14},
          {"Marked Text", 1, 55},
          {"Dialogue Boxes", 10, 33},
          {"Status Line", 16, 34},
          {"Touch Carriage Return to move the arrow.  Use the Up and Down arrow keys", 20, 3},
          {"to change the foreground color, use the Left and Right arrow keys to", 21, 3},
          {"change the background color.  Touch Esc to EXIT.", 22, 3},
      },
      {{1, 10}, {1, 51}, {10, 29}, {16, 30}},
  };
}

void ColourPage::draw_colour_sample(int pair) {
  scr_.set_text_attr(
      pair_attr(settings_.byte(kForegroundOffset[pair]), settings_.byte(kBackgroundOffset[pair])));
  const Sample& s = kSamples[pair];
  for (int i = 0; i < s.row_count; ++i) {
    scr_.scr_goto(static_cast<int16_t>(s.first_row + i), s.col);
    scr_.scr_puts(s.rows[i]);
  }
}

void ColourPage::draw_colour_arrow(int pair, bool on) {
  scr_.scr_goto(layout_.arrows[pair].row, layout_.arrows[pair].col);
  scr_.set_text_attr(on ? kColourArrowAttr : kColourPageAttr);
  // The blanks are as wide as kColourArrow, so they erase it whole.
  scr_.scr_puts(on ? kColourArrow : "   ");
}

void ColourPage::change_colour(int pair, bool foreground, bool up) {
  const size_t offset = foreground ? kForegroundOffset[pair] : kBackgroundOffset[pair];
  // Stored before the redraw, because draw_colour_sample takes its colours from the record.
  settings_.set_byte(offset, stepped_colour(settings_.byte(offset), foreground, up));
  for (int p = pair; p < kColourPairs; ++p) draw_colour_sample(p);
}

void ColourPage::colour_setup() {
  scr_.set_text_attr(kColourPageAttr);
  scr_.scr_clear();
  scr_.scr_show();
  for (const ColourLayout::Text& t : layout_.texts) {
    if (t.text == nullptr) continue;  // a layout never filled
    scr_.scr_goto(t.row, t.col);
    scr_.scr_puts(t.text);
  }
  for (int pair = 0; pair < kColourPairs; ++pair) draw_colour_sample(pair);
  int selected = 0;
  draw_colour_arrow(selected, true);

  Machine& pc = scr_.pc();
  for (;;) {
    const uint8_t key = pc.dos_read_key();
    // Leaving undoes nothing: the steps made so far are already in the record.
    if (key == kEscChar) return;
    if (key == kEnterChar) {
      // Erased while `selected` still names the old pair; the step after it wraps from the last
      // pair to the first.
      draw_colour_arrow(selected, false);
      selected = (selected + 1) % kColourPairs;
      draw_colour_arrow(selected, true);
    } else if (key == 0) {
      // A zero byte announces an extended key whose code is the next byte. It is read even when no
      // case uses it, or the next turn would take it for a plain key.
      switch (pc.dos_read_key()) {
        case ext::kUp:
          change_colour(selected, true, true);
          break;
        case ext::kDown:
          change_colour(selected, true, false);
          break;
        case ext::kLeft:
          change_colour(selected, false, true);
          break;
        case ext::kRight:
          change_colour(selected, false, false);
          break;
        default:
          break;
      }
    }
  }
}

}  // namespace kivo
