// The screen writer: brings a terminal from what it shows to a new screen
// image in few bytes, using only the capabilities its terminfo entry gives.
//
// The writer keeps its own copy of the terminal: every cell's glyph and
// look, the cursor (position, visibility, shape) and the current rendition
// (the "pen"), which stays as it is between updates. An update replays the
// BIOS scrolls made since the last one where that pays (writer_scrolls.h),
// plans each row that still differs as pieces (writer_rows.h) and sends
// them, the cheapest next where there are few, in row order where there
// are many, each row as soon as it is planned; then it shows the cursor
// (writer_cursor.h). Its parts:
//
//   writer_caps.h     the capabilities, from terminfo
//   writer_cells.h    the cells, glyphs and looks
//   writer_costs.h    the cost model: bytes per capability, formatted once
//   writer_pen.h      the rendition and SGR, what an erase leaves
//   writer_cursor.h   the cursor: moves by cost, wrap, visibility, shape
//   writer_scrolls.h  the scroll replayer
//   writer_rows.h     the row planner
//
// The writer does no I/O: update(), enter() and leave() append bytes. Every
// capability passes through terminfo's padding-aware output routine, so
// delays come out as pad characters, never as "$<..>" text. Owned by the
// terminal machine; tested by feeding its bytes to a terminal emulator.
#ifndef KIVO_TERM_SCREEN_WRITER_H_
#define KIVO_TERM_SCREEN_WRITER_H_

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "host/machine.h"
#include "term/writer_caps.h"
#include "term/writer_cells.h"
#include "term/writer_costs.h"
#include "term/writer_cursor.h"
#include "term/writer_pen.h"
#include "term/writer_rows.h"
#include "term/writer_scrolls.h"

namespace kivo {

// One screen image as the machine shows it: rows x cols cells of character
// and attribute bytes, the BIOS cursor, and whether the monochrome rules
// apply.
struct Frame {
  int rows = kScreenRows;
  int cols = kScreenCols;
  const uint8_t* cells = nullptr;
  // The character plane beside the cells and its font; none on a display
  // that shows the PC's characters only.
  const PlaneChar* plane = nullptr;
  const PlaneFont* font = nullptr;
  CursorInfo cursor;
  bool monochrome = false;
};

class ScreenWriter {
 public:
  ScreenWriter(TermCaps caps, bool utf8, NewlineMode newline);
  // Not copied: its parts refer to its caps and to each other.
  ScreenWriter(const ScreenWriter&) = delete;
  ScreenWriter& operator=(const ScreenWriter&) = delete;

  // The terminal's size. What it showed is forgotten.
  void set_size(int rows, int cols);
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // Forgets what the terminal shows: the next update repaints it all.
  void invalidate() { valid_ = false; }
  bool valid() const { return valid_; }

  // Takes the terminal for the program's screen (its alternate screen where
  // it has one); the next update repaints it all.
  void enter(std::string& out);
  // Gives the terminal back: the terminal's own rendition, the cursor shown
  // in its default style, the terminal's own screen (or, without an
  // alternate screen, the cursor on a fresh line below the last row used).
  void leave(std::string& out);
  // The same bytes assuming nothing of the terminal's state, for a signal
  // handler that may run at any moment.
  std::string leave_from_any_state() const;

  // Appends the bytes that make the terminal show the frame and its cursor,
  // given the BIOS scrolls made to video memory since the last update.
  // An update of many pieces hands its first rows to send_early, when
  // given, as soon as they are planned (which takes them from `out`), so
  // that they can be on their way while the rest is planned; the bytes are
  // the same either way.
  using SendEarly = std::function<void(std::string&)>;
  void update(const Frame& frame, std::span<const WindowScroll> scrolls, std::string& out,
              const SendEarly& send_early = {});

 private:
  using Piece = writer::Piece;

  void build_wants(const Frame& frame);
  void build_row(const Frame& frame, int r, writer::Cell* want);
  void clear_screen();
  void plan_and_send(const SendEarly& send_early);
  void send_greedy();
  size_t cheapest_piece();
  int piece_cost(const Piece& piece);
  void run_piece(const Piece& piece);
  void write_cell(int row, int col);
  void fresh_line_bytes(std::string& out) const;
  // After the terminal was taken or given back: nothing of it is known.
  void forget_terminal();

  TermCaps caps_;
  writer::CostModel costs_;
  writer::Glyphs glyphs_;
  writer::StyleTable styles_;
  writer::Pen pen_;
  writer::Cursor cursor_;
  writer::ScrollReplayer scroller_;
  writer::RowPlanner planner_;

  int rows_ = 0, cols_ = 0;
  bool valid_ = false;
  writer::CellGrid shown_;             // what the terminal shows
  writer::CellGrid want_;              // the frame as the terminal should show it
  std::vector<uint8_t> last_frame_;    // the cells want_ was built from
  std::vector<PlaneChar> last_plane_;  // and their character plane
  int last_frame_cols_ = 0;
  int wants_mode_ = -1;  // the style table's mode want_ was built with
  bool wants_known_ = false;
  int frame_rows_ = kScreenRows;
  std::vector<Piece> pieces_;  // of the update in progress
  std::string* out_ = nullptr;
};

}  // namespace kivo

#endif  // KIVO_TERM_SCREEN_WRITER_H_
