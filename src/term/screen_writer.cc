#include "term/screen_writer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "host/cp437.h"
#include "term/terminfo.h"

namespace kivo {
namespace {

constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kIntensityBit = 0x08;
// Terminal colour numbers of the PC's colours 0..7 (black, blue, green,
// cyan, red, magenta, brown, light grey).
constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A style packs what a cell looks like: foreground and background colour
// (16 is the terminal's own) and the attributes.
constexpr uint16_t kDefaultColour = 16;
constexpr uint16_t kFgMask = 0x1F;
constexpr int kBgShift = 5;
constexpr uint16_t kBgMask = 0x1F << kBgShift;
constexpr uint16_t kBold = 1 << 10, kUnderline = 1 << 11, kBlink = 1 << 12, kReverse = 1 << 13;
constexpr uint16_t kPlain = kDefaultColour | kDefaultColour << kBgShift;
// What a blank shows: its background, underline and reverse.
constexpr uint16_t kBlankLook = kBgMask | kUnderline | kReverse;

constexpr uint8_t kBlank = 0x20;
constexpr uint32_t kUnknown = 0xFFFFFFFF;  // a cell whose content is not known
constexpr int kNever = 1 << 20;            // the cost of what the terminal cannot do
constexpr int kRepeatMax = 4;              // single-step moves repeated at most this often
constexpr int kRunMoveCost = 5;            // a move's cost where only an estimate is needed
constexpr int kStyleBreakCost = 8;         // an SGR change, estimated
constexpr size_t kGreedyItems = 16;        // more pieces than this go out in row order
constexpr int kShiftMinDiffs = 8;          // rows with fewer changed cells are not shifted
constexpr int kMaxShift = 8;
constexpr size_t kSgrCacheSize = 64;

uint16_t fg_of(uint16_t s) {
  return s & kFgMask;
}
uint16_t bg_of(uint16_t s) {
  return static_cast<uint16_t>((s & kBgMask) >> kBgShift);
}
uint8_t glyph_of(uint32_t cell) {
  return static_cast<uint8_t>(cell >> 16);
}
uint16_t style_of(uint32_t cell) {
  return static_cast<uint16_t>(cell & 0xFFFF);
}
bool is_blank(uint32_t cell) {
  return cell != kUnknown && glyph_of(cell) == kBlank && (style_of(cell) & kReverse) == 0;
}

// Blanks that differ only in what does not show are the same cell.
uint32_t canonical(uint8_t glyph, uint16_t style) {
  if (glyph == kBlank && (style & kReverse) == 0) {
    style = static_cast<uint16_t>((style & ~(kFgMask | kBold | kBlink)) | kDefaultColour);
  }
  return static_cast<uint32_t>(glyph) << 16 | style;
}

// Splits a formatted rendition capability of the form "prefix CSI params m
// suffix" (prefix and suffix holding no CSI, nothing held for padding).
bool split_sgr(const std::string& s, std::string& prefix, std::string& params,
               std::string& suffix) {
  if (s.find("$<") != std::string::npos) return false;
  const size_t csi = s.find("\x1b[");
  if (csi == std::string::npos) return false;
  size_t end = csi + 2;
  while (end < s.size() && (std::isdigit(static_cast<unsigned char>(s[end])) || s[end] == ';')) {
    ++end;
  }
  if (end >= s.size() || s[end] != 'm') return false;
  if (s.find("\x1b[", end) != std::string::npos) return false;
  prefix = s.substr(0, csi);
  params = s.substr(csi + 2, end - csi - 2);
  suffix = s.substr(end + 1);
  return true;
}

}  // namespace

CellStyle cell_style(uint8_t attr, bool monochrome, int colours) {
  CellStyle s;
  s.blink = (attr & kBlinkBit) != 0;
  const int fg = attr & 0x07;
  const int bg = (attr >> 4) & 0x07;
  if (monochrome || colours < 8) {
    // The monochrome adapter knows normal, bright, underlined, reverse and
    // hidden text.
    if (fg == 0 && bg == 7) {
      s.reverse = true;
    } else if (fg == 0 && bg == 0) {
      s.hidden = true;
      s.blink = false;
    } else if (fg == 1 && bg == 0) {
      s.underline = true;
    }
    s.bold = !s.hidden && (attr & kIntensityBit) != 0;
    return s;
  }
  s.fg = kTerminalColour[fg];
  if ((attr & kIntensityBit) != 0) {
    if (colours >= 16) {
      s.fg += 8;
    } else {
      s.bold = true;
    }
  }
  s.bg = kTerminalColour[bg];
  return s;
}

int cursor_style(uint8_t start_line, uint8_t end_line) {
  if ((start_line & kCursorOffBit) != 0) return 0;
  const int start = start_line & 0x1F;
  const int end = end_line & 0x1F;
  return end >= start && end - start <= 1 ? 3 : 1;
}

TermCaps TermCaps::from_terminfo() {
  TermCaps c;
  struct Named {
    std::string TermCaps::*field;
    const char* name;
  };
  static const Named kStrings[] = {
      {&TermCaps::cup, "cup"},     {&TermCaps::hpa, "hpa"},     {&TermCaps::vpa, "vpa"},
      {&TermCaps::home, "home"},   {&TermCaps::cr, "cr"},       {&TermCaps::cub1, "cub1"},
      {&TermCaps::cuf1, "cuf1"},   {&TermCaps::cuu1, "cuu1"},   {&TermCaps::cud1, "cud1"},
      {&TermCaps::cub, "cub"},     {&TermCaps::cuf, "cuf"},     {&TermCaps::cuu, "cuu"},
      {&TermCaps::cud, "cud"},     {&TermCaps::clear, "clear"}, {&TermCaps::el, "el"},
      {&TermCaps::csr, "csr"},     {&TermCaps::ind, "ind"},     {&TermCaps::indn, "indn"},
      {&TermCaps::ri, "ri"},       {&TermCaps::rin, "rin"},     {&TermCaps::il, "il"},
      {&TermCaps::il1, "il1"},     {&TermCaps::dl, "dl"},       {&TermCaps::dl1, "dl1"},
      {&TermCaps::ich, "ich"},     {&TermCaps::ich1, "ich1"},   {&TermCaps::dch, "dch"},
      {&TermCaps::dch1, "dch1"},   {&TermCaps::smglp, "smglp"}, {&TermCaps::smgrp, "smgrp"},
      {&TermCaps::smglr, "smglr"}, {&TermCaps::mgc, "mgc"},     {&TermCaps::sgr0, "sgr0"},
      {&TermCaps::setaf, "setaf"}, {&TermCaps::setab, "setab"}, {&TermCaps::op, "op"},
      {&TermCaps::bold, "bold"},   {&TermCaps::smul, "smul"},   {&TermCaps::rmul, "rmul"},
      {&TermCaps::blink, "blink"}, {&TermCaps::rev, "rev"},     {&TermCaps::civis, "civis"},
      {&TermCaps::cnorm, "cnorm"}, {&TermCaps::ss, "Ss"},       {&TermCaps::smcup, "smcup"},
      {&TermCaps::rmcup, "rmcup"}, {&TermCaps::rmam, "rmam"},   {&TermCaps::smam, "smam"},
  };
  for (const Named& n : kStrings) c.*n.field = terminfo_string(n.name);
  c.am = terminfo_flag("am");
  c.xenl = terminfo_flag("xenl");
  c.bce = terminfo_flag("bce");
  c.msgr = terminfo_flag("msgr");
  c.colours = std::max(0, terminfo_number("colors"));
  return c;
}

// --- Set-up --------------------------------------------------------------------

ScreenWriter::ScreenWriter(TermCaps caps, bool utf8, NewlineMode newline)
    : caps_(std::move(caps)), utf8_(utf8), newline_(newline) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<uint8_t>(code);
    if (utf8_) {
      glyph_of_[c] = cp437_glyph(c) == U' ' ? kBlank : c;
      append_utf8(glyph_bytes_[c], cp437_glyph(c));
    } else {
      glyph_of_[c] = static_cast<uint8_t>(cp437_ascii(c));
      glyph_bytes_[c] = std::string(1, static_cast<char>(c));
    }
  }
  for (int g = 0; g < 256; ++g) glyph_len_[static_cast<size_t>(g)] =
      static_cast<uint8_t>(glyph_bytes_[static_cast<size_t>(g)].size());
  cud1_returns_ = caps_.cud1 == "\n" && newline_ == NewlineMode::kCrLf;
  fixed_.cr = fixed_cost(caps_.cr);
  fixed_.cub1 = fixed_cost(caps_.cub1);
  fixed_.cuf1 = fixed_cost(caps_.cuf1);
  fixed_.cuu1 = fixed_cost(caps_.cuu1);
  fixed_.cud1 = fixed_cost(caps_.cud1);
  fixed_.home = fixed_cost(caps_.home);
  fixed_.el = fixed_cost(caps_.el);
  fixed_.ind = fixed_cost(caps_.ind);
  fixed_.ri = fixed_cost(caps_.ri);
  fixed_.dl1 = fixed_cost(caps_.dl1);
  fixed_.il1 = fixed_cost(caps_.il1);
  fixed_.dch1 = fixed_cost(caps_.dch1);
  fixed_.ich1 = fixed_cost(caps_.ich1);
  fixed_.mgc = fixed_cost(caps_.mgc);
  set_size(kScreenRows, kScreenCols);
}

void ScreenWriter::set_size(int rows, int cols) {
  rows_ = std::clamp(rows, 1, 1000);
  cols_ = std::clamp(cols, 1, 1000);
  const size_t cells = static_cast<size_t>(rows_) * static_cast<size_t>(cols_);
  shown_.assign(cells, kUnknown);
  want_.assign(cells, kUnknown);
  wants_known_ = false;
  scratch_.assign(cells, kUnknown);
  row_buffer_.assign(static_cast<size_t>(cols_), kUnknown);
  cost_cup_.clear();
  valid_ = false;
  row_ = col_ = -1;
  wrap_ = false;
}

// --- Costed output ---------------------------------------------------------------

int ScreenWriter::wire_cost(const std::string& bytes) const {
  int n = static_cast<int>(bytes.size());
  // The tty driver sends a carriage return with every line feed.
  if (newline_ == NewlineMode::kCrLf)
    n += static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
  return n;
}

const std::string& ScreenWriter::expand(const std::string& cap, int p1, int p2) const {
  const auto [it, added] = expanded_.try_emplace(ExpandKey{&cap, p1, p2});
  if (added) terminfo_put(it->second, terminfo_format(cap, p1, p2));
  return it->second;
}

int ScreenWriter::fixed_cost(const std::string& cap) const {
  return cap.empty() ? kNever : wire_cost(expand(cap));
}

int ScreenWriter::cap_cost(std::vector<int16_t>& cache, const std::string& cap, int p) const {
  if (cap.empty() || p < 0) return kNever;
  const auto i = static_cast<size_t>(p);
  if (i >= cache.size()) cache.resize(i + 1, -1);
  if (cache[i] < 0) cache[i] = static_cast<int16_t>(std::min(wire_cost(expand(cap, p)), 30000));
  return cache[i];
}

int ScreenWriter::cup_cost(int row, int col) const {
  if (caps_.cup.empty()) return kNever;
  const auto i = static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col);
  if (cost_cup_.size() != shown_.size()) cost_cup_.assign(shown_.size(), -1);
  if (cost_cup_[i] < 0) {
    cost_cup_[i] = static_cast<int16_t>(std::min(wire_cost(expand(caps_.cup, row, col)), 30000));
  }
  return cost_cup_[i];
}

// The cheaper of a parameterised capability and its one-step form repeated.
int ScreenWriter::count_cost(std::vector<int16_t>& cache, const std::string& cap, int one,
                             int n) const {
  const int repeated = one >= kNever ? kNever : one * n;
  return std::min(cap_cost(cache, cap, n), repeated);
}

void ScreenWriter::put(const std::string& cap, int p1, int p2) {
  if (!cap.empty()) out_->append(expand(cap, p1, p2));
}

void ScreenWriter::put_count(const std::string& cap, std::vector<int16_t>& cache,
                             const std::string& one, int one_cost, int n) {
  if (one_cost < kNever && one_cost * n <= cap_cost(cache, cap, n)) {
    for (int i = 0; i < n; ++i) put(one);
  } else {
    put(cap, n);
  }
}

void ScreenWriter::put_lines(bool del, int n) {
  if (del) {
    put_count(caps_.dl, cost_dl_, caps_.dl1, fixed_.dl1, n);
  } else {
    put_count(caps_.il, cost_il_, caps_.il1, fixed_.il1, n);
  }
}

// --- Cells and rendition ---------------------------------------------------------

void ScreenWriter::build_tables(bool monochrome) {
  if (tables_mode_ == static_cast<int>(monochrome)) return;
  tables_mode_ = static_cast<int>(monochrome);
  const bool mono = monochrome || caps_.colours < 8;
  for (int a = 0; a < 256; ++a) {
    const CellStyle s = cell_style(static_cast<uint8_t>(a), mono, caps_.colours);
    uint16_t st = mono ? kPlain : static_cast<uint16_t>(s.fg | s.bg << kBgShift);
    if (s.bold) st |= kBold;
    if (s.underline) st |= kUnderline;
    if (s.blink) st |= kBlink;
    if (s.reverse) st |= kReverse;
    attr_style_[static_cast<size_t>(a)] = st;
    attr_hidden_[static_cast<size_t>(a)] = s.hidden;
  }
}

bool ScreenWriter::pen_fits(Cell cell) const {
  if (!pen_known_) return false;
  const Style s = style_of(cell);
  if (is_blank(cell)) return (pen_ & kBlankLook) == (s & kBlankLook);
  return pen_ == s;
}

ScreenWriter::Style ScreenWriter::pen_for(Cell cell) const {
  const Style s = style_of(cell);
  if (is_blank(cell) && pen_known_) {
    return static_cast<Style>((pen_ & ~kBlankLook) | (s & kBlankLook));
  }
  return s;
}

const std::string& ScreenWriter::sgr_bytes(Style to) {
  const int from = pen_known_ ? pen_ : -1;
  for (const SgrEntry& e : sgr_cache_) {
    if (e.from == from && e.to == to) return e.bytes;
  }
  if (sgr_cache_.size() >= kSgrCacheSize) sgr_cache_.clear();

  Style cur = pen_known_ ? pen_ : kPlain;
  const Style dropped = static_cast<Style>(cur & ~to);
  const bool to_default_colour = (fg_of(to) == kDefaultColour && fg_of(cur) != kDefaultColour) ||
                                 (bg_of(to) == kDefaultColour && bg_of(cur) != kDefaultColour);
  const bool reset = !pen_known_ || (dropped & (kBold | kBlink | kReverse)) != 0 ||
                     ((dropped & kUnderline) != 0 && caps_.rmul.empty()) ||
                     (to_default_colour && caps_.op.empty());
  std::vector<std::string> pieces;
  if (reset) {
    pieces.push_back(terminfo_format(caps_.sgr0));
    cur = kPlain;
  }
  if ((cur & kUnderline) != 0 && (to & kUnderline) == 0)
    pieces.push_back(terminfo_format(caps_.rmul));
  const std::pair<Style, const std::string*> flags[] = {{kBold, &caps_.bold},
                                                        {kUnderline, &caps_.smul},
                                                        {kBlink, &caps_.blink},
                                                        {kReverse, &caps_.rev}};
  for (const auto& [flag, cap] : flags) {
    if ((to & flag) != 0 && (cur & flag) == 0) pieces.push_back(terminfo_format(*cap));
  }
  int cur_fg = fg_of(cur), cur_bg = bg_of(cur);
  if (!reset && to_default_colour) {
    pieces.push_back(terminfo_format(caps_.op));
    cur_fg = cur_bg = kDefaultColour;
  }
  if (fg_of(to) != cur_fg && fg_of(to) != kDefaultColour) {
    pieces.push_back(terminfo_format(caps_.setaf, fg_of(to)));
  }
  if (bg_of(to) != cur_bg && bg_of(to) != kDefaultColour) {
    pieces.push_back(terminfo_format(caps_.setab, bg_of(to)));
  }
  std::erase_if(pieces, [](const std::string& p) { return p.empty(); });

  // One SGR sequence where every piece is one.
  std::string bytes;
  std::string prefixes, params, suffixes;
  bool merged = pieces.size() > 1;
  for (const std::string& p : pieces) {
    std::string pre, par, suf;
    if (!merged || !split_sgr(p, pre, par, suf)) {
      merged = false;
      break;
    }
    prefixes += pre;
    if (!params.empty()) params += ';';
    params += par.empty() ? "0" : par;
    suffixes += suf;
  }
  if (merged) {
    terminfo_put(bytes, prefixes + "\x1b[" + params + "m" + suffixes);
  } else {
    for (const std::string& p : pieces) terminfo_put(bytes, p);
  }
  sgr_cache_.push_back(SgrEntry{from, to, std::move(bytes)});
  return sgr_cache_.back().bytes;
}

void ScreenWriter::set_pen(Style to) {
  if (pen_known_ && pen_ == to) return;
  out_->append(sgr_bytes(to));
  pen_ = to;
  pen_known_ = true;
}

int ScreenWriter::pen_cost(Cell cell) {
  return pen_fits(cell) ? 0 : wire_cost(sgr_bytes(pen_for(cell)));
}

bool ScreenWriter::erase_fits(Cell cell) const {
  return is_blank(cell) && (style_of(cell) & kUnderline) == 0 &&
         (caps_.bce || bg_of(style_of(cell)) == kDefaultColour);
}

ScreenWriter::Cell ScreenWriter::erased_cell() const {
  if (!caps_.bce) return canonical(kBlank, kPlain);
  if (!pen_known_ || (pen_ & (kUnderline | kReverse)) != 0) return kUnknown;
  return canonical(kBlank, static_cast<Style>(pen_ & kBgMask));
}

// Terminals differ in what an erase leaves with a coloured or reversed
// rendition where terminfo promises nothing: before any erase, line or
// character insert or delete and scroll the rendition is one whose blanks
// every terminal makes alike, and where it can, the blank `fill`.
void ScreenWriter::fit_erase(Cell fill) {
  if (!caps_.bce) {
    set_pen(kPlain);
  } else if (fill != 0 && fill != kUnknown) {
    if (erased_cell() != fill) set_pen(pen_for(fill));
  } else if (!pen_known_ || (pen_ & (kUnderline | kReverse)) != 0) {
    set_pen(pen_known_ ? static_cast<Style>(pen_ & ~(kUnderline | kReverse)) : kPlain);
  }
}

int ScreenWriter::erase_pen_cost(Cell fill) {
  if (!caps_.bce) return pen_known_ && pen_ == kPlain ? 0 : wire_cost(sgr_bytes(kPlain));
  if (fill == 0 || fill == kUnknown || erased_cell() == fill) return 0;
  return wire_cost(sgr_bytes(pen_for(fill)));
}

// --- Cursor motion -------------------------------------------------------------

ScreenWriter::Move ScreenWriter::plan_move(int row, int col, bool glyph_next, bool any_col) const {
  Move best;
  best.cost = kNever;
  const bool row_known = row_ >= 0;
  const bool col_known = col_ >= 0 && !wrap_;
  if (row_known && row_ == row && (any_col || (col_known && col_ == col))) {
    best.cost = 0;
    best.row = row;
    best.col = col_known ? col_ : -1;
    return best;
  }
  // A glyph written after the last column lands at the start of the next row.
  if (glyph_next && wrap_ && caps_.am && caps_.xenl && row == row_ + 1 && col == 0 && row < rows_) {
    best.cost = 0;
    best.row = row_;
    best.col = cols_ - 1;
    best.keeps_wrap = true;
    return best;
  }
  if (int c = cup_cost(row, col); c < best.cost) {
    best = Move{};
    best.cost = c;
    best.add(&caps_.cup, row, col);
    best.row = row;
    best.col = col;
  }
  if (row == 0 && col == 0 && fixed_.home < best.cost) {
    best = Move{};
    best.cost = fixed_.home;
    best.add(&caps_.home);
    best.row = best.col = 0;
  }

  // A vertical step, then a horizontal one.
  struct Part {
    int cost;
    const std::string* cap;
    int p, count;
    int col_after;  // -1 unknown
  };
  std::array<Part, 5> vertical{};
  int nv = 0;
  const int col_now = col_known ? col_ : -1;
  if (row_known && row_ == row)
    vertical[static_cast<size_t>(nv++)] = Part{0, nullptr, 0, 0, col_now};
  vertical[static_cast<size_t>(nv++)] =
      Part{cap_cost(cost_vpa_, caps_.vpa, row), &caps_.vpa, row, 1, col_now};
  if (row_known && row < row_) {
    const int k = row_ - row;
    vertical[static_cast<size_t>(nv++)] =
        Part{cap_cost(cost_cuu_, caps_.cuu, k), &caps_.cuu, k, 1, col_now};
    if (k <= kRepeatMax && fixed_.cuu1 < kNever) {
      vertical[static_cast<size_t>(nv++)] = Part{fixed_.cuu1 * k, &caps_.cuu1, 0, k, col_now};
    }
  } else if (row_known && row > row_) {
    const int k = row - row_;
    vertical[static_cast<size_t>(nv++)] =
        Part{cap_cost(cost_cud_, caps_.cud, k), &caps_.cud, k, 1, col_now};
    if (k <= kRepeatMax && fixed_.cud1 < kNever) {
      vertical[static_cast<size_t>(nv++)] =
          Part{fixed_.cud1 * k, &caps_.cud1, 0, k, cud1_returns_ ? 0 : col_now};
    }
  }
  for (int v = 0; v < nv; ++v) {
    const Part& vp = vertical[static_cast<size_t>(v)];
    if (vp.cost >= best.cost) continue;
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
      m.col = any_col && cap == nullptr ? vp.col_after : col;
      best = m;
    };
    const int c0 = vp.col_after;
    if (any_col || c0 == col) consider(0, nullptr, 0, 1);
    consider(cap_cost(cost_hpa_, caps_.hpa, col), &caps_.hpa, col, 1);
    if (col == 0) {
      consider(fixed_.cr, &caps_.cr, 0, 1);
    } else if (fixed_.cr < kNever) {
      consider(fixed_.cr + cap_cost(cost_cuf_, caps_.cuf, col), &caps_.cr, 0, 1, &caps_.cuf, col);
      if (col <= kRepeatMax && fixed_.cuf1 < kNever) {
        consider(fixed_.cr + fixed_.cuf1 * col, &caps_.cr, 0, 1, &caps_.cuf1, 0, col);
      }
    }
    if (c0 >= 0 && col < c0) {
      const int k = c0 - col;
      consider(cap_cost(cost_cub_, caps_.cub, k), &caps_.cub, k, 1);
      if (k <= kRepeatMax && fixed_.cub1 < kNever) consider(fixed_.cub1 * k, &caps_.cub1, 0, k);
    } else if (c0 >= 0 && col > c0) {
      const int k = col - c0;
      consider(cap_cost(cost_cuf_, caps_.cuf, k), &caps_.cuf, k, 1);
      if (k <= kRepeatMax && fixed_.cuf1 < kNever) consider(fixed_.cuf1 * k, &caps_.cuf1, 0, k);
    }
  }
  return best;
}

void ScreenWriter::move_to(int row, int col, bool glyph_next, bool any_col) {
  const Move m = plan_move(row, col, glyph_next, any_col);
  if (m.keeps_wrap) return;
  // Some terminals cannot move in standout or underline.
  if (!caps_.msgr && m.n > 0 && pen_known_ &&
      (pen_ & (kBold | kUnderline | kBlink | kReverse)) != 0) {
    set_pen(kPlain);
  }
  for (int i = 0; i < m.n; ++i) {
    const Step& s = m.steps[static_cast<size_t>(i)];
    for (int k = 0; k < s.count; ++k) put(*s.cap, s.p1, s.p2);
  }
  row_ = m.row;
  col_ = m.col;
  wrap_ = false;
}

// --- Scrolls -------------------------------------------------------------------

int ScreenWriter::estimate_row(const Cell* shown, const Cell* want) const {
  if (std::equal(shown, shown + cols_, want)) return 0;  // most rows, after a scroll
  int cost = 0;
  bool in_run = false;
  for (int c = 0; c < cols_; ++c) {
    if (shown[c] != want[c]) {
      cost += glyph_len_[glyph_of(want[c])];
      if (!in_run) cost += kRunMoveCost;
      in_run = true;
    } else {
      in_run = false;
    }
  }
  return cost;
}

int ScreenWriter::estimate_rows(int top, int bottom, const std::vector<Cell>& cells,
                                int enough) const {
  int cost = 0;
  for (int r = top; r <= bottom && cost <= enough; ++r) {
    const size_t at = static_cast<size_t>(r) * static_cast<size_t>(cols_);
    cost += estimate_row(cells.data() + at, want_.data() + at);
  }
  return cost;
}

void ScreenWriter::shift_rows(std::vector<Cell>& cells, int top, int bottom, int left, int right,
                              int n, bool up, Cell fill) const {
  const auto width = static_cast<size_t>(right - left + 1);
  auto at = [&](int r) {
    return cells.begin() +
           static_cast<std::ptrdiff_t>(static_cast<size_t>(r) * static_cast<size_t>(cols_) +
                                       static_cast<size_t>(left));
  };
  if (up) {
    for (int r = top; r + n <= bottom; ++r) std::copy_n(at(r + n), width, at(r));
    for (int r = std::max(top, bottom - n + 1); r <= bottom; ++r) std::fill_n(at(r), width, fill);
  } else {
    for (int r = bottom; r - n >= top; --r) std::copy_n(at(r - n), width, at(r));
    for (int r = top; r < std::min(bottom + 1, top + n); ++r) std::fill_n(at(r), width, fill);
  }
}

int ScreenWriter::row_move_estimate(int row) const {
  return std::min(cap_cost(cost_vpa_, caps_.vpa, row), cup_cost(row, 0));
}

void ScreenWriter::replay_scroll(const WindowScroll& s, int frame_rows, int frame_cols) {
  const int top = s.top;
  const int bottom = std::min({static_cast<int>(s.bottom), rows_ - 1, frame_rows - 1});
  const int left = s.left;
  const int right = std::min(static_cast<int>(s.right), cols_ - 1);
  const int n = s.lines;
  if (top > bottom || left > right || n <= 0 || n > bottom - top) return;
  const bool whole = left == 0 && right >= std::min(cols_, frame_cols) - 1;
  const bool full_height = top == 0 && bottom == rows_ - 1;
  const Cell fill = erased_cell();

  scratch_ = shown_;
  shift_rows(scratch_, top, bottom, 0, cols_ - 1, n, s.up, fill);
  const int moved_whole = estimate_rows(top, bottom, scratch_);

  // Line delete and insert: the rows below the window are put back.
  const int dl_cost = count_cost(cost_dl_, caps_.dl, fixed_.dl1, n);
  const int il_cost = count_cost(cost_il_, caps_.il, fixed_.il1, n);
  int by_lines = kNever;
  if (bottom == rows_ - 1) {
    by_lines = row_move_estimate(top) + (s.up ? dl_cost : il_cost);
  } else {
    by_lines = row_move_estimate(top) + row_move_estimate(bottom - n + 1) + dl_cost + il_cost;
  }
  // A scroll region and index.
  const int csr_cost = full_height ? 0
                                   : wire_cost(expand(caps_.csr, top, bottom)) +
                                         wire_cost(expand(caps_.csr, 0, rows_ - 1));
  const int index_cost = s.up ? count_cost(cost_indn_, caps_.indn, fixed_.ind, n)
                              : count_cost(cost_rin_, caps_.rin, fixed_.ri, n);
  int by_region = kNever;
  if ((full_height || !caps_.csr.empty()) && index_cost < kNever) {
    by_region = csr_cost + row_move_estimate(s.up ? bottom : top) + index_cost;
  }
  // Left and right margins keep the columns beside the window in place.
  int by_margins = kNever;
  int moved_in_margins = kNever;
  const bool has_margins =
      (!caps_.smglr.empty() || (!caps_.smglp.empty() && !caps_.smgrp.empty())) &&
      (!caps_.mgc.empty() || !caps_.smglr.empty());
  if (!whole && has_margins && (full_height || !caps_.csr.empty()) &&
      (s.up ? dl_cost : il_cost) < kNever) {
    const std::string set = !caps_.smglr.empty()
                                ? expand(caps_.smglr, left, right)
                                : expand(caps_.smglp, left) + expand(caps_.smgrp, right);
    const int reset =
        !caps_.mgc.empty() ? fixed_.mgc : wire_cost(expand(caps_.smglr, 0, cols_ - 1));
    by_margins =
        csr_cost + wire_cost(set) + reset + cup_cost(top, left) + (s.up ? dl_cost : il_cost);
    margins_ = shown_;
    shift_rows(margins_, top, bottom, left, right, n, s.up, fill);
    moved_in_margins = estimate_rows(top, bottom, margins_);
  }

  const int lines_total = by_lines + moved_whole;
  const int region_total = by_region + moved_whole;
  const int margins_total = by_margins + moved_in_margins;
  const int best = std::min({lines_total, region_total, margins_total});
  // Rewriting in place wins unless it costs more than the best scroll.
  if (best >= estimate_rows(top, bottom, shown_, best)) return;

  fit_erase(0);
  if (best == lines_total) {
    // Deleting n lines at a row moves the rows below it up to the screen's
    // bottom; inserting moves them down. Up: delete at the top (and insert
    // below the window); down: delete at the bottom of the window, then
    // insert at its top.
    auto lines_at = [&](int row, bool del) {
      move_to(row, 0, false, true);
      put_lines(del, n);
      shift_rows(shown_, row, rows_ - 1, 0, cols_ - 1, n, del, erased_cell());
      col_ = -1;
    };
    if (bottom == rows_ - 1) {
      lines_at(top, s.up);
    } else {
      lines_at(s.up ? top : bottom - n + 1, true);
      lines_at(s.up ? bottom - n + 1 : top, false);
    }
    return;
  }

  if (!full_height) {
    put(caps_.csr, top, bottom);
    row_ = col_ = -1;
    wrap_ = false;
  }
  if (best == region_total) {
    move_to(s.up ? bottom : top, 0, false, true);
    if (s.up) {
      put_count(caps_.indn, cost_indn_, caps_.ind, fixed_.ind, n);
    } else {
      put_count(caps_.rin, cost_rin_, caps_.ri, fixed_.ri, n);
    }
    shift_rows(shown_, top, bottom, 0, cols_ - 1, n, s.up, erased_cell());
  } else {
    if (!caps_.smglr.empty()) {
      put(caps_.smglr, left, right);
    } else {
      put(caps_.smglp, left);
      put(caps_.smgrp, right);
    }
    row_ = col_ = -1;  // setting margins homes the cursor
    wrap_ = false;
    move_to(top, left, false);
    put_lines(s.up, n);
    shift_rows(shown_, top, bottom, left, right, n, s.up, erased_cell());
    if (!caps_.mgc.empty()) {
      put(caps_.mgc);
    } else {
      put(caps_.smglr, 0, cols_ - 1);
    }
  }
  if (!full_height) put(caps_.csr, 0, rows_ - 1);
  row_ = col_ = -1;
  wrap_ = false;
}

// --- Updating ------------------------------------------------------------------

void ScreenWriter::clear_screen() {
  std::fill(shown_.begin(), shown_.end(), kUnknown);
  wrap_ = false;
  if (caps_.clear.empty()) {
    row_ = col_ = -1;
    return;
  }
  // Clear in the background that most blanks want.
  std::array<int, kDefaultColour + 1> count{};
  for (Cell c : want_) {
    if (erase_fits(c)) ++count[bg_of(style_of(c))];
  }
  const auto most = std::max_element(count.begin(), count.end());
  Cell fill = 0;
  if (*most > 0) {
    const auto bg = static_cast<Style>(most - count.begin());
    fill = canonical(kBlank, static_cast<Style>(kDefaultColour | bg << kBgShift));
  }
  fit_erase(fill);
  put(caps_.clear);
  std::fill(shown_.begin(), shown_.end(), erased_cell());
  row_ = col_ = 0;
}

void ScreenWriter::find_runs(const Cell* base, const Cell* want, int limit,
                             std::vector<std::pair<int, int>>& runs) const {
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
          gap += glyph_len_[glyph_of(want[g])];
          if ((style_of(want[g]) & ~kFgMask) != (style_of(want[g - 1]) & ~kFgMask)) {
            gap += kStyleBreakCost;
          }
        }
        const int jump = std::min(cap_cost(cost_cuf_, caps_.cuf, next - end),
                                  cap_cost(cost_hpa_, caps_.hpa, next));
        if (gap > jump) break;
      }
      end = next + 1;
    }
    runs.emplace_back(start, end);
    c = end;
    while (c < limit && base[c] == want[c]) ++c;
  }
}

int ScreenWriter::runs_cost(const Cell* want, const std::vector<std::pair<int, int>>& runs) const {
  int cost = 0;
  for (const auto& [a, b] : runs) {
    cost += kRunMoveCost;
    for (int c = a; c < b; ++c) cost += glyph_len_[glyph_of(want[c])];
  }
  return cost;
}

int ScreenWriter::row_cost(const Cell* base, const Cell* want) {
  find_runs(base, want, cols_, trial_runs_);
  return runs_cost(want, trial_runs_);
}

void ScreenWriter::add_segments(int row, const Cell* want,
                                const std::vector<std::pair<int, int>>& runs) {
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
      items_.push_back(Item{ItemKind::kSegment, row, start, c});
      start = c;
      look = s;
      full = !is_blank(want[c]);
    }
    items_.push_back(Item{ItemKind::kSegment, row, start, b});
  }
}

void ScreenWriter::plan_row(int row) {
  const size_t at = static_cast<size_t>(row) * static_cast<size_t>(cols_);
  const Cell* shown = shown_.data() + at;
  const Cell* want = want_.data() + at;
  if (std::equal(shown, shown + cols_, want)) return;  // most rows of most updates
  int first = 0;
  while (shown[first] == want[first]) ++first;
  int diffs = 0;
  for (int c = first; c < cols_; ++c) diffs += shown[c] != want[c];

  // A sideways shift of the row's cells from the first change on.
  const Cell* base = shown;
  const bool can_delete = !caps_.dch.empty() || !caps_.dch1.empty();
  const bool can_insert = !caps_.ich.empty() || !caps_.ich1.empty();
  if (diffs >= kShiftMinDiffs && (can_delete || can_insert)) {
    int best = row_cost(shown, want);
    int best_k = 0;
    Cell best_fill = 0;
    std::vector<Cell>& trial = row_buffer_;
    std::vector<Cell> kept;
    for (int k = 1; k <= kMaxShift && first + k < cols_; ++k) {
      for (int dir = 0; dir < 2; ++dir) {
        const bool del = dir == 0;
        if (del ? !can_delete : !can_insert) continue;
        const int opened = del ? cols_ - k : first;  // where the k blanks appear
        Cell fill = want[opened];
        for (int c = opened; c < opened + k; ++c) {
          if (want[c] != fill) fill = kUnknown;
        }
        if (fill != kUnknown && !erase_fits(fill)) fill = kUnknown;
        const int op = del ? count_cost(cost_dch_, caps_.dch, fixed_.dch1, k)
                           : count_cost(cost_ich_, caps_.ich, fixed_.ich1, k);
        // Every cell the shifted row still gets wrong costs at least a
        // byte: a shift that cannot beat the best so far is not priced.
        int wrong = k;  // the opened cells, unless their blank is right
        if (fill != kUnknown) wrong = 0;
        if (del) {
          for (int c = first; c < cols_ - k; ++c) wrong += shown[c + k] != want[c];
        } else {
          for (int c = first + k; c < cols_; ++c) wrong += shown[c - k] != want[c];
        }
        // A shift is worth pricing only where it puts right at least half
        // of the cells that differ (a sideways step puts right nearly all);
        // then only if it can beat the best so far.
        if (wrong * 2 > diffs || op + kRunMoveCost + wrong >= best) continue;
        std::copy(shown, shown + cols_, trial.begin());
        if (del) {
          std::copy(shown + first + k, shown + cols_, trial.begin() + first);
        } else {
          std::copy_backward(shown + first, shown + cols_ - k, trial.begin() + cols_);
        }
        std::fill_n(trial.begin() + opened, k, fill);
        const int cost = op + kRunMoveCost + row_cost(trial.data(), want);
        if (cost < best) {
          best = cost;
          best_k = del ? k : -k;
          best_fill = fill == kUnknown ? 0 : fill;
          kept = trial;
        }
      }
    }
    if (best_k != 0) {
      items_.push_back(Item{ItemKind::kShift, row, first, first, best_k, best_fill});
      shifted_ = std::move(kept);
      // Cells the shift opens are planned as unknown unless their blank is
      // guaranteed.
      if (best_fill == 0) {
        const int k = best_k > 0 ? best_k : -best_k;
        const int opened = best_k > 0 ? cols_ - k : first;
        std::fill_n(shifted_.begin() + opened, k, kUnknown);
      }
      base = shifted_.data();
    }
  }

  // Erase to the end of the line where the row ends in blanks of one look.
  const Cell tail = want[cols_ - 1];
  int limit = cols_;
  if (fixed_.el < kNever && erase_fits(tail)) {
    int t = cols_ - 1;
    while (t > 0 && want[t - 1] == tail) --t;
    int e = t;
    while (e < cols_ && base[e] == want[e]) ++e;
    if (e < cols_) {
      find_runs(base, want, cols_, runs_);
      const int plain = runs_cost(want, runs_);
      find_runs(base, want, e, runs_);
      const bool joined = !runs_.empty() && runs_.back().second == e;
      const int erased = runs_cost(want, runs_) + fixed_.el + (joined ? 0 : kRunMoveCost);
      if (erased < plain) limit = e;
    }
  }
  find_runs(base, want, limit, runs_);
  add_segments(row, want, runs_);
  if (limit < cols_) items_.push_back(Item{ItemKind::kErase, row, limit, cols_, 0, tail});
}

int ScreenWriter::item_cost(const Item& item) {
  const size_t at = static_cast<size_t>(item.row) * static_cast<size_t>(cols_);
  switch (item.kind) {
    case ItemKind::kSegment:
      return plan_move(item.row, item.col, true, false).cost +
             pen_cost(want_[at + static_cast<size_t>(item.col)]);
    case ItemKind::kErase:
      return plan_move(item.row, item.col, false, false).cost + erase_pen_cost(item.fill);
    case ItemKind::kShift:
      return plan_move(item.row, item.col, false, false).cost + erase_pen_cost(item.fill);
  }
  return kNever;
}

void ScreenWriter::write_cell(int row, int col) {
  if (wrap_) {
    // The glyph goes to the start of the next row.
    ++row_;
    col_ = 0;
    wrap_ = false;
  }
  const size_t at =
      static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col);
  const Cell cell = want_[at];
  if (!pen_fits(cell)) set_pen(pen_for(cell));
  shown_[at] = cell;
  const bool last_col = col == cols_ - 1;
  if (last_col && caps_.am && !caps_.xenl && row == rows_ - 1) {
    // Writing the bottom-right cell would scroll the screen: without a way
    // to switch the wrap off the cell is left as it is.
    // It counts as shown, so that no later update tries again in vain.
    if (caps_.rmam.empty()) return;
    put(caps_.rmam);
    out_->append(glyph_bytes_[glyph_of(cell)]);
    put(caps_.smam);
    row_ = row;
    col_ = -1;
    return;
  }
  out_->append(glyph_bytes_[glyph_of(cell)]);
  if (!last_col) {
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

void ScreenWriter::run_item(const Item& item) {
  const size_t at = static_cast<size_t>(item.row) * static_cast<size_t>(cols_);
  switch (item.kind) {
    case ItemKind::kSegment:
      move_to(item.row, item.col, true);
      for (int c = item.col; c < item.end; ++c) write_cell(item.row, c);
      break;
    case ItemKind::kErase:
      move_to(item.row, item.col, false);
      fit_erase(item.fill);
      put(caps_.el);
      std::fill(shown_.begin() + static_cast<std::ptrdiff_t>(at + static_cast<size_t>(item.col)),
                shown_.begin() + static_cast<std::ptrdiff_t>(at + static_cast<size_t>(cols_)),
                erased_cell());
      break;
    case ItemKind::kShift: {
      move_to(item.row, item.col, false);
      fit_erase(item.fill);
      const int k = item.shift > 0 ? item.shift : -item.shift;
      Cell* row = shown_.data() + at;
      if (item.shift > 0) {
        put_count(caps_.dch, cost_dch_, caps_.dch1, fixed_.dch1, k);
        std::copy(row + item.col + k, row + cols_, row + item.col);
        std::fill(row + cols_ - k, row + cols_, erased_cell());
      } else {
        put_count(caps_.ich, cost_ich_, caps_.ich1, fixed_.ich1, k);
        std::copy_backward(row + item.col, row + cols_ - k, row + cols_);
        std::fill(row + item.col, row + item.col + k, erased_cell());
      }
      break;
    }
  }
}

void ScreenWriter::finish_cursor(const Frame& f) {
  const CursorInfo& c = f.cursor;
  const int style = cursor_style(c.start_line, c.end_line);
  const bool show =
      style != 0 && c.row < f.rows && c.col < f.cols && c.row < rows_ && c.col < cols_;
  if (show) {
    move_to(c.row, c.col, false);
    if (visible_ != 1) {
      put(caps_.cnorm);
      visible_ = 1;
      shape_ = -1;  // showing the cursor may reset its blinking
    }
    if (!caps_.ss.empty() && shape_ != style) {
      put(caps_.ss, style);
      shape_ = style;
    }
  } else if (visible_ != 0) {
    put(caps_.civis);
    visible_ = 0;
  }
}

void ScreenWriter::update(const Frame& frame, std::span<const WindowScroll> scrolls,
                          std::string& out) {
  out_ = &out;
  build_tables(frame.monochrome);
  frame_rows_ = frame.rows;
  const Cell outside = canonical(kBlank, kPlain);
  // A row of the frame that has not changed since the last update wants
  // what it wanted then.
  const size_t frame_bytes = static_cast<size_t>(frame.rows) * static_cast<size_t>(frame.cols) *
                             kBytesPerCell;
  const bool same_shape = wants_known_ && last_frame_.size() == frame_bytes &&
                          last_frame_cols_ == frame.cols && tables_mode_ == wants_mode_;
  const size_t row_bytes = static_cast<size_t>(frame.cols) * kBytesPerCell;
  for (int r = 0; r < rows_; ++r) {
    if (same_shape && r < frame.rows &&
        std::memcmp(frame.cells + static_cast<size_t>(r) * row_bytes,
                    last_frame_.data() + static_cast<size_t>(r) * row_bytes, row_bytes) == 0) {
      continue;
    }
    if (same_shape && r >= frame.rows) continue;  // blank outside the frame, as before
    Cell* want = want_.data() + static_cast<size_t>(r) * static_cast<size_t>(cols_);
    const int inside = r < frame.rows ? std::min(cols_, frame.cols) : 0;
    const uint8_t* p =
        inside == 0 ? nullptr
                    : frame.cells + static_cast<size_t>(r) * static_cast<size_t>(frame.cols) *
                                        kBytesPerCell;
    for (int c = 0; c < inside; ++c, p += kBytesPerCell) {
      want[c] = attr_hidden_[p[1]] ? outside : canonical(glyph_of_[p[0]], attr_style_[p[1]]);
    }
    std::fill(want + inside, want + cols_, outside);
  }
  last_frame_.assign(frame.cells, frame.cells + frame_bytes);
  last_frame_cols_ = frame.cols;
  wants_mode_ = tables_mode_;
  wants_known_ = true;
  if (!valid_) {
    clear_screen();
  } else {
    for (const WindowScroll& s : scrolls) replay_scroll(s, frame.rows, frame.cols);
  }

  items_.clear();
  for (int r = 0; r < rows_; ++r) plan_row(r);
  if (items_.size() > kGreedyItems) {
    for (const Item& item : items_) run_item(item);
  } else {
    // The cheapest piece next; a row's shift goes before its other pieces.
    for (size_t left = items_.size(); left > 0; --left) {
      int best_cost = kNever + 1;
      size_t best = 0;
      for (size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (it.done) continue;
        if (it.kind != ItemKind::kShift && i > 0) {
          bool waits = false;
          for (size_t j = 0; j < i; ++j) {
            waits |=
                !items_[j].done && items_[j].kind == ItemKind::kShift && items_[j].row == it.row;
          }
          if (waits) continue;
        }
        const int cost = item_cost(it);
        if (cost < best_cost) {
          best_cost = cost;
          best = i;
        }
      }
      run_item(items_[best]);
      items_[best].done = true;
    }
  }
  finish_cursor(frame);
  valid_ = true;
  out_ = nullptr;
}

// --- Entering and leaving ------------------------------------------------------

void ScreenWriter::forget_terminal() {
  valid_ = false;
  pen_known_ = false;
  visible_ = -1;
  shape_ = -1;
  row_ = col_ = -1;
  wrap_ = false;
}

// Alternate-scroll mode: in the alternate screen the terminal sends the
// mouse wheel as Up and Down keys, with no mouse reporting. terminfo names
// no capability for it; the terminal's own setting is saved and restored.
constexpr char kAltScrollOn[] = "\x1b[?1007s\x1b[?1007h";
constexpr char kAltScrollRestore[] = "\x1b[?1007r";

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
    out += expand(caps_.cup, last + 1, 0);
  } else {
    out += expand(caps_.cup, rows_ - 1, 0);
    out += caps_.ind.empty() ? expand(caps_.cr) : expand(caps_.ind);
  }
}

void ScreenWriter::leave(std::string& out) {
  out_ = &out;
  if (!pen_known_ || pen_ != kPlain) put(caps_.sgr0);
  if (visible_ != 1) put(caps_.cnorm);
  if (!caps_.ss.empty() && shape_ != 0) put(caps_.ss, 0);
  if (!caps_.rmcup.empty()) {
    out += kAltScrollRestore;
    put(caps_.rmcup);
  } else {
    fresh_line_bytes(out);
  }
  out_ = nullptr;
  forget_terminal();
}

std::string ScreenWriter::leave_from_any_state() const {
  // An update may have been cut short inside a scroll region or margins.
  std::string out;
  if (!caps_.csr.empty()) out += expand(caps_.csr, 0, rows_ - 1);
  if (!caps_.mgc.empty()) {
    out += expand(caps_.mgc);
  } else if (!caps_.smglr.empty()) {
    out += expand(caps_.smglr, 0, cols_ - 1);
  }
  out += expand(caps_.sgr0) + expand(caps_.cnorm);
  if (!caps_.ss.empty()) out += expand(caps_.ss, 0);
  if (!caps_.rmcup.empty()) {
    out += kAltScrollRestore;
    out += expand(caps_.rmcup);
  } else {
    fresh_line_bytes(out);
  }
  return out;
}

}  // namespace kivo
