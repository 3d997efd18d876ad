// Any 164 bytes as the configuration file, loaded, then the status line,
// the page and the colour page drawn with them on a text mode of a chosen
// size, colour or monochrome. After loading every value the viewer uses
// must be in range (status position, marker style, marker row; the name
// fields may lack their terminators, which their users allow for); after
// drawing the marker must stand in the page and nothing may have been
// written outside page 0 of the video segment that the mode shows, nor
// anywhere in the other one.
//
// Input: the record (its signature forced unless asked not to), then (from
// the end) the screen's size and mode, the block marks and the keys for the
// colour page.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "fuzzed_input.h"
#include "host/testing/headless.h"
#include "invariants.h"
#include "screen/screen.h"
#include "ui/colour_page.h"
#include "view/page.h"
#include "view/status_line.h"

namespace kivo {
namespace {

// Fills what no drawing may touch: the displayed segment past page 0 and
// all of the other segment.
void fill_outside(HeadlessMachine& m, uint16_t shown, size_t page_bytes) {
  VideoSegment& v = m.video(shown);
  fill_canary(v.page0() + page_bytes, kSegmentBytes - page_bytes);
  VideoSegment& other = m.video(shown == kMonoSegment ? kColourSegment : kMonoSegment);
  fill_canary(other.page0(), kSegmentBytes);
}

void check_outside(HeadlessMachine& m, uint16_t shown, size_t page_bytes, const char* when) {
  VideoSegment& v = m.video(shown);
  if (!canary_intact(v.page0() + page_bytes, kSegmentBytes - page_bytes)) {
    std::fprintf(stderr, "settings: %s\n", when);
    fail("written past page 0");
  }
  VideoSegment& other = m.video(shown == kMonoSegment ? kColourSegment : kMonoSegment);
  if (!canary_intact(other.page0(), kSegmentBytes)) {
    std::fprintf(stderr, "settings: %s\n", when);
    fail("written to the segment the mode does not show");
  }
}

}  // namespace
}  // namespace kivo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kivo;
  if (size < kSettingsBytes) return -1;
  FuzzedInput in(data + kSettingsBytes, size - kSettingsBytes);
  std::string record(reinterpret_cast<const char*>(data), kSettingsBytes);
  const uint8_t flags = in.take<uint8_t>();
  if ((flags & 1) == 0) record.replace(kSignatureOffset, 6, "TARNIV");
  HeadlessMachine::Options options;
  options.video_mode = (flags & 2) != 0 ? kMonoTextMode : kColourTextMode;
  options.cols = in.take_in_range(kMinScreenCols, 160);
  options.rows = in.take_in_range(kMinScreenRows, 60);
  const int16_t mark_start = in.take_in_range<int16_t>(-2, 40);
  const int16_t mark_stop = in.take_in_range<int16_t>(-2, 40);
  const int16_t top_line = in.take_in_range<int16_t>(0, 40);
  const int16_t column_offset = in.take_in_range<int16_t>(0, 100);
  const std::vector<uint8_t> keys = in.take_rest();

  HeadlessMachine m(options);
  m.write_file("KIVO.CFG", record);
  Settings settings;
  ViewState view;
  const MarkerState marker{view.marker_row, view.applied_marker_style};
  if (load_settings(m, "KIVO.CFG", settings, marker) != SettingsLoad::kLoaded) {
    default_settings(settings, "", marker);
  }
  check(settings.status_position() <= 2, "status position out of range");
  check(settings.marker_style() <= kMarkerBar, "marker style out of range");
  check(view.marker_row >= 0 && view.marker_row <= 31, "marker row out of range");

  const TextGeometry g = m.text_geometry();
  const uint16_t shown = options.video_mode == kMonoTextMode ? kMonoSegment : kColourSegment;
  fill_outside(m, shown, g.page_bytes());

  Screen scr(m);
  check(scr.scr_init() == ScreenStatus::kOk, "the screen did not start");
  StatusLine status(scr, settings, view);
  Page page(scr, settings, view);
  view.mark_start = mark_start;
  view.mark_stop = mark_stop;
  view.top_line = top_line;
  // A short text with a tab, controls, eight-bit bytes and a long line.
  const std::string long_line = std::string(300, 'x') + "\n";
  std::vector<std::string> text = {"first\tline\n", "\x01\x1b\x7f\x9b\xff\n", "\n", long_line};
  std::vector<char*> table;
  for (std::string& t : text) table.push_back(t.data());
  char end_line[] = "********** End of File **********\n";
  table.push_back(end_line);
  table.push_back(nullptr);
  const int16_t count = static_cast<int16_t>(text.size());

  status.draw_status("some\\directory\\a rather long name.txt", count);
  check(view.marker_row >= 0 && view.marker_row <= view.page_last_row - view.page_first_row,
        "marker row outside the page");
  check(view.page_first_row >= 0 && view.page_last_row < g.rows, "page outside the screen");
  const std::span<char* const> all(table.data(), table.size());
  page.draw_page(
      static_cast<size_t>(top_line) < all.size() ? all.subspan(top_line) : std::span<char* const>{},
      column_offset, top_line);
  check_outside(m, shown, g.page_bytes(), "after the status line and page");

  ColourPage colours(scr, settings);
  colours.init_colour_layout();
  for (uint8_t k : keys) {
    switch (k % 6) {
      case 0:
        m.keys("Enter");
        break;
      case 1:
        m.keys("Up");
        break;
      case 2:
        m.keys("Down");
        break;
      case 3:
        m.keys("Left");
        break;
      case 4:
        m.keys("Right");
        break;
      default:
        m.keys("x");
        break;
    }
  }
  m.keys("Esc");
  colours.colour_setup();
  check_outside(m, shown, g.page_bytes(), "after the colour page");
  scr.scr_term();
  check_outside(m, shown, g.page_bytes(), "after the screen was given back");
  return 0;
}
