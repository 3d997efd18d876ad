// The screen writer's row planner: the pieces that bring one row of the
// terminal from what it shows to what it should show.
//
// A row that differs becomes runs of cells to write, split where their
// look changes so that the update can send them in the order that needs
// the fewest rendition changes. Cells that already show right are skipped
// where moving over them costs less than writing them again. A row that
// ends in blanks of one look ends with an erase where that is cheaper; a
// row whose text moved sideways (by up to 8 cells) starts with a character
// delete or insert where that puts right at least half of the changed
// cells and costs less overall. The plan is in rough bytes (a move counts
// kRunMoveCost): the order and the exact moves are the update's.
#ifndef KIVO_TERM_WRITER_ROWS_H_
#define KIVO_TERM_WRITER_ROWS_H_

#include <cstdint>
#include <utility>
#include <vector>

#include "term/writer_caps.h"
#include "term/writer_cells.h"
#include "term/writer_costs.h"
#include "term/writer_pen.h"

namespace kivo::writer {

// A piece of an update: a run of cells [col, end) to write, an erase from
// col to the end of the row, or a sideways shift of the row at col by
// `shift` cells (> 0 deleted, < 0 inserted). `fill` is the blank an erase
// or shift must leave (0 when any will do).
enum class PieceKind : uint8_t { kSegment, kErase, kShift };
struct Piece {
  PieceKind kind;
  int row, col, end;
  int shift = 0;
  Cell fill = 0;
  bool done = false;
};

class RowPlanner {
 public:
  RowPlanner(const TermCaps& caps, const CostModel& costs, const Glyphs& glyphs, const Pen& pen)
      : caps_(caps), costs_(costs), glyphs_(glyphs), pen_(pen) {}

  void set_cols(int cols);
  // Whether rows may hold wide characters at all: until a plane character
  // was first wanted, rows are planned without looking for them.
  void set_wide_possible() { wide_possible_ = true; }
  // Appends the pieces that turn `shown` (one row of cols cells) into
  // `want`; none where they are equal.
  void plan(int row, const Cell* shown, const Cell* want, std::vector<Piece>& pieces);

 private:
  using Runs = std::vector<std::pair<int, int>>;
  struct Shift {
    int cost;
    int k;      // > 0 deleted, < 0 inserted, 0 none
    Cell fill;  // the blank the opened cells must show, 0 any
  };
  const Cell* best_shift(int row, const Cell* shown, const Cell* want, int first, int diffs,
                         std::vector<Piece>& pieces);
  void try_shift(const Cell* shown, const Cell* want, int first, int diffs, int k, bool del,
                 Shift& best);
  bool wide(Cell cell) const;
  bool any_wide(const Cell* shown, const Cell* want) const;
  const Cell* pair_base(const Cell* shown, const Cell* want);
  int erase_limit(const Cell* base, const Cell* want);
  // The runs [a, b) of cells before `limit` that need writing over `base`.
  void find_runs(const Cell* base, const Cell* want, int limit, Runs& runs) const;
  int runs_cost(const Cell* want, const Runs& runs) const;
  // What writing the row's changed runs costs, roughly.
  int row_cost(const Cell* base, const Cell* want);
  void add_segments(int row, const Cell* want, const Runs& runs, std::vector<Piece>& pieces) const;

  const TermCaps& caps_;
  const CostModel& costs_;
  const Glyphs& glyphs_;
  const Pen& pen_;
  int cols_ = 0;
  bool wide_possible_ = false;
  std::vector<Cell> trial_, kept_, shifted_;  // rows after a trial, the best and the chosen shift
  std::vector<Cell> paired_;  // a row with wide characters, both halves of a changed one unknown
  Runs runs_, trial_runs_;
};

}  // namespace kivo::writer

#endif  // KIVO_TERM_WRITER_ROWS_H_
