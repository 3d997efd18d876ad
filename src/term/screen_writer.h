// The screen writer: brings a terminal from what it shows to a new screen
// image in few bytes, using only the capabilities its terminfo entry gives.
//
// The writer keeps its own copy of the terminal: every cell's glyph and
// look, the cursor (position, visibility, shape) and the current rendition
// (the "pen"), which stays as it is between updates. An update compares the
// next image with that copy and, row by row, sends the cheapest of: nothing,
// short moves and the changed runs, an erase to the end of the line, a
// sideways shift of the row (character delete or insert) and a rewrite. The
// BIOS scrolls between two images are replayed on the terminal (line delete
// and insert, or a scroll region and index, or left and right margins for a
// window that does not span whole rows) when that costs fewer bytes than
// rewriting. Colour changes go out as one SGR sequence where the entry's
// colour and attribute capabilities are all of the "CSI ... m" form.
//
// The writer does no I/O: update(), enter() and leave() append bytes. Every
// capability passes through terminfo's padding-aware output routine, so
// delays come out as pad characters, never as "$<..>" text. Owned by the
// terminal machine; tested by feeding its bytes to a terminal emulator.
#ifndef KIVO_TERM_SCREEN_WRITER_H_
#define KIVO_TERM_SCREEN_WRITER_H_

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include "host/machine.h"

namespace kivo {

// How a PC attribute looks on a terminal with `colours` colours (0 for
// none): colour numbers in the terminal's order (0 black, 1 red, 2 green,
// 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, 8..15 their bright forms)
// and the attributes to add. Pure, for tests.
struct CellStyle {
  int fg = 7;
  int bg = 0;
  bool bold = false, underline = false, reverse = false, blink = false, hidden = false;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};
CellStyle cell_style(uint8_t attr, bool monochrome, int colours);

// The DECSCUSR cursor style for a BIOS cursor shape: 3 (blinking underline)
// for a shape of one or two scan lines, 1 (blinking block) otherwise; 0 when
// the shape turns the cursor off.
int cursor_style(uint8_t start_line, uint8_t end_line);

// The capabilities the writer uses: terminfo templates, "" where the entry
// lacks one.
struct TermCaps {
  // Cursor motion.
  std::string cup, hpa, vpa, home, cr, cub1, cuf1, cuu1, cud1, cub, cuf, cuu, cud;
  // Erasing, scrolling and editing.
  std::string clear, el, csr, ind, indn, ri, rin, il, il1, dl, dl1, ich, ich1, dch, dch1;
  // Left and right margins.
  std::string smglp, smgrp, smglr, mgc;
  // Rendition.
  std::string sgr0, setaf, setab, op, bold, smul, rmul, blink, rev;
  // Cursor, screens and margins.
  std::string civis, cnorm, ss, smcup, rmcup, rmam, smam;
  bool am = false;    // writing the last column wraps
  bool xenl = false;  // ... only when the next character comes
  bool bce = false;   // erasing fills with the current background
  bool msgr = true;   // moving is safe in any rendition
  int colours = 0;

  // The capabilities of the terminal terminfo has loaded.
  static TermCaps from_terminfo();
};

// What the tty driver does with a line feed on its way out.
enum class NewlineMode { kLineFeed, kCrLf };

// One screen image as the machine shows it: rows x cols cells of character
// and attribute bytes, the BIOS cursor, and whether the monochrome rules
// apply.
struct Frame {
  int rows = kScreenRows;
  int cols = kScreenCols;
  const uint8_t* cells = nullptr;
  CursorInfo cursor;
  bool monochrome = false;
};

class ScreenWriter {
 public:
  ScreenWriter(TermCaps caps, bool utf8, NewlineMode newline);
  // Not copied: its memo of expanded capabilities points into its own caps.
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
  void update(const Frame& frame, std::span<const WindowScroll> scrolls, std::string& out);

 private:
  using Cell = uint32_t;  // glyph << 16 | style; see screen_writer.cc
  using Style = uint16_t;
  struct Step {
    const std::string* cap = nullptr;
    int p1 = 0, p2 = 0;
    int count = 1;
  };
  // A cursor movement: up to three capabilities, where the cursor ends
  // (-1 unknown), and whether it is the glyph that wraps to the next row.
  struct Move {
    int cost = 0;
    std::array<Step, 3> steps{};
    int n = 0;
    int row = -1, col = -1;
    bool keeps_wrap = false;
    void add(const std::string* cap, int p1 = 0, int p2 = 0, int count = 1) {
      steps[static_cast<size_t>(n++)] = Step{cap, p1, p2, count};
    }
  };
  // A piece of an update: a run of cells [col, end) to write, an erase from
  // col to the end of the row, or a sideways shift of the row at col by
  // `shift` cells (> 0 deleted, < 0 inserted). `fill` is the blank an erase
  // or shift must leave (0 when any will do).
  enum class ItemKind : uint8_t { kSegment, kErase, kShift };
  struct Item {
    ItemKind kind;
    int row, col, end;
    int shift = 0;
    Cell fill = 0;
    bool done = false;
  };
  // Costs of the capabilities without parameters.
  struct Fixed {
    int cr, cub1, cuf1, cuu1, cud1, home, el, ind, ri, dl1, il1, dch1, ich1, mgc;
  };

  // Capabilities as costed output.
  int wire_cost(const std::string& bytes) const;
  // The capability formatted and padded, from a memo of earlier calls (the
  // bytes depend only on the capability and its parameters).
  const std::string& expand(const std::string& cap, int p1 = 0, int p2 = 0) const;
  int fixed_cost(const std::string& cap) const;
  int cap_cost(std::vector<int16_t>& cache, const std::string& cap, int p) const;
  int cup_cost(int row, int col) const;
  int count_cost(std::vector<int16_t>& cache, const std::string& cap, int one, int n) const;
  void put(const std::string& cap, int p1 = 0, int p2 = 0);
  void put_count(const std::string& cap, std::vector<int16_t>& cache, const std::string& one,
                 int one_cost, int n);
  // Deletes or inserts n lines at the cursor.
  void put_lines(bool del, int n);

  // Cells and rendition.
  void build_tables(bool monochrome);
  bool pen_fits(Cell cell) const;
  Style pen_for(Cell cell) const;
  const std::string& sgr_bytes(Style to);
  void set_pen(Style to);
  int pen_cost(Cell cell);
  bool erase_fits(Cell cell) const;
  Cell erased_cell() const;
  void fit_erase(Cell fill);
  int erase_pen_cost(Cell fill);

  // Cursor motion.
  Move plan_move(int row, int col, bool glyph_next, bool any_col) const;
  void move_to(int row, int col, bool glyph_next, bool any_col = false);
  int row_move_estimate(int row) const;

  // Scrolls.
  void replay_scroll(const WindowScroll& s, int frame_rows, int frame_cols);
  int estimate_row(const Cell* shown, const Cell* want) const;
  // The estimate over rows top..bottom, or as far as it takes to exceed
  // `enough`.
  int estimate_rows(int top, int bottom, const std::vector<Cell>& cells,
                    int enough = std::numeric_limits<int>::max()) const;
  void shift_rows(std::vector<Cell>& cells, int top, int bottom, int left, int right, int n,
                  bool up, Cell fill) const;

  // Updating.
  void clear_screen();
  void plan_row(int row);
  void find_runs(const Cell* base, const Cell* want, int limit,
                 std::vector<std::pair<int, int>>& runs) const;
  int runs_cost(const Cell* want, const std::vector<std::pair<int, int>>& runs) const;
  // What writing the row's changed runs costs, roughly.
  int row_cost(const Cell* base, const Cell* want);
  void add_segments(int row, const Cell* want, const std::vector<std::pair<int, int>>& runs);
  int item_cost(const Item& item);
  void run_item(const Item& item);
  void write_cell(int row, int col);
  void finish_cursor(const Frame& f);
  void fresh_line_bytes(std::string& out) const;
  // After the terminal was taken or given back: nothing of it is known.
  void forget_terminal();

  TermCaps caps_;
  bool utf8_;
  NewlineMode newline_;
  bool cud1_returns_ = false;  // cud1 is a line feed that also returns the carriage
  Fixed fixed_{};
  int rows_ = 0, cols_ = 0;
  bool valid_ = false;
  std::vector<Cell> shown_;  // what the terminal shows, rows_ x cols_
  std::vector<Cell> want_;   // the frame as the terminal should show it
  std::vector<uint8_t> last_frame_;  // the cells want_ was built from
  int last_frame_cols_ = 0;
  int wants_mode_ = -1;       // the attribute table want_ was built with
  bool wants_known_ = false;
  int row_ = -1, col_ = -1;  // the cursor, -1 unknown
  bool wrap_ = false;        // the last column was written: the next glyph wraps
  bool pen_known_ = false;
  Style pen_ = 0;
  int visible_ = -1;  // cursor shown 1, hidden 0, unknown -1
  int shape_ = -1;    // the cursor style last sent, -1 unknown
  int frame_rows_ = kScreenRows;
  std::string* out_ = nullptr;

  // Scratch space of an update.
  std::vector<Cell> scratch_, row_buffer_, shifted_, margins_;
  std::vector<std::pair<int, int>> runs_, trial_runs_;
  std::vector<Item> items_;

  int tables_mode_ = -1;  // the monochrome flag the attribute table was built for
  std::array<Style, 256> attr_style_{};
  std::array<bool, 256> attr_hidden_{};
  std::array<uint8_t, 256> glyph_of_{};  // character code -> the glyph it shows
  std::array<std::string, 256> glyph_bytes_;
  std::array<uint8_t, 256> glyph_len_{};  // glyph_bytes_[g].size()
  mutable std::vector<int16_t> cost_hpa_, cost_vpa_, cost_cuf_, cost_cub_, cost_cuu_, cost_cud_,
      cost_cup_, cost_dch_, cost_ich_, cost_dl_, cost_il_, cost_indn_, cost_rin_;
  struct SgrEntry {
    int from;  // -1: pen unknown
    Style to;
    std::string bytes;
  };
  std::vector<SgrEntry> sgr_cache_;
  struct ExpandKey {
    const std::string* cap;
    int p1, p2;
    friend bool operator==(const ExpandKey&, const ExpandKey&) = default;
  };
  struct ExpandHash {
    size_t operator()(const ExpandKey& k) const {
      return std::hash<const void*>()(k.cap) ^ (static_cast<size_t>(k.p1) * 0x9E3779B1u) ^
             (static_cast<size_t>(k.p2) << 16);
    }
  };
  mutable std::unordered_map<ExpandKey, std::string, ExpandHash> expanded_;
};

}  // namespace kivo

#endif  // KIVO_TERM_SCREEN_WRITER_H_
