// Long runs of empty lines, which the table holds without a record a line:
// every reading and every command must give what it gives on the same
// lines held one record each. The reference table is made of the same
// bytes as arriving input, which stores each line on its own.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>

#include "table_fixture.h"

namespace kivo {
namespace {

std::string repeat(const std::string& unit, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += unit;
  return text;
}

// A line as every reader gives it.
struct ModelLine {
  std::string shown;
  std::string bytes;
  LineEnd end;
  bool operator==(const ModelLine&) const = default;
};
using Model = std::vector<ModelLine>;

Model lines_of(const LineStore& s) {
  Model out;
  for (int64_t i = 0; i < s.count(); ++i) {
    out.push_back({s.line(i), std::string(s.file_bytes(i)), s.line_end(i)});
  }
  return out;
}

bool blank(const std::string& shown) {
  const size_t blanks = shown.find_first_not_of(' ');
  return blanks <= 10 && shown.substr(blanks) == "\n";
}

std::string folded(std::string text) {
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return text;
}

class EmptyRunTest : public ::testing::Test, public Rig {
 protected:
  // The text loaded as a file into `store` and as arriving input into `ref`.
  void load_both(const std::string& text, int64_t capacity = kNoLineLimit) {
    store.set_capacity(capacity);
    ref.set_capacity(capacity);
    m.write_file("t.txt", text);
    loaded = store.load_file("t.txt");
    ref.free_lines();
    const LoadResult arrived = ref.append_arriving(text);
    const LoadResult last = ref.finish_arriving();
    EXPECT_EQ(loaded.lines, arrived.lines + last.lines);
    model = lines_of(ref);
    history.clear();
  }

  static std::string window(const LineStore& s, int64_t i) {
    std::string out;
    for (const char* line : s.from(i)) out += line == nullptr ? std::string("<null>") : line;
    return out;
  }

  // Every line read every way, and the windows a page reads, alike.
  void expect_same(const std::string& what) {
    ASSERT_EQ(store.count(), ref.count()) << what;
    const int64_t n = store.count();
    for (int64_t i = -1; i <= n + 1; ++i) {
      const char* a = store.line(i);
      const char* b = ref.line(i);
      ASSERT_EQ(a == nullptr, b == nullptr) << what << " line " << i;
      if (a != nullptr) ASSERT_STREQ(a, b) << what << " line " << i;
      ASSERT_EQ(store.line_length(i), ref.line_length(i)) << what << " line " << i;
      ASSERT_EQ(store.file_bytes(i), ref.file_bytes(i)) << what << " line " << i;
      ASSERT_EQ(store.line_end(i), ref.line_end(i)) << what << " line " << i;
    }
    for (const int64_t i : {int64_t{0}, n / 3, n / 2, n - 1, n - 30, n}) {
      ASSERT_EQ(window(store, i), window(ref, i)) << what << " window at " << i;
    }
    ASSERT_EQ(store.undo_steps(), ref.undo_steps()) << what;
  }

  // What each command leaves, worked out on the lines themselves.
  void remove_where(int64_t first, const std::function<bool(const ModelLine&)>& goes) {
    if (first < 0 || first >= static_cast<int64_t>(model.size())) return;
    Model kept(model.begin(), model.begin() + first);
    for (size_t i = static_cast<size_t>(first); i < model.size(); ++i) {
      if (!goes(model[i])) kept.push_back(model[i]);
    }
    model = kept;
  }
  void model_step(size_t steps_before) {
    if (store.undo_steps() > steps_before) history.push_back(before);
  }

  // One command of the user's on both tables, chosen by `pick`, and on the
  // model.
  std::string step(std::mt19937& pick) {
    before = model;
    const size_t steps_before = store.undo_steps();
    const std::string what = command(pick);
    model_step(steps_before);
    return what;
  }

  std::string command(std::mt19937& pick) {
    const int64_t n = store.count();
    auto line = [&] { return static_cast<int64_t>(pick() % static_cast<uint32_t>(n + 2)) - 1; };
    const int64_t a = line(), b = line();
    const char* texts[] = {"x", "", "\n", "b", "nowhere"};
    const char* text = texts[pick() % 5];
    switch (pick() % 9) {
      case 0:
        EXPECT_EQ(store.delete_line(a), ref.delete_line(a));
        if (a >= 0 && a < n) model.erase(model.begin() + a);
        return "Del " + std::to_string(a);
      case 1:
        EXPECT_EQ(store.remove_block(std::min(a, b), std::max(a, b), n),
                  ref.remove_block(std::min(a, b), std::max(a, b), n));
        if (n >= 2 && std::min(a, b) >= 0 && std::min(a, b) < n) {
          model.erase(model.begin() + std::min(a, b),
                      model.begin() + std::min(std::max(a, b), n - 1) + 1);
        }
        return "Alt-B " + std::to_string(a) + " " + std::to_string(b);
      case 2: {
        EXPECT_EQ(store.remove_repeated_blank_lines(), ref.remove_repeated_blank_lines());
        bool previous = false;
        remove_where(0, [&](const ModelLine& l) {
          const bool goes = previous && blank(l.shown);
          previous = blank(l.shown);
          return goes;
        });
        return "Alt-W";
      }
      case 3: {
        SubstringMatcher ma(text, true), mb(text, true);
        EXPECT_EQ(store.remove_lines_holding(a, ma), ref.remove_lines_holding(a, mb));
        remove_where(a,
                     [&](const ModelLine& l) { return l.shown.find(text) != std::string::npos; });
        return "Alt-D '" + std::string(text) + "' from " + std::to_string(a);
      }
      case 4: {
        SubstringMatcher ma(text, false), mb(text, false);
        NoProgress quiet;
        EXPECT_EQ(store.remove_lines_not_holding(a, ma, quiet),
                  ref.remove_lines_not_holding(a, mb, quiet));
        remove_where(
            a, [&](const ModelLine& l) { return folded(l.shown).find(text) == std::string::npos; });
        return "keep '" + std::string(text) + "' from " + std::to_string(a);
      }
      case 5: {
        SubstringMatcher ma(text, true), mb(text, true);
        const int walk = pick() % 2 == 0 ? 1 : -1;
        int64_t found = -1;
        for (int64_t i = a; found < 0 && i >= 0 && i < n; i += walk) {
          if (model[static_cast<size_t>(i)].shown.find(text) != std::string::npos) found = i;
        }
        EXPECT_EQ(store.search(a, walk, ma), found)
            << "find '" << text << "' from " << a << " by " << walk;
        EXPECT_EQ(ref.search(a, walk, mb), found);
        return "find";
      }
      case 6: {
        const int64_t at = std::max<int64_t>(a, 0);
        EXPECT_EQ(store.merge_file("m.txt", at, n).lines, ref.merge_file("m.txt", at, n).lines);
        model.insert(model.begin() + at, merged.begin(), merged.end());
        return "merge at " + std::to_string(at);
      }
      case 7: {
        const std::string more = repeat("\n", static_cast<int>(pick() % 100)) + "z\n\n";
        EXPECT_EQ(store.append_arriving(more).lines, ref.append_arriving(more).lines);
        model = lines_of(ref);
        // Undo does not take arriving lines out: the steps before are
        // checked against the reference only.
        for (auto& h : history) h.reset();
        return "arriving";
      }
      default:
        EXPECT_EQ(store.undo(), ref.undo());
        if (!history.empty()) {
          model = history.back() ? *history.back() : lines_of(ref);
          history.pop_back();
        }
        return "undo";
    }
  }

  void run_steps(int steps, unsigned seed) {
    std::mt19937 pick(seed);
    for (int k = 0; k < steps && !HasFailure(); ++k) {
      const std::string what = step(pick);
      expect_same("after " + std::to_string(k) + ": " + what);
      ASSERT_TRUE(lines_of(ref) == model) << "after " << k << ": " << what;
    }
  }

  Model model, before, merged;
  std::vector<std::optional<Model>> history;
  int32_t ref_longest = 0;
  Heard ref_heard;
  LineStore ref{m, ref_longest, ref_heard};
};

TEST_F(EmptyRunTest, MixedTextsReadAndChangeAsLineByLine) {
  const std::string text_lines = numbered(4090);
  const std::string cases[] = {
      // Runs between text lines, of every length about the run threshold.
      "a\n" + repeat("\n", 63) + "b\n" + repeat("\n", 64) + "c\n" + repeat("\n", 65) + "d\n" +
          repeat("\n", 5000) + "e",
      // CR LF runs, and LF and CR LF runs side by side.
      "x\r\n" + repeat("\r\n", 300) + repeat("\n", 200) + "\r\r\n" + repeat("\r\n", 100) + "y\r\n",
      // A run at the end of the file, and one before a last line with no line end.
      numbered(30) + repeat("\n", 3000),
      numbered(30) + repeat("\n", 3000) + "tail",
      // A run across the 4,096 lines of a chunk of records.
      text_lines + repeat("\n", 200) + text_lines,
      // Blank lines that are not empty beside runs, for Alt-W.
      repeat("\n", 100) + "   \n" + repeat("\n", 100) + "  x\n" + repeat(" \n", 70) +
          repeat("\n", 90),
      // A zero byte: the lines are read one by one.
      std::string("a\0b\n", 4) + repeat("\n", 100) + "c\n",
      // Nothing but empty lines.
      repeat("\n", 10000),
  };
  m.write_file("m.txt", "m1\n" + repeat("\n", 150) + "m2\n" + repeat("\r\n", 80));
  load_both("m1\n" + repeat("\n", 150) + "m2\n" + repeat("\r\n", 80));
  merged = model;
  unsigned seed = 1;
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    load_both(text);
    expect_same("the load");
    run_steps(120, seed++);
  }
}

TEST_F(EmptyRunTest, ARunSharesOneTextAndKeepsTheFirstPageAndLongestLine) {
  const std::string text = numbered(30) + repeat("\n", 70000) + "end\n";
  load_both(text);
  expect_same("the load");
  // The run's lines are held once (a run across reads is one run).
  EXPECT_EQ(store.line(100), store.line(60000));
  EXPECT_NE(ref.line(100), ref.line(60000));
  EXPECT_EQ(heard.first_page_lines, Lines(split_lines(numbered(25))));
  EXPECT_EQ(longest_line, ref_longest);
  // Alt-W leaves the run's first line, and undo gives the run back.
  EXPECT_EQ(store.remove_repeated_blank_lines(), 69999);
  EXPECT_EQ(ref.remove_repeated_blank_lines(), 69999);
  expect_same("Alt-W");
  EXPECT_TRUE(store.undo());
  EXPECT_TRUE(ref.undo());
  expect_same("undo");
  EXPECT_EQ(store.line(100), store.line(60000));
  run_steps(15, 99);
}

TEST_F(EmptyRunTest, ACapacityCutsARunWhereItCutsTheLines) {
  const std::string text = numbered(10) + repeat("\n", 5000) + numbered(10);
  for (const int64_t capacity : {int64_t{100}, int64_t{5010}, int64_t{5011}, int64_t{5015}}) {
    SCOPED_TRACE(capacity);
    load_both(text, capacity);
    expect_same("the load");
    EXPECT_EQ(loaded.status, LoadStatus::kLineLimit);
    EXPECT_EQ(loaded.lines, capacity);
  }
  // The DOS table: 9,998 lines, long ones in pieces of 1,031 characters.
  load_both(std::string(2500, 'x') + "\n" + repeat("\n", 12000), kDefaultLineCapacity);
  expect_same("the default table's load");
  EXPECT_EQ(loaded.status, LoadStatus::kLineLimit);
  EXPECT_EQ(loaded.lines, kDefaultLineCapacity);
  run_steps(20, 7);
}

TEST_F(EmptyRunTest, AnAppendedFileOfRunsIsTakenBackWhole) {
  m.write_file("more.txt", repeat("\n", 1000) + "x\n" + repeat("\r\n", 1000));
  load_both("a\n" + repeat("\n", 500));
  EXPECT_EQ(store.append_file("more.txt").lines, ref.append_file("more.txt").lines);
  expect_same("append");
  EXPECT_EQ(store.delete_line(1200), 1);
  EXPECT_EQ(ref.delete_line(1200), 1);
  expect_same("Del");
  EXPECT_TRUE(store.undo() && ref.undo());
  EXPECT_TRUE(store.undo() && ref.undo());
  expect_same("undo of the append");
  EXPECT_EQ(store.count(), 501);
}

}  // namespace
}  // namespace kivo
