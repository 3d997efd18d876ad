/*
 * Tracks the rendition the terminal is in and produces the bytes that change it. set asks
 * sgr_bytes for a transition, which comes from a small cache or is built by sgr_pieces and merged
 * by joined. The erase methods predict what cell an erase would leave with the current pen, so
 * that callers can price a change and make it before erasing.
 */
#include "term/writer_pen.h"

#include <cctype>
#include <cstddef>
#include <utility>

#include "term/terminfo.h"

namespace kivo::writer {
namespace {

constexpr size_t kSgrCacheSize = 64;

// Splits a formatted rendition capability of the form "prefix CSI params m
// suffix" (prefix and suffix holding no CSI, nothing held for padding).
bool split_sgr(const std::string& s, std::string& prefix, std::string& params,
               std::string& suffix) {
  // "$<" starts a padding delay, which must stay right after its own capability and so cannot be
  // merged.
  if (s.find("$<") != std::string::npos) return false;
  const size_t csi = s.find("\x1b[");
  if (csi == std::string::npos) return false;
  size_t end = csi + 2;
  // Only digits and semicolons pass: "\x1b(B\x1b[m" splits into prefix "\x1b(B" and empty params,
  // while a colon form such as "38:5:1" is refused.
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

// The reference lasts only until a later call, which may clear the cache. An unknown start is
// keyed as -1, a value no Style can have.
const std::string& Pen::sgr_bytes(Style to) {
  const int from = known_ ? style_ : -1;
  for (const SgrEntry& e : sgr_cache_) {
    if (e.from == from && e.to == to) return e.bytes;
  }
  if (sgr_cache_.size() >= kSgrCacheSize) sgr_cache_.clear();
  sgr_cache_.push_back(SgrEntry{from, to, joined(sgr_pieces(to))});
  return sgr_cache_.back().bytes;
}

// The formatted capabilities that change the current rendition to `to`.
std::vector<std::string> Pen::sgr_pieces(Style to) const {
  Style cur = known_ ? style_ : kPlain;
  const Style dropped = static_cast<Style>(cur & ~to);
  const bool to_default_colour = (fg_of(to) == kDefaultColour && fg_of(cur) != kDefaultColour) ||
                                 (bg_of(to) == kDefaultColour && bg_of(cur) != kDefaultColour);
  // Bold, blink and reverse have no capability here to end them singly, so dropping one takes sgr0
  // and a rebuild: bold with foreground 1 to plain foreground 1 sends sgr0, then setaf 1.
  const bool reset = !known_ || (dropped & (kBold | kBlink | kReverse)) != 0 ||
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
  // op resets both colours, so one that stays must be sent again: going from 1 on 4 to 1 on the
  // default sends op, then setaf 1.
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
  // An empty piece would fail split_sgr and stop the others from merging.
  std::erase_if(pieces, [](const std::string& p) { return p.empty(); });
  return pieces;
}

// The pieces padded, as one SGR sequence where every piece is one.
std::string Pen::joined(const std::vector<std::string>& pieces) const {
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
    // Empty parameters mean 0, which must be spelled out in a list: "\x1b[m" and "\x1b[1m" become
    // "\x1b[0;1m", with the reset still first.
    params += par.empty() ? "0" : par;
    suffixes += suf;
  }
  if (merged) {
    terminfo_put(bytes, prefixes + "\x1b[" + params + "m" + suffixes);
  } else {
    for (const std::string& p : pieces) terminfo_put(bytes, p);
  }
  return bytes;
}

void Pen::set(std::string& out, Style to) {
  if (known_ && style_ == to) return;
  // sgr_bytes reads the old style_ and known_ as its starting point, so both are updated
  // afterwards.
  out.append(sgr_bytes(to));
  style_ = to;
  known_ = true;
}

void Pen::ready_to_move(std::string& out) {
  if (!caps_.msgr && known_ && (style_ & (kBold | kUnderline | kBlink | kReverse)) != 0) {
    set(out, kPlain);
  }
}

bool Pen::erase_fits(Cell cell) const {
  return is_blank(cell) && (style_of(cell) & kUnderline) == 0 &&
         (caps_.bce || bg_of(style_of(cell)) == kDefaultColour);
}

Cell Pen::erased_cell() const {
  if (!caps_.bce) return canonical(kBlank, kPlain);
  if (!known_ || (style_ & (kUnderline | kReverse)) != 0) return kUnknown;
  // The mask leaves foreground 0, which canonical replaces with kDefaultColour, so the result
  // compares equal to a canonical blank of the same background.
  return canonical(kBlank, static_cast<Style>(style_ & kBgMask));
}

void Pen::fit_erase(std::string& out, Cell fill) {
  if (!caps_.bce) {
    set(out, kPlain);
  } else if (fill != 0 && fill != kUnknown) {
    // Compares the resulting cells, not the styles: a bold pen with the right background already
    // fits and sends nothing.
    if (erased_cell() != fill) set(out, for_cell(fill));
  } else if (!known_ || (style_ & (kUnderline | kReverse)) != 0) {
    set(out, known_ ? static_cast<Style>(style_ & ~(kUnderline | kReverse)) : kPlain);
  }
}

int Pen::erase_cost(Cell fill) {
  // Without bce the pen must be plain before an erase, as in fit_erase; the two must agree on this
  // or plans are priced wrongly.
  if (!caps_.bce) return known_ && style_ == kPlain ? 0 : costs_.wire_cost(sgr_bytes(kPlain));
  if (fill == 0 || fill == kUnknown || erased_cell() == fill) return 0;
  return costs_.wire_cost(sgr_bytes(for_cell(fill)));
}

}  // namespace kivo::writer
