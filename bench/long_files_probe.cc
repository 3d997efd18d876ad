// Times the line table's work on a long file: the load, a fruitless find
// with case sense on and off, Alt-D of a text, Alt-W, Del, Alt-B and the
// window a page reads, each the best of a few runs, and the peak memory.
// For measuring by hand (bench/table_probe.sh runs it beside the peers):
//   long_files_probe FILE [MISSING_TEXT [DELETED_TEXT]]
// (MISSING_TEXT --load: the load alone)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "host/testing/headless.h"
#include "text/line_store.h"
#include "text/search.h"

namespace kivo {
namespace {

// LineStore reports loading progress to a listener. These empty overrides keep any page drawing
// out of the load time.
class QuietListener final : public LoadListener {
 public:
  void text_replaced() override {}
  void first_page_ready(const char*, const LineStore&) override {}
};

// Only `work` is inside the clock. `after` runs untimed after each run, the last one included, so
// a deletion can be undone before the next run and before the next measurement. Runs of 5, 3 and 4
// ms give 3.
double best_ms(int runs, const std::function<void()>& work, const std::function<void()>& after) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto stop = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(stop - start).count());
    // Callers with nothing to restore pass {}, an empty std::function, which tests false here;
    // calling it would throw.
    if (after) after();
  }
  return best;
}

// On Linux ru_maxrss is in kilobytes and is a high-water mark: it never falls when memory is
// freed, so a difference of two readings shows only growth of the peak.
long peak_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

int probe(const std::string& path, const std::string& missing, const std::string& deleted) {
  HeadlessMachine m;
  const std::string link = m.dir() + "/probe.txt";
  // A symlink's relative target is resolved from the link's own directory, so the path is made
  // absolute first.
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr || symlink(real, link.c_str()) != 0) return 1;
  free(real);
  int32_t longest = 0;
  QuietListener listener;
  LineStore lines(m, longest, listener);
  // With the table's usual limit, a load stops at kMaxFileLines with status kLineLimit.
  lines.set_capacity(kNoLineLimit);
  const long before_kb = peak_kb();
  LoadResult loaded;
  const double load_ms = best_ms(1, [&] { loaded = lines.load_file("probe.txt"); }, {});
  std::printf("load            %9.1f ms  %lld lines, status %d, peak memory +%ld kB\n", load_ms,
              static_cast<long long>(loaded.lines), static_cast<int>(loaded.status),
              peak_kb() - before_kb);
  if (missing == "--load") return 0;
  for (const bool sense : {true, false}) {
    SubstringMatcher matcher(missing, sense);
    int64_t hit = 0;
    const double ms = best_ms(3, [&] { hit = lines.search(0, 1, matcher); }, {});
    std::printf("find, case %-4s %9.1f ms  (found at %lld)\n", sense ? "on" : "off", ms,
                static_cast<long long>(hit));
  }
  SubstringMatcher needle(deleted, true);
  int64_t removed = 0;
  // Undoing after each run gives all three runs the same lines to remove.
  double ms = best_ms(
      3, [&] { removed = lines.remove_lines_holding(0, needle); }, [&] { lines.undo(); });
  std::printf("Alt-D           %9.1f ms  (%lld lines)\n", ms, static_cast<long long>(removed));
  // The first pass is timed alone, since the best of three below would hide a slower first run.
  ms = best_ms(
      1, [&] { removed = lines.remove_repeated_blank_lines(); },
      [&] {
        // A pass that removes nothing records no undo step.
        if (removed > 0) lines.undo();
      });
  std::printf("Alt-W, first   %9.3f ms  (%lld lines)\n", ms, static_cast<long long>(removed));
  ms = best_ms(
      3, [&] { removed = lines.remove_repeated_blank_lines(); },
      [&] {
        if (removed > 0) lines.undo();
      });
  std::printf("Alt-W           %9.3f ms  (%lld lines)\n", ms, static_cast<long long>(removed));
  const int64_t middle = lines.count() / 2;
  // C++ leaves the order of these two measurements open; each undoes its deletions, so either
  // order works.
  std::printf("Del at 0, middle %8.3f ms / %.3f ms\n",
              best_ms(
                  3, [&] { lines.delete_line(0); }, [&] { lines.undo(); }),
              best_ms(
                  3, [&] { lines.delete_line(middle); }, [&] { lines.undo(); }));
  // With 600 lines, middle is 300 and the block runs from 100 to 300, a third of the file.
  std::printf("Alt-B of 1/3    %9.3f ms\n",
              best_ms(
                  3, [&] { lines.remove_block(middle / 3, middle, lines.count()); },
                  [&] { lines.undo(); }));
  std::printf("window at end   %9.3f ms\n",
              best_ms(3, [&] { (void)lines.from(lines.count() - 24); }, {}));
  std::printf("peak memory at the end +%ld kB\n", peak_kb() - before_kb);
  return 0;
}

}  // namespace
}  // namespace kivo

// Exits with 2 without a file argument and 1 when the file cannot be resolved or linked.
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  return kivo::probe(argv[1], argc > 2 ? argv[2] : "nothing-of-this-kind",
                     argc > 3 ? argv[3] : "needle-one-percent");
}
