// The screen writer's pen: the terminal's current rendition (colours and
// attributes) and the SGR bytes that change it.
//
// The pen stays as it is between updates; nothing resets it after a write.
// A change goes out as the fewest pieces: attributes that cannot be
// switched off alone (bold, blink, reverse, and underline without rmul)
// reset the rendition first, colours go back to the terminal's own with op
// where the entry has it, and where every piece is of the "CSI ... m" form
// they are joined into one sequence. A blank cell's foreground, bold and
// blink do not show, so the pen that writes a blank keeps them as they are.
//
// The pen also owns what an erase leaves (a line or character erase or
// insert, a scroll): terminals differ in it for coloured or reversed
// renditions where terminfo promises nothing, so before an erase the pen is
// one whose blanks every terminal makes alike.
#ifndef KIVO_TERM_WRITER_PEN_H_
#define KIVO_TERM_WRITER_PEN_H_

#include <string>
#include <vector>

#include "term/writer_caps.h"
#include "term/writer_cells.h"
#include "term/writer_costs.h"

namespace kivo::writer {

class Pen {
 public:
  Pen(const TermCaps& caps, const CostModel& costs) : caps_(caps), costs_(costs) {}

  // The terminal's rendition is not known (it was taken or given back).
  void forget() { known_ = false; }
  bool known() const { return known_; }
  Style style() const { return style_; }

  // Whether the cell can be written in the current rendition.
  bool fits(Cell cell) const {
    if (!known_) return false;
    const Style s = style_of(cell);
    if (is_blank(cell)) return (style_ & kBlankLook) == (s & kBlankLook);
    return style_ == s;
  }
  // The rendition to write the cell in: the cell's own, or for a blank the
  // current one with the blank's look.
  Style for_cell(Cell cell) const {
    const Style s = style_of(cell);
    if (is_blank(cell) && known_)
      return static_cast<Style>((style_ & ~kBlankLook) | (s & kBlankLook));
    return s;
  }
  // The bytes that change the current rendition to `to`.
  const std::string& sgr_bytes(Style to);
  // Appends them, unless the rendition is `to` already.
  void set(std::string& out, Style to);
  // What making the cell writable costs.
  int cost(Cell cell) { return fits(cell) ? 0 : costs_.wire_cost(sgr_bytes(for_cell(cell))); }
  // Some terminals cannot move in standout or underline: the rendition a
  // cursor move needs first.
  void ready_to_move(std::string& out);

  // Whether an erase can leave the cell.
  bool erase_fits(Cell cell) const;
  // What an erase leaves in the current rendition; kUnknown where the
  // terminals differ.
  Cell erased_cell() const;
  // Makes the rendition one whose erase every terminal makes alike and,
  // where it can, one that leaves `fill` (0 when any blank will do).
  void fit_erase(std::string& out, Cell fill);
  // What fit_erase(fill) costs.
  int erase_cost(Cell fill);

 private:
  std::vector<std::string> sgr_pieces(Style to) const;
  std::string joined(const std::vector<std::string>& pieces) const;

  const TermCaps& caps_;
  const CostModel& costs_;
  bool known_ = false;
  Style style_ = 0;
  struct SgrEntry {
    int from;  // -1: rendition unknown
    Style to;
    std::string bytes;
  };
  std::vector<SgrEntry> sgr_cache_;
};

}  // namespace kivo::writer

#endif  // KIVO_TERM_WRITER_PEN_H_
