// What the fuzz targets check, shared: a broken invariant aborts with its
// name, which libFuzzer reports as a finding (and the seed replay test as a
// failure).
#ifndef KIVO_FUZZ_INVARIANTS_H_
#define KIVO_FUZZ_INVARIANTS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/settings.h"
#include "host/video.h"
#include "screen/screen.h"
#include "text/line_store.h"
#include "view/page.h"
#include "view/view_state.h"

// Loops over the whole table are left out of the coverage that guides the
// fuzzer, which would otherwise spend most of its time tracing them.
#if defined(__clang__)
#define KIVO_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define KIVO_NO_COVERAGE
#endif

namespace kivo {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

// The line table's shape: `count` file lines, none of them longer than a
// read, the end-of-file line at `count` and only empty entries after it.
KIVO_NO_COVERAGE inline void check_table_shape(const LineStore& store, int count) {
  check(count >= 0 && count <= kMaxFileLines, "line count out of range");
  for (int i = 0; i < count; ++i) {
    check(store.line(i) != nullptr && !store.is_end_line(store.line(i)), "a hole in the text");
    check(std::strlen(store.line(i)) <= static_cast<size_t>(kReadChars) + 1, "line too long");
  }
  check(store.is_end_line(store.line(count)), "no end-of-file line at the line count");
  check(std::strcmp(store.line(count), kEndOfFileText) == 0, "end-of-file line changed");
  for (int i = count + 1; i < kTableEntries; ++i) {
    check(store.line(i) == nullptr, "entry after the end-of-file line");
  }
}

// What the targets fill the video memory that no drawing may touch with.
inline constexpr uint8_t kCanary = 0xA5;

inline void fill_canary(uint8_t* p, size_t n) {
  std::memset(p, kCanary, n);
}

// Whether n bytes (at most a segment's) all still hold kCanary: one memcmp
// with a filled block, not a traced loop over every byte.
KIVO_NO_COVERAGE inline bool canary_intact(const uint8_t* p, size_t n) {
  static const std::array<uint8_t, kSegmentBytes> kFilled = [] {
    std::array<uint8_t, kSegmentBytes> a;
    a.fill(kCanary);
    return a;
  }();
  return n <= kFilled.size() && std::memcmp(p, kFilled.data(), n) == 0;
}

// Where the page on the screen differs from the page drawn in full from the
// same state, or "" where it does not: the check that drawing step by step
// (the marker alone, a line scrolled in) ends where a full redraw does. The
// full page is drawn by a Page that remembers nothing; video memory and the
// screen library's output state are put back afterwards, so that the
// program goes on as if nothing had been drawn. Call it where the viewer has
// just drawn its page, between commands.
KIVO_NO_COVERAGE inline std::string full_redraw_difference(Screen& scr, const Settings& settings,
                                                           const ViewState& view,
                                                           const LineStore& lines) {
  const TextGeometry g{scr.bios_screen_columns(), scr.bios_screen_rows()};
  uint8_t* const page0 = scr.pc().video(scr.video_segment()).page0();
  const std::vector<uint8_t> shown(page0, page0 + g.page_bytes());
  const uint8_t attr = scr.text_attr();
  const int16_t row = scr.out_row(), col = scr.out_col(), right_edge = scr.right_edge();

  Page fresh(scr, settings, view);
  fresh.draw_page(lines.from(view.top_line), view.column_offset, view.top_line);
  std::string difference;
  for (size_t i = 0; i < shown.size() && difference.empty(); ++i) {
    if (page0[i] == shown[i]) continue;
    const size_t cell = i / kBytesPerCell;
    char where[96];
    std::snprintf(where, sizeof where, "row %zu column %zu: %s %02X, in full %02X",
                  cell / static_cast<size_t>(g.cols), cell % static_cast<size_t>(g.cols),
                  i % kBytesPerCell == 0 ? "character" : "attribute", shown[i], page0[i]);
    difference = where;
  }

  std::memcpy(page0, shown.data(), shown.size());
  scr.set_text_attr(attr);
  scr.scr_goto(row, col);
  scr.set_right_edge(right_edge);
  return difference;
}

}  // namespace kivo

#endif  // KIVO_FUZZ_INVARIANTS_H_
