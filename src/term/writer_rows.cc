#include "term/writer_rows.h"

#include <algorithm>

namespace kivo::writer {
namespace {

constexpr int kStyleBreakCost = 8;  // an SGR change, estimated
constexpr int kShiftMinDiffs = 8;   // rows with fewer changed cells are not shifted
constexpr int kMaxShift = 8;

constexpr int kCountBlock = 16;  // cells compared between two looks at the count

// Whether more than `most` of the n cells of a and b differ, `wrong` of
// them counted already. The cells are counted a block at a time, so that a
// row of unrelated text is given up after a few blocks.
bool too_wrong(const Cell* a, const Cell* b, int n, int wrong, int most) {
  if (wrong > most) return true;
  for (int i = 0; i < n; i += kCountBlock) {
    const int end = std::min(n, i + kCountBlock);
    for (int j = i; j < end; ++j) wrong += a[j] != b[j];
    if (wrong > most) return true;
  }
  return false;
}

}  // namespace

void RowPlanner::set_cols(int cols) {
  cols_ = cols;
  trial_.assign(static_cast<size_t>(cols), kUnknown);
}

bool RowPlanner::wide(Cell cell) const {
  const Glyph g = glyph_of(cell);
  return cell != kUnknown && g >= kFirstPlaneChar && (g == kWideRightHalf || glyphs_.cells(g) == 2);
}

bool RowPlanner::any_wide(const Cell* shown, const Cell* want) const {
  if (!wide_possible_) return false;
  for (int c = 0; c < cols_; ++c) {
    if (wide(shown[c]) || wide(want[c])) return true;
  }
  return false;
}

// A row that shows or wants wide characters: a wide character is written
// whole or not at all, and overwriting either half of one the terminal
// shows blanks both, so both halves of a changed one count as changed.
const Cell* RowPlanner::pair_base(const Cell* shown, const Cell* want) {
  paired_.assign(shown, shown + cols_);
  for (int c = 0; c < cols_; ++c) {
    if (shown[c] == want[c]) continue;
    const bool right_half =
        glyph_of(shown[c]) == kWideRightHalf || glyph_of(want[c]) == kWideRightHalf;
    paired_[static_cast<size_t>(c)] = kUnknown;
    if (right_half && c > 0) paired_[static_cast<size_t>(c - 1)] = kUnknown;
    if (!right_half && (wide(shown[c]) || wide(want[c])) && c + 1 < cols_) {
      paired_[static_cast<size_t>(c + 1)] = kUnknown;
    }
  }
  return paired_.data();
}

void RowPlanner::plan(int row, const Cell* shown, const Cell* want, std::vector<Piece>& pieces) {
  if (std::equal(shown, shown + cols_, want)) return;  // most rows of most updates
  int first = 0;
  while (shown[first] == want[first]) ++first;
  int diffs = 0;
  for (int c = first; c < cols_; ++c) diffs += shown[c] != want[c];

  // A row with wide characters is not shifted sideways: terminals differ on
  // what inserting or deleting cells does to a wide character that moves
  // (some blank it), so such a row gets its changed cells written.
  const Cell* base = any_wide(shown, want) ? pair_base(shown, want)
                                           : best_shift(row, shown, want, first, diffs, pieces);
  const int limit = erase_limit(base, want);
  find_runs(base, want, limit, runs_);
  add_segments(row, want, runs_, pieces);
  if (limit < cols_) {
    pieces.push_back(Piece{PieceKind::kErase, row, limit, cols_, 0, want[cols_ - 1]});
  }
}

// A sideways shift of the row's cells from the first change on, where one
// pays: adds its piece and returns the row as the shift leaves it (the
// cells it opens unknown unless their blank is guaranteed); else `shown`.
const Cell* RowPlanner::best_shift(int row, const Cell* shown, const Cell* want, int first,
                                   int diffs, std::vector<Piece>& pieces) {
  const bool can_delete = !caps_.dch.empty() || !caps_.dch1.empty();
  const bool can_insert = !caps_.ich.empty() || !caps_.ich1.empty();
  if (diffs < kShiftMinDiffs || (!can_delete && !can_insert)) return shown;
  Shift best{row_cost(shown, want), 0, 0};
  for (int k = 1; k <= kMaxShift && first + k < cols_; ++k) {
    if (can_delete) try_shift(shown, want, first, diffs, k, true, best);
    if (can_insert) try_shift(shown, want, first, diffs, k, false, best);
  }
  if (best.k == 0) return shown;
  pieces.push_back(Piece{PieceKind::kShift, row, first, first, best.k, best.fill});
  shifted_.swap(kept_);
  if (best.fill == 0) {
    const int k = best.k > 0 ? best.k : -best.k;
    const int opened = best.k > 0 ? cols_ - k : first;
    std::fill_n(shifted_.begin() + opened, k, kUnknown);
  }
  return shifted_.data();
}

// Prices deleting (del) or inserting k cells at `first`; where that beats
// `best`, it becomes best and the row it leaves is kept.
void RowPlanner::try_shift(const Cell* shown, const Cell* want, int first, int diffs, int k,
                           bool del, Shift& best) {
  const int opened = del ? cols_ - k : first;  // where the k blanks appear
  Cell fill = want[opened];
  for (int c = opened; c < opened + k; ++c) {
    if (want[c] != fill) fill = kUnknown;
  }
  if (fill != kUnknown && !pen_.erase_fits(fill)) fill = kUnknown;
  const int op = costs_.count_cost(del ? Param::kDch : Param::kIch, k);
  // A shift is worth pricing only where it puts right at least half of the
  // cells that differ (a sideways step puts right nearly all); then only if
  // it can beat the best so far, where every cell the shifted row still
  // gets wrong costs at least a byte. The count stops once it is past what
  // either allows.
  const int most = std::min(diffs / 2, best.cost - op - kRunMoveCost - 1);
  const int wrong = fill != kUnknown ? 0 : k;  // the opened cells, unless their blank is right
  if (del ? too_wrong(shown + first + k, want + first, cols_ - k - first, wrong, most)
          : too_wrong(shown + first, want + first + k, cols_ - k - first, wrong, most)) {
    return;
  }
  std::copy(shown, shown + cols_, trial_.begin());
  if (del) {
    std::copy(shown + first + k, shown + cols_, trial_.begin() + first);
  } else {
    std::copy_backward(shown + first, shown + cols_ - k, trial_.begin() + cols_);
  }
  std::fill_n(trial_.begin() + opened, k, fill);
  const int cost = op + kRunMoveCost + row_cost(trial_.data(), want);
  if (cost < best.cost) {
    best = Shift{cost, del ? k : -k, fill == kUnknown ? 0 : fill};
    kept_ = trial_;
  }
}

// Where the row's writing ends: before an erase to the end of the line
// where the row ends in blanks of one look and erasing is cheaper, else
// at the end of the row.
int RowPlanner::erase_limit(const Cell* base, const Cell* want) {
  const Cell tail = want[cols_ - 1];
  if (costs_.fixed().el >= kNever || !pen_.erase_fits(tail)) return cols_;
  int t = cols_ - 1;
  while (t > 0 && want[t - 1] == tail) --t;
  int e = t;
  while (e < cols_ && base[e] == want[e]) ++e;
  if (e >= cols_) return cols_;
  find_runs(base, want, cols_, runs_);
  const int plain = runs_cost(want, runs_);
  find_runs(base, want, e, runs_);
  const bool joined = !runs_.empty() && runs_.back().second == e;
  const int erased = runs_cost(want, runs_) + costs_.fixed().el + (joined ? 0 : kRunMoveCost);
  return erased < plain ? e : cols_;
}

void RowPlanner::find_runs(const Cell* base, const Cell* want, int limit, Runs& runs) const {
  runs.clear();
  int c = 0;
  while (c < limit && base[c] == want[c]) ++c;
  while (c < limit) {
    const int start = c;
    int end = c + 1;
    for (;;) {
      int next = end;
      while (next < limit && base[next] == want[next]) ++next;
      if (next >= limit) break;
      if (next > end) {
        // Rewriting the unchanged cells between two runs may cost less than
        // moving over them.
        int gap = 0;
        for (int g = end; g < next; ++g) {
          gap += glyphs_.length(glyph_of(want[g]));
          if ((style_of(want[g]) & ~kFgMask) != (style_of(want[g - 1]) & ~kFgMask)) {
            gap += kStyleBreakCost;
          }
        }
        const int jump =
            std::min(costs_.cost(Param::kCuf, next - end), costs_.cost(Param::kHpa, next));
        if (gap > jump) break;
      }
      end = next + 1;
    }
    runs.emplace_back(start, end);
    c = end;
    while (c < limit && base[c] == want[c]) ++c;
  }
}

int RowPlanner::runs_cost(const Cell* want, const Runs& runs) const {
  int cost = 0;
  for (const auto& [a, b] : runs) {
    cost += kRunMoveCost;
    for (int c = a; c < b; ++c) cost += glyphs_.length(glyph_of(want[c]));
  }
  return cost;
}

int RowPlanner::row_cost(const Cell* base, const Cell* want) {
  find_runs(base, want, cols_, trial_runs_);
  return runs_cost(want, trial_runs_);
}

void RowPlanner::add_segments(int row, const Cell* want, const Runs& runs,
                              std::vector<Piece>& pieces) const {
  // A run splits where its look changes, so that its pieces can go out in
  // whichever order needs the fewest rendition changes.
  for (const auto& [a, b] : runs) {
    int start = a;
    Style look = style_of(want[a]);
    bool full = !is_blank(want[a]);
    for (int c = a + 1; c < b; ++c) {
      const Style s = style_of(want[c]);
      const bool fits = is_blank(want[c]) ? (s & kBlankLook) == (look & kBlankLook)
                        : full            ? s == look
                                          : (s & kBlankLook) == (look & kBlankLook);
      if (fits) {
        if (!is_blank(want[c]) && !full) {
          look = s;
          full = true;
        }
        continue;
      }
      pieces.push_back(Piece{PieceKind::kSegment, row, start, c});
      start = c;
      look = s;
      full = !is_blank(want[c]);
    }
    pieces.push_back(Piece{PieceKind::kSegment, row, start, b});
  }
}

}  // namespace kivo::writer
