// The screen writer's cursor: where the terminal's cursor is, the cheapest
// way to move it, where writing a glyph leaves it, and whether it is shown
// and in which shape.
//
// A position of -1 is unknown (after a scroll region was set, a line
// insert, or the terminal was taken): a move then goes by an absolute
// address. After a glyph in the last column of a terminal with am and xenl
// the cursor waits there ("wrap"), and the next glyph lands at the start of
// the next row without a move. A move is planned from the capabilities the
// entry has: cup or home, or a vertical step (vpa, cuu/cud or their
// one-step forms repeated, none) followed by a horizontal one (hpa, cr,
// cr and a step right, cub/cuf or their one-step forms, none), the cheapest
// by the cost model.
#ifndef KIVO_TERM_WRITER_CURSOR_H_
#define KIVO_TERM_WRITER_CURSOR_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "host/machine.h"
#include "term/writer_caps.h"
#include "term/writer_costs.h"
#include "term/writer_pen.h"

namespace kivo {

// The DECSCUSR cursor style for a BIOS cursor shape: 3 (blinking underline)
// for a shape of one or two scan lines, 1 (blinking block) otherwise; 0 when
// the shape turns the cursor off.
int cursor_style(uint8_t start_line, uint8_t end_line);

namespace writer {

// A cursor movement: up to three capabilities, each sent `count` times,
// where the cursor ends (-1 unknown), and whether it is the glyph that
// wraps to the next row.
struct Move {
  struct Step {
    const std::string* cap = nullptr;
    int p1 = 0, p2 = 0;
    int count = 1;
  };
  int cost = 0;
  std::array<Step, 3> steps{};
  int n = 0;
  int row = -1, col = -1;
  bool keeps_wrap = false;
  void add(const std::string* cap, int p1 = 0, int p2 = 0, int count = 1) {
    steps[static_cast<size_t>(n++)] = Step{cap, p1, p2, count};
  }
};

class Cursor {
 public:
  // Moves reset the pen where the terminal cannot move in every rendition.
  Cursor(const TermCaps& caps, const CostModel& costs, Pen& pen)
      : caps_(caps), costs_(costs), pen_(pen) {}

  void set_size(int rows, int cols);
  int row() const { return row_; }
  // Where the cursor is not known.
  void forget_position() {
    row_ = col_ = -1;
    wrap_ = false;
  }
  void forget_column() { col_ = -1; }
  // Nothing of the terminal's cursor is known: position, visibility, shape.
  void forget();

  // The cheapest way to (row, col). glyph_next: a glyph is written there
  // next (so a pending wrap may do); any_col: only the row matters.
  Move plan(int row, int col, bool glyph_next, bool any_col) const;
  // Appends the planned move.
  void move_to(std::string& out, int row, int col, bool glyph_next, bool any_col = false);
  // Roughly what reaching the start of a row costs.
  int row_move_estimate(int row) const {
    return std::min(costs_.cost(Param::kVpa, row), costs_.cup_cost(row, 0));
  }

  // A glyph was written at (row, col) with the cursor there: where the
  // terminal's wrap rules leave it.
  void wrote_glyph(int row, int col);
  // The cursor is at (row, col); col -1 for an unknown column.
  void at(int row, int col) {
    row_ = row;
    col_ = col;
    wrap_ = false;
  }

  // Shows the cursor where and as the BIOS has it, or hides it when it is
  // off or parked outside the frame or the terminal.
  void show(std::string& out, const CursorInfo& c, int frame_rows, int frame_cols);
  // Gives the cursor back: shown, in the terminal's default style.
  void give_back(std::string& out) const;

 private:
  // A vertical step of a move: the capability sent `count` times (none
  // for no step), and the column it leaves the cursor in (-1 unknown).
  struct Part {
    int cost;
    const std::string* cap;
    int p, count;
    int col_after;
  };
  bool in_place(int row, int col, bool glyph_next, bool any_col, Move& best) const;
  void absolute(int row, int col, Move& best) const;
  int vertical_parts(int row, std::array<Part, 5>& parts) const;
  void horizontal(const Part& vp, int row, int col, bool any_col, Move& best) const;

  const TermCaps& caps_;
  const CostModel& costs_;
  Pen& pen_;
  int rows_ = 0, cols_ = 0;
  int row_ = -1, col_ = -1;  // -1 unknown
  bool wrap_ = false;        // the last column was written: the next glyph wraps
  int visible_ = -1;         // shown 1, hidden 0, unknown -1
  int shape_ = -1;           // the style last sent, -1 unknown
};

}  // namespace writer
}  // namespace kivo

#endif  // KIVO_TERM_WRITER_CURSOR_H_
