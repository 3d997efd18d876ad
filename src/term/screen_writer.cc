#include "term/screen_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "term/terminfo.h"

namespace kivo {

using writer::canonical;
using writer::Cell;
using writer::Glyph;
using writer::glyph_of;
using writer::kBgShift;
using writer::kBlank;
using writer::kDefaultColour;
using writer::kNever;
using writer::kPlain;
using writer::kUnknown;
using writer::Param;
using writer::Piece;
using writer::PieceKind;
using writer::Style;
using writer::style_of;

namespace {

constexpr size_t kGreedyPieces = 16;  // more pieces than this go out in row order
// An update in row order hands on its first rows once they come to this
// many bytes: the status line's number and a row of text on a new page.
constexpr size_t kEarlyBytes = 64;

// Alternate-scroll mode: in the alternate screen the terminal sends the
// mouse wheel as Up and Down keys, with no mouse reporting. terminfo names
// no capability for it; the terminal's own setting is saved and restored.
constexpr char kAltScrollOn[] = "\x1b[?1007s\x1b[?1007h";
constexpr char kAltScrollRestore[] = "\x1b[?1007r";

}  // namespace

// --- Set-up --------------------------------------------------------------------

ScreenWriter::ScreenWriter(TermCaps caps, bool utf8, NewlineMode newline)
    : caps_(std::move(caps)),
      costs_(caps_, newline),
      glyphs_(utf8),
      pen_(caps_, costs_),
      cursor_(caps_, costs_, pen_),
      scroller_(caps_, costs_, glyphs_, pen_, cursor_),
      planner_(caps_, costs_, glyphs_, pen_) {
  set_size(kScreenRows, kScreenCols);
}

void ScreenWriter::set_size(int rows, int cols) {
  rows_ = std::clamp(rows, 1, 1000);
  cols_ = std::clamp(cols, 1, 1000);
  shown_.assign(rows_, cols_, kUnknown);
  want_.assign(rows_, cols_, kUnknown);
  wants_known_ = false;
  costs_.set_size(rows_, cols_);
  cursor_.set_size(rows_, cols_);
  planner_.set_cols(cols_);
  valid_ = false;
}

// --- Updating ------------------------------------------------------------------

void ScreenWriter::update(const Frame& frame, std::span<const WindowScroll> scrolls,
                          std::string& out, const SendEarly& send_early) {
  out_ = &out;
  styles_.build(frame.monochrome, caps_.colours);
  frame_rows_ = frame.rows;
  build_wants(frame);
  if (!valid_) {
    clear_screen();
  } else {
    for (const WindowScroll& s : scrolls) {
      scroller_.replay(out, s, frame.rows, frame.cols, shown_, want_);
    }
  }
  plan_and_send(send_early);
  cursor_.show(out, frame.cursor, frame.rows, frame.cols);
  valid_ = true;
  out_ = nullptr;
}

// The frame as the terminal should show it: its cells at the top left,
// blanks in the terminal's own colours beyond it.
void ScreenWriter::build_wants(const Frame& frame) {
  const Cell outside = canonical(kBlank, kPlain);
  glyphs_.set_font(frame.font);
  // A row of the frame that has not changed since the last update wants
  // what it wanted then.
  const size_t frame_cells = static_cast<size_t>(frame.rows) * static_cast<size_t>(frame.cols);
  const size_t frame_bytes = frame_cells * kBytesPerCell;
  const bool same_shape = wants_known_ && last_frame_.size() == frame_bytes &&
                          last_frame_cols_ == frame.cols && styles_.mode() == wants_mode_ &&
                          (frame.plane != nullptr) == !last_plane_.empty();
  const size_t row_bytes = static_cast<size_t>(frame.cols) * kBytesPerCell;
  const size_t row_cells = static_cast<size_t>(frame.cols);
  for (int r = 0; r < rows_; ++r) {
    const auto at = static_cast<size_t>(r);
    if (same_shape && r < frame.rows &&
        std::memcmp(frame.cells + at * row_bytes, last_frame_.data() + at * row_bytes, row_bytes) ==
            0 &&
        (frame.plane == nullptr ||
         std::equal(frame.plane + at * row_cells, frame.plane + (at + 1) * row_cells,
                    last_plane_.begin() + static_cast<std::ptrdiff_t>(at * row_cells)))) {
      continue;
    }
    if (same_shape && r >= frame.rows) continue;  // blank outside the frame, as before
    Cell* want = want_.row(r);
    const int inside = r < frame.rows ? std::min(cols_, frame.cols) : 0;
    if (inside > 0) build_row(frame, r, want);
    std::fill(want + inside, want + cols_, outside);
  }
  last_frame_.assign(frame.cells, frame.cells + frame_bytes);
  if (frame.plane != nullptr) {
    last_plane_.assign(frame.plane, frame.plane + frame_cells);
  } else {
    last_plane_.clear();
  }
  last_frame_cols_ = frame.cols;
  wants_mode_ = styles_.mode();
  wants_known_ = true;
}

// One row of the frame as cells. A plane character shows its text; a wide
// one whose right half is gone (or cut by the terminal's edge) shows as a
// blank, a right half without its character as the PC character beneath.
void ScreenWriter::build_row(const Frame& frame, int r, Cell* want) {
  const Cell outside = canonical(kBlank, kPlain);
  const int inside = std::min(cols_, frame.cols);
  const uint8_t* p = frame.cells + static_cast<size_t>(r) * frame.cols * kBytesPerCell;
  const PlaneChar* plane =
      frame.plane != nullptr ? frame.plane + static_cast<size_t>(r) * frame.cols : nullptr;
  // Most rows hold no plane character: the PC's cells alone.
  bool any_plane = false;
  for (int c = 0; plane != nullptr && c < inside; ++c) any_plane |= plane[c] != kPcChar;
  if (!any_plane) {
    for (int c = 0; c < inside; ++c, p += kBytesPerCell) {
      want[c] = styles_.hidden(p[1]) ? outside : canonical(glyphs_.of(p[0]), styles_.style(p[1]));
    }
    return;
  }
  planner_.set_wide_possible();
  for (int c = 0; c < inside; ++c, p += kBytesPerCell) {
    const Style style = styles_.style(p[1]);
    Glyph glyph = glyphs_.of(p[0]);
    const PlaneChar pc = plane[c];
    if (pc == kWideRightHalf) {
      if (c > 0 && glyph_of(want[c - 1]) >= kFirstPlaneChar &&
          glyphs_.cells(glyph_of(want[c - 1])) == 2) {
        want[c] = canonical(kWideRightHalf, style_of(want[c - 1]));
        continue;
      }
    } else if (pc != kPcChar && !glyphs_.bytes(pc).empty()) {
      const bool whole =
          glyphs_.cells(pc) == 1 || (c + 1 < inside && plane[c + 1] == kWideRightHalf);
      glyph = whole ? pc : kBlank;
    }
    want[c] = styles_.hidden(p[1]) ? outside : canonical(glyph, style);
  }
}

void ScreenWriter::clear_screen() {
  std::fill(shown_.cells.begin(), shown_.cells.end(), kUnknown);
  if (caps_.clear.empty()) {
    cursor_.forget_position();
    return;
  }
  // Clear in the background that most blanks want.
  std::array<int, kDefaultColour + 1> count{};
  for (Cell c : want_.cells) {
    if (pen_.erase_fits(c)) ++count[writer::bg_of(writer::style_of(c))];
  }
  const auto most = std::max_element(count.begin(), count.end());
  Cell fill = 0;
  if (*most > 0) {
    const auto bg = static_cast<Style>(most - count.begin());
    fill = canonical(kBlank, static_cast<Style>(kDefaultColour | bg << kBgShift));
  }
  pen_.fit_erase(*out_, fill);
  costs_.put(*out_, caps_.clear);
  std::fill(shown_.cells.begin(), shown_.cells.end(), pen_.erased_cell());
  cursor_.at(0, 0);
}

// Plans the rows and sends their pieces: the cheapest next where there are
// few, in row order where there are many. Planning a row depends on
// nothing sent before it, so where there are many (certainly so when more
// rows differ than the few, as each gives at least one piece) every row
// goes out as soon as it is planned, and the first of them are handed to
// send_early while the rest is planned.
void ScreenWriter::plan_and_send(const SendEarly& send_early) {
  pieces_.clear();
  int r = 0;
  int differing = 0;
  for (int row = 0; row < rows_ && differing <= static_cast<int>(kGreedyPieces); ++row) {
    differing += std::memcmp(shown_.row(row), want_.row(row), sizeof(Cell) * cols_) != 0;
  }
  if (differing <= static_cast<int>(kGreedyPieces)) {
    while (r < rows_ && pieces_.size() <= kGreedyPieces) {
      planner_.plan(r, shown_.row(r), want_.row(r), pieces_);
      ++r;
    }
    if (pieces_.size() <= kGreedyPieces) {
      send_greedy();
      return;
    }
    for (const Piece& piece : pieces_) run_piece(piece);
  }
  bool sent = false;
  for (; r < rows_; ++r) {
    pieces_.clear();
    planner_.plan(r, shown_.row(r), want_.row(r), pieces_);
    for (const Piece& piece : pieces_) run_piece(piece);
    if (!sent && send_early && out_->size() >= kEarlyBytes) {
      send_early(*out_);
      sent = true;
    }
  }
}

void ScreenWriter::send_greedy() {
  for (size_t left = pieces_.size(); left > 0; --left) {
    const size_t best = cheapest_piece();
    run_piece(pieces_[best]);
    pieces_[best].done = true;
  }
}

// The piece that costs least from where the cursor and pen are now; a row's
// shift goes before its other pieces.
size_t ScreenWriter::cheapest_piece() {
  int best_cost = kNever + 1;
  size_t best = 0;
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const Piece& it = pieces_[i];
    if (it.done) continue;
    if (it.kind != PieceKind::kShift && i > 0) {
      bool waits = false;
      for (size_t j = 0; j < i; ++j) {
        waits |=
            !pieces_[j].done && pieces_[j].kind == PieceKind::kShift && pieces_[j].row == it.row;
      }
      if (waits) continue;
    }
    const int cost = piece_cost(it);
    if (cost < best_cost) {
      best_cost = cost;
      best = i;
    }
  }
  return best;
}

int ScreenWriter::piece_cost(const Piece& piece) {
  switch (piece.kind) {
    case PieceKind::kSegment:
      return cursor_.plan(piece.row, piece.col, true, false).cost +
             pen_.cost(want_.row(piece.row)[piece.col]);
    case PieceKind::kErase:
    case PieceKind::kShift:
      return cursor_.plan(piece.row, piece.col, false, false).cost + pen_.erase_cost(piece.fill);
  }
  return kNever;
}

void ScreenWriter::run_piece(const Piece& piece) {
  if (piece.kind == PieceKind::kSegment) {
    cursor_.move_to(*out_, piece.row, piece.col, true);
    for (int c = piece.col; c < piece.end; ++c) write_cell(piece.row, c);
    return;
  }
  cursor_.move_to(*out_, piece.row, piece.col, false);
  pen_.fit_erase(*out_, piece.fill);
  Cell* row = shown_.row(piece.row);
  if (piece.kind == PieceKind::kErase) {
    costs_.put(*out_, caps_.el);
    std::fill(row + piece.col, row + cols_, pen_.erased_cell());
  } else if (piece.shift > 0) {
    const int k = piece.shift;
    costs_.put_count(*out_, Param::kDch, k);
    std::copy(row + piece.col + k, row + cols_, row + piece.col);
    std::fill(row + cols_ - k, row + cols_, pen_.erased_cell());
  } else {
    const int k = -piece.shift;
    costs_.put_count(*out_, Param::kIch, k);
    std::copy_backward(row + piece.col, row + cols_ - k, row + cols_);
    std::fill(row + piece.col, row + piece.col + k, pen_.erased_cell());
  }
}

void ScreenWriter::write_cell(int row, int col) {
  const Cell cell = want_.row(row)[col];
  if (!pen_.fits(cell)) pen_.set(*out_, pen_.for_cell(cell));
  shown_.row(row)[col] = cell;
  if (col == cols_ - 1 && caps_.am && !caps_.xenl && row == rows_ - 1) {
    // Writing the bottom-right cell would scroll the screen: without a way
    // to switch the wrap off the cell is left as it is.
    // It counts as shown, so that no later update tries again in vain.
    if (caps_.rmam.empty()) return;
    costs_.put(*out_, caps_.rmam);
    out_->append(glyphs_.bytes(writer::glyph_of(cell)));
    costs_.put(*out_, caps_.smam);
    cursor_.at(row, -1);
    return;
  }
  out_->append(glyphs_.bytes(writer::glyph_of(cell)));
  cursor_.wrote_glyph(row, col);
}

// --- Entering and leaving ------------------------------------------------------

void ScreenWriter::forget_terminal() {
  valid_ = false;
  pen_.forget();
  cursor_.forget();
}

void ScreenWriter::enter(std::string& out) {
  if (!caps_.smcup.empty()) {
    terminfo_put(out, terminfo_format(caps_.smcup));
    out += kAltScrollOn;
  }
  forget_terminal();
}

void ScreenWriter::fresh_line_bytes(std::string& out) const {
  // Without an alternate screen the program's last screen stays: the
  // cursor goes to the start of the row below it, scrolling if need be.
  const int last = std::min(frame_rows_, rows_) - 1;
  if (last + 1 < rows_) {
    out += costs_.expand(caps_.cup, last + 1, 0);
  } else {
    out += costs_.expand(caps_.cup, rows_ - 1, 0);
    out += caps_.ind.empty() ? costs_.expand(caps_.cr) : costs_.expand(caps_.ind);
  }
}

void ScreenWriter::leave(std::string& out) {
  if (!pen_.known() || pen_.style() != kPlain) costs_.put(out, caps_.sgr0);
  cursor_.give_back(out);
  if (!caps_.rmcup.empty()) {
    out += kAltScrollRestore;
    costs_.put(out, caps_.rmcup);
  } else {
    fresh_line_bytes(out);
  }
  forget_terminal();
}

std::string ScreenWriter::leave_from_any_state() const {
  // An update may have been cut short inside a scroll region or margins.
  std::string out;
  if (!caps_.csr.empty()) out += costs_.expand(caps_.csr, 0, rows_ - 1);
  if (!caps_.mgc.empty()) {
    out += costs_.expand(caps_.mgc);
  } else if (!caps_.smglr.empty()) {
    out += costs_.expand(caps_.smglr, 0, cols_ - 1);
  }
  out += costs_.expand(caps_.sgr0) + costs_.expand(caps_.cnorm);
  if (!caps_.ss.empty()) out += costs_.expand(caps_.ss, 0);
  if (!caps_.rmcup.empty()) {
    out += kAltScrollRestore;
    out += costs_.expand(caps_.rmcup);
  } else {
    fresh_line_bytes(out);
  }
  return out;
}

}  // namespace kivo
