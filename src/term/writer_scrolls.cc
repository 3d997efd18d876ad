#include "term/writer_scrolls.h"

#include <algorithm>
#include <cstddef>

namespace kivo::writer {
namespace {

// Moves the cells of rows top..bottom, columns left..right, by n rows up or
// down, filling the rows opened with `fill`.
void shift_rows(CellGrid& grid, int top, int bottom, int left, int right, int n, bool up,
                Cell fill) {
  const auto width = static_cast<size_t>(right - left + 1);
  auto at = [&](int r) { return grid.row(r) + left; };
  if (up) {
    for (int r = top; r + n <= bottom; ++r) std::copy_n(at(r + n), width, at(r));
    for (int r = std::max(top, bottom - n + 1); r <= bottom; ++r) std::fill_n(at(r), width, fill);
  } else {
    for (int r = bottom; r - n >= top; --r) std::copy_n(at(r - n), width, at(r));
    for (int r = top; r < std::min(bottom + 1, top + n); ++r) std::fill_n(at(r), width, fill);
  }
}

bool has_margins(const TermCaps& caps) {
  return (!caps.smglr.empty() || (!caps.smglp.empty() && !caps.smgrp.empty())) &&
         (!caps.mgc.empty() || !caps.smglr.empty());
}

}  // namespace

void ScrollReplayer::replay(std::string& out, const WindowScroll& s, int frame_rows, int frame_cols,
                            CellGrid& shown, const CellGrid& want) {
  const int rows = shown.rows, cols = shown.cols;
  Window w;
  w.top = s.top;
  w.bottom = std::min({static_cast<int>(s.bottom), rows - 1, frame_rows - 1});
  w.left = s.left;
  w.right = std::min(static_cast<int>(s.right), cols - 1);
  w.n = s.lines;
  w.up = s.up;
  if (w.top > w.bottom || w.left > w.right || w.n <= 0 || w.n > w.bottom - w.top) return;
  w.whole = w.left == 0 && w.right >= std::min(cols, frame_cols) - 1;
  w.full_height = w.top == 0 && w.bottom == rows - 1;
  const Cell fill = pen_.erased_cell();

  scratch_ = shown;
  shift_rows(scratch_, w.top, w.bottom, 0, cols - 1, w.n, w.up, fill);
  const int moved_whole = estimate_rows(scratch_, want, w.top, w.bottom);
  const int lines_total = lines_cost(w, rows) + moved_whole;
  const int region_total = region_cost(w, rows) + moved_whole;
  const int margins_total = margins_cost(w, shown, want, fill);
  const int best = std::min({lines_total, region_total, margins_total});
  // Rewriting in place wins unless it costs more than the best scroll.
  if (best >= estimate_rows(shown, want, w.top, w.bottom, best)) return;

  pen_.fit_erase(out, 0);
  if (best == lines_total) {
    by_lines(out, w, shown);
  } else {
    in_region(out, w, shown, best != region_total);
  }
}

int ScrollReplayer::estimate_row(const Cell* shown, const Cell* want, int cols) const {
  if (std::equal(shown, shown + cols, want)) return 0;  // most rows, after a scroll
  int cost = 0;
  bool in_run = false;
  for (int c = 0; c < cols; ++c) {
    if (shown[c] != want[c]) {
      cost += glyphs_.length(glyph_of(want[c]));
      if (!in_run) cost += kRunMoveCost;
      in_run = true;
    } else {
      in_run = false;
    }
  }
  return cost;
}

int ScrollReplayer::estimate_rows(const CellGrid& cells, const CellGrid& want, int top, int bottom,
                                  int enough) const {
  int cost = 0;
  for (int r = top; r <= bottom && cost <= enough; ++r) {
    cost += estimate_row(cells.row(r), want.row(r), cells.cols);
  }
  return cost;
}

// Line delete and insert: the rows below the window are put back.
int ScrollReplayer::lines_cost(const Window& w, int rows) const {
  const int dl = costs_.count_cost(Param::kDl, w.n);
  const int il = costs_.count_cost(Param::kIl, w.n);
  if (w.bottom == rows - 1) return cursor_.row_move_estimate(w.top) + (w.up ? dl : il);
  return cursor_.row_move_estimate(w.top) + cursor_.row_move_estimate(w.bottom - w.n + 1) + dl + il;
}

// Setting a scroll region to the window and back.
int ScrollReplayer::csr_cost(const Window& w, int rows) const {
  if (w.full_height) return 0;
  return costs_.wire_cost(costs_.expand(caps_.csr, w.top, w.bottom)) +
         costs_.wire_cost(costs_.expand(caps_.csr, 0, rows - 1));
}

// A scroll region and index.
int ScrollReplayer::region_cost(const Window& w, int rows) const {
  const int index =
      w.up ? costs_.count_cost(Param::kIndn, w.n) : costs_.count_cost(Param::kRin, w.n);
  if ((!w.full_height && caps_.csr.empty()) || index >= kNever) return kNever;
  return csr_cost(w, rows) + cursor_.row_move_estimate(w.up ? w.bottom : w.top) + index;
}

// Left and right margins keep the columns beside the window in place; the
// cost with the cells still to write.
int ScrollReplayer::margins_cost(const Window& w, const CellGrid& shown, const CellGrid& want,
                                 Cell fill) {
  const int lines = costs_.count_cost(w.up ? Param::kDl : Param::kIl, w.n);
  if (w.whole || !has_margins(caps_) || (!w.full_height && caps_.csr.empty()) || lines >= kNever) {
    return kNever + kNever;
  }
  const int cols = shown.cols;
  const std::string set = !caps_.smglr.empty() ? costs_.expand(caps_.smglr, w.left, w.right)
                                               : costs_.expand(caps_.smglp, w.left) +
                                                     costs_.expand(caps_.smgrp, w.right);
  const int reset = !caps_.mgc.empty() ? costs_.fixed().mgc
                                       : costs_.wire_cost(costs_.expand(caps_.smglr, 0, cols - 1));
  margins_ = shown;
  shift_rows(margins_, w.top, w.bottom, w.left, w.right, w.n, w.up, fill);
  return csr_cost(w, shown.rows) + costs_.wire_cost(set) + reset + costs_.cup_cost(w.top, w.left) +
         lines + estimate_rows(margins_, want, w.top, w.bottom);
}

void ScrollReplayer::by_lines(std::string& out, const Window& w, CellGrid& shown) {
  // Deleting n lines at a row moves the rows below it up to the screen's
  // bottom; inserting moves them down. Up: delete at the top (and insert
  // below the window); down: delete at the bottom of the window, then
  // insert at its top.
  auto lines_at = [&](int row, bool del) {
    cursor_.move_to(out, row, 0, false, true);
    costs_.put_count(out, del ? Param::kDl : Param::kIl, w.n);
    shift_rows(shown, row, shown.rows - 1, 0, shown.cols - 1, w.n, del, pen_.erased_cell());
    cursor_.forget_column();
  };
  if (w.bottom == shown.rows - 1) {
    lines_at(w.top, w.up);
  } else {
    lines_at(w.up ? w.top : w.bottom - w.n + 1, true);
    lines_at(w.up ? w.bottom - w.n + 1 : w.top, false);
  }
}

// A scroll region and index, or margins inside the region and line delete
// or insert.
void ScrollReplayer::in_region(std::string& out, const Window& w, CellGrid& shown, bool margins) {
  if (!w.full_height) {
    costs_.put(out, caps_.csr, w.top, w.bottom);
    cursor_.forget_position();
  }
  if (!margins) {
    cursor_.move_to(out, w.up ? w.bottom : w.top, 0, false, true);
    costs_.put_count(out, w.up ? Param::kIndn : Param::kRin, w.n);
    shift_rows(shown, w.top, w.bottom, 0, shown.cols - 1, w.n, w.up, pen_.erased_cell());
  } else {
    set_margins(out, w);
    cursor_.forget_position();  // setting margins homes the cursor
    cursor_.move_to(out, w.top, w.left, false);
    costs_.put_count(out, w.up ? Param::kDl : Param::kIl, w.n);
    shift_rows(shown, w.top, w.bottom, w.left, w.right, w.n, w.up, pen_.erased_cell());
    reset_margins(out, shown.cols);
  }
  if (!w.full_height) costs_.put(out, caps_.csr, 0, shown.rows - 1);
  cursor_.forget_position();
}

void ScrollReplayer::set_margins(std::string& out, const Window& w) const {
  if (!caps_.smglr.empty()) {
    costs_.put(out, caps_.smglr, w.left, w.right);
  } else {
    costs_.put(out, caps_.smglp, w.left);
    costs_.put(out, caps_.smgrp, w.right);
  }
}

void ScrollReplayer::reset_margins(std::string& out, int cols) const {
  if (!caps_.mgc.empty()) {
    costs_.put(out, caps_.mgc);
  } else {
    costs_.put(out, caps_.smglr, 0, cols - 1);
  }
}

}  // namespace kivo::writer
