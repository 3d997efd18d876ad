// The viewer's costs on the headless machine: loading, drawing the page in
// its three ways, and a whole keystroke from key to redrawn screen.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/kivo.h"
#include "app/load_screen.h"
#include "config/config_file.h"
#include "host/testing/headless.h"
#include "screen/screen.h"
#include "term/screen_writer.h"
#include "term/terminfo.h"
#include "text/line_store.h"
#include "view/page.h"
#include "view/status_line.h"

namespace kivo {
namespace {

// The parts of a run that loading and drawing use, on a fresh machine.
struct Bench {
  Bench()
      : scr(m),
        status(scr, settings, view),
        page(scr, settings, view),
        dialogs(scr, settings),
        load_screen(m, scr, view, status, page, dialogs),
        lines(m, view.longest_line, load_screen) {
    default_settings(settings, "\\VELMARO",
                     MarkerState{view.marker_row, view.applied_marker_style});
    if (scr.scr_init() != ScreenStatus::kOk) std::abort();
  }
  HeadlessMachine m;
  Screen scr;
  Settings settings;
  ViewState view;
  StatusLine status;
  Page page;
  Dialogs dialogs;
  LoadScreen load_screen;
  LineStore lines;
};

std::string text_file(int lines, int width) {
  std::string line;
  for (int i = 0; i < width; ++i) line += i % 9 == 8 ? '\t' : static_cast<char>('a' + i % 26);
  std::string text;
  text.reserve(static_cast<size_t>(lines) * (width + 2));
  for (int i = 0; i < lines; ++i) text += line + "\r\n";
  return text;
}

void load(benchmark::State& state, int width) {
  Bench b;
  const std::string text = text_file(kMaxFileLines, width);
  b.m.write_file("f.txt", text);
  for (auto _ : state) {
    int16_t n = b.lines.load_file("f.txt").lines;
    benchmark::DoNotOptimize(n);
    b.lines.free_lines();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
void BM_LoadCapacityFile(benchmark::State& state) {
  load(state, kReadChars - 1);
}
void BM_LoadFileOf70CharacterLines(benchmark::State& state) {
  load(state, 70);
}
BENCHMARK(BM_LoadCapacityFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFileOf70CharacterLines)->Unit(benchmark::kMillisecond);

// A loaded file of 70-character lines, the page drawn once.
struct Shown : Bench {
  explicit Shown(const std::string& text = text_file(1000, 70)) {
    m.write_file("f.txt", text);
    count = lines.load_file("f.txt").lines;
    draw();
  }
  void draw() {
    status.draw_status(nullptr, count);
    page.draw_page(lines.from(view.top_line), view.column_offset, view.top_line);
  }
  int16_t count = 0;
};

void BM_FullPage(benchmark::State& state) {
  Shown s;
  for (auto _ : state) {
    s.page.invalidate();
    s.draw();
  }
}
BENCHMARK(BM_FullPage);

void BM_OneLineScroll(benchmark::State& state) {
  Shown s;
  for (auto _ : state) {
    s.view.top_line = static_cast<int16_t>(s.view.top_line == 900 ? 0 : s.view.top_line + 1);
    if (s.view.top_line == 0) s.page.invalidate();
    s.draw();
  }
  state.counters["scrolls"] = static_cast<double>(s.page.counts().scroll);
}
BENCHMARK(BM_OneLineScroll);

void BM_MarkerOnlyUpdate(benchmark::State& state) {
  Shown s;
  for (auto _ : state) {
    s.view.marker_row = static_cast<int16_t>(s.view.marker_row == 3 ? 4 : 3);
    s.draw();
  }
  state.counters["marker_only"] = static_cast<double>(s.page.counts().marker_only);
}
BENCHMARK(BM_MarkerOnlyUpdate);

// The screen writer bringing an xterm-256color terminal from one page to
// the next, the page's drawing included: what a key costs between the
// program's drawing and the first byte on the terminal.
TermCaps xterm_caps() {
  const int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  terminfo_load_type("xterm-256color", fd);
  ::close(fd);
  TermCaps caps = TermCaps::from_terminfo();
  terminfo_release();
  return caps;
}

// Lines that differ from each other as a text's do.
std::string varied_text(int lines) {
  static const char* const kWords[] = {"alpha", "bravo", "kilo", "x",      "3.14", "window",
                                       "the",   "of",    "2024", "marker", "a=b",  "zulu"};
  std::string text;
  for (int i = 0; i < lines; ++i) {
    std::string line = "L" + std::to_string(100000 + i);
    for (int w = 0; line.size() < static_cast<size_t>(40 + (i * 7) % 35); ++w) {
      line += ' ';
      line += kWords[(i * 5 + w * 3) % 12];
    }
    text += line + "\r\n";
  }
  return text;
}

struct Written : Shown {
  Written() : Shown(varied_text(1000)), writer(xterm_caps(), true, NewlineMode::kCrLf) {
    m.int10_set_cursor(0, 25, 0);
    writer.enter(out);
    write();
  }
  void write() {
    out.clear();
    Frame f;
    f.cells = m.displayed_page();
    f.cursor = m.cursor_state();
    writer.update(f, m.take_scrolls(), out);
    bytes += out.size();
  }
  ScreenWriter writer;
  std::string out;
  size_t bytes = 0;
};

void written(benchmark::State& state, int step_lines) {
  Written s;
  s.bytes = 0;
  for (auto _ : state) {
    if (step_lines == 0) {
      s.view.marker_row = static_cast<int16_t>(s.view.marker_row == 3 ? 4 : 3);
    } else {
      s.view.top_line = static_cast<int16_t>(s.view.top_line + step_lines);
      if (s.view.top_line > 900) {
        s.view.top_line = 0;
        s.page.invalidate();
      }
    }
    s.draw();
    s.write();
  }
  state.counters["bytes"] =
      static_cast<double>(s.bytes) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}
void BM_WriterMarkerMove(benchmark::State& state) {
  written(state, 0);
}
void BM_WriterOneLineScroll(benchmark::State& state) {
  written(state, 1);
}
void BM_WriterPageDown(benchmark::State& state) {
  written(state, 24);
}
BENCHMARK(BM_WriterMarkerMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriterOneLineScroll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriterPageDown)->Unit(benchmark::kMicrosecond);

// One keystroke through the whole program: the key is read, the command
// runs, the status line and page are redrawn, and the program waits again.
void BM_DownKeystroke(benchmark::State& state) {
  HeadlessMachine m;
  m.set_env("HOME", m.dir().c_str());
  m.write_file("f.txt", text_file(kMaxFileLines, 70));
  m.start(kivo_main, {"f.txt"});
  for (int i = 0; i < 30; ++i) m.press("Down");  // the marker at the page's edge
  bool down = true;
  for (auto _ : state) {
    m.press(down ? "Down" : "Up");
    down = !down;
  }
}
BENCHMARK(BM_DownKeystroke)->Unit(benchmark::kMicrosecond);

// --- Find and the trimming commands ------------------------------------------

// Deterministic text of `lines` lines of `width` characters and a line feed:
// words of 3 to 9 letters in mixed case, with "MARKER17" and "Marker42" in
// every hundredth and every 150th line.
std::string word_text(int lines, int width) {
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  std::string text;
  text.reserve(static_cast<size_t>(lines) * (width + 1));
  for (int i = 0; i < lines; ++i) {
    std::string line;
    if (i % 100 == 7) line += "MARKER17 ";
    if (i % 150 == 9) line += "Marker42 ";
    while (static_cast<int>(line.size()) < width) {
      const int n = 3 + static_cast<int>(next() % 7);
      for (int k = 0; k < n; ++k) {
        const char c = static_cast<char>('a' + next() % 26);
        line += next() % 5 == 0 ? static_cast<char>(c - 32) : c;
      }
      line += ' ';
    }
    line.resize(static_cast<size_t>(width));
    text += line + "\n";
  }
  return text;
}

// Twenty strings, two of which occur (in 1 % and 0.7 % of the lines).
std::string delete_strings(int count = 20) {
  std::string s = "marker17\nMarker42\n";
  for (int i = 0; i < count - 2; ++i) s += "absent" + std::to_string(i) + "qz\n";
  return s;
}

// A run on the capacity file of words, with the delete-string file in the
// home directory where the default "\*.DEL" finds it.
struct TrimRun {
  explicit TrimRun(std::string text, int strings = 20) {
    m.set_env("HOME", m.dir().c_str());
    m.set_env("PATH", "/nonexistent");
    m.write_file("f.txt", text);
    m.write_file("strings.del", delete_strings(strings));
    m.start(kivo_main, {"f.txt"});
  }
  // Times the keys, each time on the file loaded afresh through "c" and the
  // pick list.
  void time_on_fresh_text(benchmark::State& state, std::string_view keys) {
    for (auto _ : state) {
      state.PauseTiming();
      m.press("c Enter");
      state.ResumeTiming();
      m.press(keys);
    }
  }
  HeadlessMachine m;
};

void mass_delete(benchmark::State& state, bool case_sense, int strings = 20) {
  TrimRun run(word_text(kMaxFileLines, kReadChars - 1), strings);
  if (case_sense) run.m.press("s y");
  run.time_on_fresh_text(state, "Alt-M Space");
}
void BM_AltMCaseSenseOff(benchmark::State& state) {
  mass_delete(state, false);
}
void BM_AltMCaseSenseOn(benchmark::State& state) {
  mass_delete(state, true);
}
// A delete-string file of 100 strings, two of them in lines.
void BM_AltM100StringsCaseSenseOff(benchmark::State& state) {
  mass_delete(state, false, 100);
}
void BM_AltM100StringsCaseSenseOn(benchmark::State& state) {
  mass_delete(state, true, 100);
}
BENCHMARK(BM_AltMCaseSenseOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AltMCaseSenseOn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AltM100StringsCaseSenseOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AltM100StringsCaseSenseOn)->Unit(benchmark::kMillisecond);

// grep removing the same lines from the same file, for comparison: the
// whole process, as a user would run it, writing the lines it keeps to a
// file (grep stops at the first line it would print when its output is
// /dev/null).
void grep(benchmark::State& state, bool ignore_case, int string_count = 20) {
  HeadlessMachine m;
  m.write_file("f.txt", word_text(kMaxFileLines, kReadChars - 1));
  m.write_file("strings.del", delete_strings(string_count));
  const std::string file = m.file("f.txt"), strings = m.file("strings.del"),
                    out = m.file("kept.txt");
  std::vector<const char*> argv = {"grep", "-v", "-F", "-f", strings.c_str()};
  if (ignore_case) argv.push_back("-i");
  argv.push_back(file.c_str());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawnp(&pid, "grep", &actions, nullptr, const_cast<char* const*>(argv.data()),
                     environ) != 0) {
      state.SkipWithError("grep cannot be run");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}
void BM_GrepIgnoringCase(benchmark::State& state) {
  grep(state, true);
}
void BM_GrepRespectingCase(benchmark::State& state) {
  grep(state, false);
}
void BM_Grep100StringsIgnoringCase(benchmark::State& state) {
  grep(state, true, 100);
}
void BM_Grep100StringsRespectingCase(benchmark::State& state) {
  grep(state, false, 100);
}
BENCHMARK(BM_GrepIgnoringCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrepRespectingCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grep100StringsIgnoringCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grep100StringsRespectingCase)->Unit(benchmark::kMillisecond);

// Alt-W over 9,998 lines of which half are blank, in runs of 1 to 4.
void BM_AltWHalfBlank(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < kMaxFileLines;) {
    const int blanks = 1 + i % 4;
    for (int k = 0; k < blanks && i < kMaxFileLines; ++k, ++i) text += k % 2 ? "  \n" : "\n";
    for (int k = 0; k < blanks && i < kMaxFileLines; ++k, ++i) text += "some text here\n";
  }
  TrimRun run(text);
  run.time_on_fresh_text(state, "Alt-W Space");
}
BENCHMARK(BM_AltWHalfBlank)->Unit(benchmark::kMillisecond);

// F over the capacity file with a text found nowhere: the prompt, the walk
// over every line, and the not-found box closed.
void find_nothing(benchmark::State& state, bool case_sense) {
  TrimRun run(word_text(kMaxFileLines, kReadChars - 1));
  if (case_sense) run.m.press("s y");
  run.m.press("f");
  run.m.type("nowhere to be found");
  run.m.press("Enter Space");
  for (auto _ : state) run.m.press("f Enter Space");
}
void BM_FindNothingCaseSenseOff(benchmark::State& state) {
  find_nothing(state, false);
}
void BM_FindNothingCaseSenseOn(benchmark::State& state) {
  find_nothing(state, true);
}
BENCHMARK(BM_FindNothingCaseSenseOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNothingCaseSenseOn)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kivo

BENCHMARK_MAIN();
