/*
 * Keeps a record of the terminal's cursor and moves it with the fewest bytes the cost model finds.
 * plan compares candidates without changing anything; move_to sends the winner and updates the
 * record. wrote_glyph has to follow each glyph written, or later relative moves start from the
 * wrong place. show moves through the same path before it deals with visibility and shape.
 */
#include "term/writer_cursor.h"

namespace kivo {

int cursor_style(uint8_t start_line, uint8_t end_line) {
  if ((start_line & kCursorOffBit) != 0) return 0;
  const int start = start_line & 0x1F;
  const int end = end_line & 0x1F;
  return end >= start && end - start <= 1 ? 3 : 1;
}

namespace writer {
namespace {

// Beyond this distance only the counted capabilities are tried for a relative step: five rows up
// without cuu falls to vpa, cup or home.
constexpr int kRepeatMax = 4;  // single-step moves repeated at most this often

}  // namespace

void Cursor::set_size(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  forget_position();
}

void Cursor::forget() {
  forget_position();
  visible_ = -1;
  shape_ = -1;
}

// Candidates replace best only when strictly cheaper, so on a tie the earlier one stays, cup ahead
// of relative steps. With no way to get there the result has cost kNever, no steps and an unknown
// position.
Move Cursor::plan(int row, int col, bool glyph_next, bool any_col) const {
  Move best;
  best.cost = kNever;
  if (in_place(row, col, glyph_next, any_col, best)) return best;
  absolute(row, col, best);
  std::array<Part, 5> vertical{};
  const int nv = vertical_parts(row, vertical);
  for (int v = 0; v < nv; ++v) {
    const Part& vp = vertical[static_cast<size_t>(v)];
    // A horizontal step cannot lower the total, so a vertical part that already costs as much as
    // best is skipped; this also drops absent capabilities.
    if (vp.cost < best.cost) horizontal(vp, row, col, any_col, best);
  }
  return best;
}

// The moves that cost nothing: the cursor is there, or a pending wrap takes
// the next glyph there.
bool Cursor::in_place(int row, int col, bool glyph_next, bool any_col, Move& best) const {
  // During a pending wrap col_ names the last column but is not a place to move from, so it counts
  // as unknown.
  const bool col_known = col_ >= 0 && !wrap_;
  if (row_ >= 0 && row_ == row && (any_col || (col_known && col_ == col))) {
    best.cost = 0;
    best.row = row;
    best.col = col_known ? col_ : -1;
    return true;
  }
  // A glyph written after the last column lands at the start of the next row.
  if (glyph_next && wrap_ && caps_.am && caps_.xenl && row == row_ + 1 && col == 0 && row < rows_) {
    // The Move reports where the cursor still waits, not the target: after a glyph at (3, 79) on
    // 80 columns, a plan for (4, 0) costs 0 and returns (3, 79). The bottom row is excluded by the
    // test against rows_.
    best.cost = 0;
    best.row = row_;
    best.col = cols_ - 1;
    best.keeps_wrap = true;
    return true;
  }
  return false;
}

// Addressing the cursor, or sending it home.
void Cursor::absolute(int row, int col, Move& best) const {
  if (int c = costs_.cup_cost(row, col); c < best.cost) {
    best = Move{};
    best.cost = c;
    best.add(&caps_.cup, row, col);
    best.row = row;
    best.col = col;
  }
  if (row == 0 && col == 0 && costs_.fixed().home < best.cost) {
    // Starting from a fresh Move drops the cup step chosen above, which add would leave in front
    // of home.
    best = Move{};
    best.cost = costs_.fixed().home;
    best.add(&caps_.home);
    best.row = best.col = 0;
  }
}

// The ways to reach the row: staying on it, vpa, and steps up or down.
int Cursor::vertical_parts(int row, std::array<Part, 5>& parts) const {
  const CostModel::Fixed& fixed = costs_.fixed();
  const bool row_known = row_ >= 0;
  const int col_now = col_ >= 0 && !wrap_ ? col_ : -1;
  int n = 0;
  if (row_known && row_ == row) parts[static_cast<size_t>(n++)] = Part{0, nullptr, 0, 0, col_now};
  parts[static_cast<size_t>(n++)] =
      Part{costs_.cost(Param::kVpa, row), &caps_.vpa, row, 1, col_now};
  if (row_known && row < row_) {
    const int k = row_ - row;
    parts[static_cast<size_t>(n++)] = Part{costs_.cost(Param::kCuu, k), &caps_.cuu, k, 1, col_now};
    if (k <= kRepeatMax && fixed.cuu1 < kNever) {
      parts[static_cast<size_t>(n++)] = Part{fixed.cuu1 * k, &caps_.cuu1, 0, k, col_now};
    }
  } else if (row_known && row > row_) {
    const int k = row - row_;
    parts[static_cast<size_t>(n++)] = Part{costs_.cost(Param::kCud, k), &caps_.cud, k, 1, col_now};
    if (k <= kRepeatMax && fixed.cud1 < kNever) {
      // A line feed that returns the carriage leaves column 0. From (5, 40) to (7, 2), two "\n"
      // cost 4 bytes on the wire, and the horizontal step then counts from 0, not 40.
      parts[static_cast<size_t>(n++)] =
          Part{fixed.cud1 * k, &caps_.cud1, 0, k, costs_.cud1_returns() ? 0 : col_now};
    }
  }
  return n;
}

// The ways to reach the column after the vertical step vp; best becomes the
// cheapest of them where it beats best.
void Cursor::horizontal(const Part& vp, int row, int col, bool any_col, Move& best) const {
  const CostModel::Fixed& fixed = costs_.fixed();
  auto consider = [&](int cost, const std::string* cap, int p, int count,
                      const std::string* cap2 = nullptr, int p2 = 0, int count2 = 1) {
    const int total = vp.cost + cost;
    if (total >= best.cost) return;
    Move m;
    m.cost = total;
    if (vp.cap != nullptr) m.add(vp.cap, vp.p, 0, vp.count);
    if (cap != nullptr) m.add(cap, p, 0, count);
    if (cap2 != nullptr) m.add(cap2, p2, 0, count2);
    m.row = row;
    // Without a horizontal step under any_col the cursor ends wherever the vertical part left it,
    // perhaps unknown; otherwise it ends at col.
    m.col = any_col && cap == nullptr ? vp.col_after : col;
    best = m;
  };
  const int c0 = vp.col_after;
  if (any_col || c0 == col) consider(0, nullptr, 0, 1);
  consider(costs_.cost(Param::kHpa, col), &caps_.hpa, col, 1);
  if (col == 0) {
    consider(fixed.cr, &caps_.cr, 0, 1);
  } else if (fixed.cr < kNever) {
    // cr gives a known starting column, so this works even when c0 is -1.
    consider(fixed.cr + costs_.cost(Param::kCuf, col), &caps_.cr, 0, 1, &caps_.cuf, col);
    if (col <= kRepeatMax && fixed.cuf1 < kNever) {
      consider(fixed.cr + fixed.cuf1 * col, &caps_.cr, 0, 1, &caps_.cuf1, 0, col);
    }
  }
  if (c0 >= 0 && col < c0) {
    const int k = c0 - col;
    consider(costs_.cost(Param::kCub, k), &caps_.cub, k, 1);
    if (k <= kRepeatMax && fixed.cub1 < kNever) consider(fixed.cub1 * k, &caps_.cub1, 0, k);
  } else if (c0 >= 0 && col > c0) {
    const int k = col - c0;
    consider(costs_.cost(Param::kCuf, k), &caps_.cuf, k, 1);
    if (k <= kRepeatMax && fixed.cuf1 < kNever) consider(fixed.cuf1 * k, &caps_.cuf1, 0, k);
  }
}

void Cursor::move_to(std::string& out, int row, int col, bool glyph_next, bool any_col) {
  const Move m = plan(row, col, glyph_next, any_col);
  // The next glyph makes this move, so wrap_ must stay set until wrote_glyph.
  if (m.keeps_wrap) return;
  // Any pen reset has to precede the movement bytes; its cost is not part of the plan.
  if (m.n > 0) pen_.ready_to_move(out);
  for (int i = 0; i < m.n; ++i) {
    const Move::Step& s = m.steps[static_cast<size_t>(i)];
    for (int k = 0; k < s.count; ++k) costs_.put(out, *s.cap, s.p1, s.p2);
  }
  row_ = m.row;
  col_ = m.col;
  wrap_ = false;
}

// On 80 columns, column 10 leads to 11. After column 79 the result depends on the terminal: am
// with xenl waits there, am alone goes to the next row's start, and without am the column is
// treated as unknown.
void Cursor::wrote_glyph(int row, int col) {
  wrap_ = false;
  if (col < cols_ - 1) {
    row_ = row;
    col_ = col + 1;
  } else if (caps_.am && caps_.xenl) {
    row_ = row;
    col_ = cols_ - 1;
    wrap_ = true;
  } else if (caps_.am) {
    row_ = row + 1;
    col_ = 0;
  } else {
    row_ = row;
    col_ = -1;
  }
}

void Cursor::show(std::string& out, const CursorInfo& c, int frame_rows, int frame_cols) {
  const int style = cursor_style(c.start_line, c.end_line);
  const bool shown =
      style != 0 && c.row < frame_rows && c.col < frame_cols && c.row < rows_ && c.col < cols_;
  if (shown) {
    // Moving before cnorm keeps a hidden cursor from appearing at its old place.
    move_to(out, c.row, c.col, false);
    if (visible_ != 1) {
      costs_.put(out, caps_.cnorm);
      visible_ = 1;
      shape_ = -1;  // showing the cursor may reset its blinking
    }
    if (!caps_.ss.empty() && shape_ != style) {
      costs_.put(out, caps_.ss, style);
      shape_ = style;
    }
  } else if (visible_ != 0) {
    costs_.put(out, caps_.civis);
    visible_ = 0;
  }
}

// Updates no record, so forget has to run before show is used again. An unknown visibility or
// shape counts as needing to be restored.
void Cursor::give_back(std::string& out) const {
  if (visible_ != 1) costs_.put(out, caps_.cnorm);
  if (!caps_.ss.empty() && shape_ != 0) costs_.put(out, caps_.ss, 0);
}

}  // namespace writer
}  // namespace kivo
