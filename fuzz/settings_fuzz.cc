// Any 164 bytes as the configuration file, loaded, then the status line,
// the page and the colour page drawn with them on a text mode of a chosen
// size, colour or monochrome. After loading every value the viewer uses
// must be in range (status position, marker style, marker row; the name
// fields may lack their terminators, which their users allow for); after
// drawing the marker must stand in the page and nothing may have been
// written outside page 0 of the video segment that the mode shows, nor
// anywhere in the other one. Then F2 saves the record onto a target of a
// fuzzed kind (missing, a file, a read-only one, a directory, a named pipe,
// a device, links, a loop, a missing directory, a long path, a directory
// anyone may write), now and then with a write, close, commit, rename or
// create failing: a refusal is the one the target's kind calls for, a save
// leaves exactly the record there, a failure leaves the target as it was,
// and no new file is left beside it, nor the user's own KIVO.$$$ touched.
//
// Input: the record (its signature forced unless asked not to), then (from
// the end) the screen's size and mode, the block marks, the F2 target and
// fault, and the keys for the colour page.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "dos/dos.h"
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

namespace fs = std::filesystem;

// The F2 targets, with the refusal each calls for (0: none).
struct Target {
  const char* name;  // as F2 is given it, in the machine's directory
  int refusal;
};
constexpr Target kTargets[] = {
    {"KIVO.CFG", 0},             // missing
    {"file.cfg", 0},             // the user's file
    {"readonly.cfg", EACCES},    // read-only
    {"dir.cfg", EISDIR},         // a directory
    {"pipe.cfg", kErrorIsPipe},  // a named pipe
    {"/dev/null", kErrorIsDevice},
    {"link.cfg", 0},           // the user's link to the user's file
    {"dangling.cfg", 0},       // the user's link to nothing yet
    {"loop.cfg", ELOOP},       // links that go round
    {"nodir\\k.cfg", ENOENT},  // a directory that does not exist
    {"", 0},                   // a long path (made below)
    {"shared\\KIVO.CFG", 0},   // the user's file in a directory anyone may write
};

std::string read_all(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// What a path holds: its kind and, for a file, its bytes.
std::string state_of(const std::string& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec || !fs::exists(st)) return "<missing>";
  if (fs::is_regular_file(st)) return "file:" + read_all(path);
  return "kind " + std::to_string(static_cast<int>(st.type()));
}

int new_files(const std::string& dir) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
    const std::string name = e.path().filename();
    if (name.ends_with(".$$$") && name != "KIVO.$$$") ++n;
  }
  return n;
}

void check_save(HeadlessMachine& m, Settings& settings, int16_t marker_row, uint8_t which,
                uint8_t fault) {
  const Target& t = kTargets[which % std::size(kTargets)];
  fs::create_directories(m.file("shared"));
  fs::permissions(m.file("shared"), fs::perms::all | fs::perms::sticky_bit);
  m.write_file("file.cfg", "the user's old settings");
  m.write_file("readonly.cfg", "read-only settings");
  m.make_read_only("readonly.cfg");
  fs::create_directory(m.file("dir.cfg"));
  mkfifo(m.file("pipe.cfg").c_str(), 0600);
  fs::create_symlink("file.cfg", m.file("link.cfg"));
  fs::create_symlink("not-yet.cfg", m.file("dangling.cfg"));
  fs::create_symlink("loop.cfg", m.file("loop.cfg"));
  m.write_file("shared/KIVO.CFG", "old");
  m.write_file("KIVO.$$$", "the user's own");
  std::string name = t.name;
  if (name.empty()) {
    std::string dir = m.dir();
    for (int i = 0; i < 3; ++i) fs::create_directory(dir += "/" + std::string(90, 'd'));
    name = dir + "/" + std::string(40, 'k') + ".cfg";
  }
  // Where the record lands: the file at the end of the links.
  const std::string host = name[0] == '/'       ? name
                           : name == "link.cfg" ? m.file("file.cfg")
                           : name == "dangling.cfg"
                               ? m.file("not-yet.cfg")
                               : m.file(name == "shared\\KIVO.CFG" ? "shared/KIVO.CFG" : name);
  const std::string before = state_of(host);
  constexpr HostCall kCalls[] = {HostCall::kWrite, HostCall::kWrite,  HostCall::kClose,
                                 HostCall::kSync,  HostCall::kRename, HostCall::kOpen};
  constexpr int kErrors[] = {ENOSPC, EIO, EIO, EIO, EIO, ENOSPC};
  const bool faulty = (fault & 7) < std::size(kCalls);
  if (faulty) m.fail_host_call(kCalls[fault & 7], kErrors[fault & 7]);

  int error = 0;
  const SettingsSave result = save_settings(m, name.c_str(), settings, marker_row, &error);
  if (t.refusal != 0) {
    check(result != SettingsSave::kSaved && error == t.refusal, "F2 refused the wrong way");
  } else if (!faulty) {
    check(result == SettingsSave::kSaved, "F2 did not save where it may");
  }
  if (result == SettingsSave::kSaved) {
    check(state_of(host) ==
              "file:" +
                  std::string(reinterpret_cast<const char*>(settings.bytes.data()), kSettingsBytes),
          "F2 saved something else than the record");
  } else {
    check(error != 0 && error_text(error)[0] != '\0', "F2 failed without a reason");
    check(state_of(host) == before, "F2 that failed changed its target");
  }
  check(m.read_file("KIVO.$$$") == "the user's own", "F2 touched the user's KIVO.$$$");
  check(new_files(m.dir()) == 0, "F2 left a new file");
  check(fs::is_character_file("/dev/null"), "/dev/null is no longer a device");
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
  const uint8_t save_target = in.take<uint8_t>();
  const uint8_t save_fault = in.take<uint8_t>();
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
  check_save(m, settings, view.marker_row, save_target, save_fault);
  return 0;
}
