// The viewer's costs on the headless machine: loading, drawing the page in
// its three ways, and a whole keystroke from key to redrawn screen.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/kivo.h"
#include "config/config_file.h"
#include "host/headless.h"
#include "screen/screen.h"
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
        lines(m, scr, view, status, page, dialogs) {
    default_settings(settings, "\\VELMARO",
                     MarkerState{view.marker_row, view.applied_marker_style});
    scr.scr_init();
  }
  HeadlessMachine m;
  Screen scr;
  Settings settings;
  ViewState view;
  StatusLine status;
  Page page;
  Dialogs dialogs;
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
    int16_t n = b.lines.load_file("f.txt");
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
  Shown() {
    m.write_file("f.txt", text_file(1000, 70));
    count = lines.load_file("f.txt");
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

}  // namespace
}  // namespace kivo

BENCHMARK_MAIN();
