// The screen writer's scroll replayer: a BIOS scroll of video memory done
// again on the terminal, where that costs fewer bytes than rewriting the
// window's rows.
//
// Three ways are priced against each other and against rewriting, each
// with the cells it still leaves to write: line delete and insert (the rows
// below the window put back by a second pair where the window ends above
// the last row), a scroll region and index or reverse index, and, for a
// window that does not span whole rows, left and right margins inside a
// scroll region. Whatever is sent, the copy of what the terminal shows is
// moved as the terminal moves it, with the blanks an erase leaves in the
// pen's rendition (unknown where terminals differ); the cursor is unknown
// afterwards.
#ifndef KIVO_TERM_WRITER_SCROLLS_H_
#define KIVO_TERM_WRITER_SCROLLS_H_

#include <limits>
#include <string>

#include "host/machine.h"
#include "term/writer_caps.h"
#include "term/writer_cells.h"
#include "term/writer_costs.h"
#include "term/writer_cursor.h"
#include "term/writer_pen.h"

namespace kivo::writer {

class ScrollReplayer {
 public:
  ScrollReplayer(const TermCaps& caps, const CostModel& costs, const Glyphs& glyphs, Pen& pen,
                 Cursor& cursor)
      : caps_(caps), costs_(costs), glyphs_(glyphs), pen_(pen), cursor_(cursor) {}

  // Replays the scroll s of a frame of frame_rows x frame_cols on the
  // terminal whose cells `shown` holds, if that is cheaper than rewriting
  // the window's rows to what `want` holds; appends the bytes and updates
  // `shown`.
  void replay(std::string& out, const WindowScroll& s, int frame_rows, int frame_cols,
              CellGrid& shown, const CellGrid& want);

 private:
  // The scroll clipped to the terminal and the frame.
  struct Window {
    int top, bottom, left, right, n;
    bool up, whole, full_height;
  };
  // Roughly what rewriting a row of `shown` to `want` costs.
  int estimate_row(const Cell* shown, const Cell* want, int cols) const;
  // The estimate over rows top..bottom, or as far as it takes to exceed
  // `enough`.
  int estimate_rows(const CellGrid& cells, const CellGrid& want, int top, int bottom,
                    int enough = std::numeric_limits<int>::max()) const;
  int lines_cost(const Window& w, int rows) const;
  int region_cost(const Window& w, int rows) const;
  int csr_cost(const Window& w, int rows) const;
  int margins_cost(const Window& w, const CellGrid& shown, const CellGrid& want, Cell fill);
  void by_lines(std::string& out, const Window& w, CellGrid& shown);
  void in_region(std::string& out, const Window& w, CellGrid& shown, bool margins);
  void set_margins(std::string& out, const Window& w) const;
  void reset_margins(std::string& out, int cols) const;

  const TermCaps& caps_;
  const CostModel& costs_;
  const Glyphs& glyphs_;
  Pen& pen_;
  Cursor& cursor_;
  CellGrid scratch_, margins_;  // what the terminal would show after each way
};

}  // namespace kivo::writer

#endif  // KIVO_TERM_WRITER_SCROLLS_H_
