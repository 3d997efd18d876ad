/*
 * Prices capabilities in bytes sent and supplies their expanded text. A price is looked up by
 * exact parameter, then by how many digits the parameter prints, and is formatted through expand
 * when neither memo has it. Const methods fill these mutable memos. set_size has to run before
 * cup_cost, whose memo is indexed by the screen's width.
 */
#include "term/writer_costs.h"

#include <algorithm>

#include "term/terminfo.h"

namespace kivo::writer {
namespace {

// Below the int16_t limit of 32767, so a very long expansion cannot turn negative in a memo and
// read as not yet known.
constexpr int kMaxMemoCost = 30000;  // memos hold 16 bits

}  // namespace

// Accepts %i, %p1, %p2, %% and plain decimals; on anything else it returns a default Shape, and
// each value is then formatted by itself. "%i%p1%d;%p2%d" gives by_digits with increment 1.
CostModel::Shape CostModel::shape_of(const std::string& cap) {
  Shape shape;
  for (size_t i = 0; i < cap.size(); ++i) {
    if (cap[i] != '%') continue;
    if (++i == cap.size()) return {};
    const char c = cap[i];
    if (c == 'i') {
      shape.increment = 1;
    } else if (c == 'p') {
      if (++i == cap.size() || (cap[i] != '1' && cap[i] != '2')) return {};
    } else if (c != '%') {
      // A decimal, perhaps with a width ("%d", "%2d", "%02d").
      while (i < cap.size() && cap[i] >= '0' && cap[i] <= '9') ++i;
      if (i == cap.size() || cap[i] != 'd') return {};
    }
  }
  shape.by_digits = true;
  return shape;
}

// Counts digits after the increment: with %i, 8 prints as 9 and is class 1, while 9 prints as 10
// and is class 2. Eight digits or more give kDigitClasses, which callers take as no class.
size_t CostModel::Shape::digit_class(int n) const {
  if (!by_digits || n < 0) return kDigitClasses;
  size_t digits = 1;
  for (int v = n + increment; v >= 10; v /= 10) ++digits;
  return std::min(digits, kDigitClasses);
}

CostModel::CostModel(const TermCaps& caps, NewlineMode newline)
    : caps_(caps),
      newline_(newline),
      cud1_returns_(caps.cud1 == "\n" && newline == NewlineMode::kCrLf) {
  // The fixed costs come first because the entries below copy them as one-step costs. The entries
  // also point into caps_, so the caps must outlive the model.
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
  // In the order of Param.
  entries_ = {{
      {&caps_.hpa, nullptr, kNever, {}},
      {&caps_.vpa, nullptr, kNever, {}},
      {&caps_.cuf, &caps_.cuf1, fixed_.cuf1, {}},
      {&caps_.cub, &caps_.cub1, fixed_.cub1, {}},
      {&caps_.cuu, &caps_.cuu1, fixed_.cuu1, {}},
      {&caps_.cud, &caps_.cud1, fixed_.cud1, {}},
      {&caps_.dch, &caps_.dch1, fixed_.dch1, {}},
      {&caps_.ich, &caps_.ich1, fixed_.ich1, {}},
      {&caps_.dl, &caps_.dl1, fixed_.dl1, {}},
      {&caps_.il, &caps_.il1, fixed_.il1, {}},
      {&caps_.indn, &caps_.ind, fixed_.ind, {}},
      {&caps_.rin, &caps_.ri, fixed_.ri, {}},
  }};
  for (Entry& e : entries_) {
    e.shape = shape_of(*e.cap);
    e.by_digits.fill(-1);
  }
  cup_shape_ = shape_of(caps_.cup);
  cup_by_digits_.fill(-1);
}

void CostModel::set_size(int rows, int cols) {
  cols_ = cols;
  cells_ = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  // Sizes with equal cell counts, such as 24 x 80 and 40 x 48, would pass cup_cost's size check
  // with costs filed under the old width; clearing forces a refill.
  cup_costs_.clear();
}

int CostModel::wire_cost(const std::string& bytes) const {
  int n = static_cast<int>(bytes.size());
  // The tty driver sends a carriage return with every line feed.
  if (newline_ == NewlineMode::kCrLf)
    n += static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
  return n;
}

const std::string& CostModel::expand(const std::string& cap, int p1, int p2) const {
  const auto [it, added] = expanded_.try_emplace(ExpandKey{&cap, p1, p2});
  if (added) terminfo_put(it->second, terminfo_format(cap, p1, p2));
  return it->second;
}

int CostModel::fixed_cost(const std::string& cap) const {
  return cap.empty() ? kNever : wire_cost(expand(cap));
}

int CostModel::cost_slow(Param p, int n) const {
  const Entry& e = entries_[static_cast<size_t>(p)];
  if (e.cap->empty() || n < 0) return kNever;
  const auto i = static_cast<size_t>(n);
  if (i >= e.costs.size()) e.costs.resize(i + 1, -1);
  if (e.costs[i] < 0) {
    // With a plain decimal form, pricing 12 also settles 57: both are class 2, and the second
    // takes the stored cost.
    const size_t digits = e.shape.digit_class(n);
    int16_t* by_digits = digits < kDigitClasses ? &e.by_digits[digits] : nullptr;
    if (by_digits != nullptr && *by_digits >= 0) {
      e.costs[i] = *by_digits;
    } else {
      e.costs[i] = static_cast<int16_t>(std::min(wire_cost(expand(*e.cap, n)), kMaxMemoCost));
      if (by_digits != nullptr) *by_digits = e.costs[i];
    }
  }
  return e.costs[i];
}

int CostModel::count_cost(Param p, int n) const {
  const int one = entries_[static_cast<size_t>(p)].one_cost;
  // kNever is kept out of the product, which would overflow an int from n = 2048 on.
  const int repeated = one >= kNever ? kNever : one * n;
  return std::min(cost(p, n), repeated);
}

int CostModel::cup_cost(int row, int col) const {
  if (caps_.cup.empty()) return kNever;
  const auto i = static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col);
  if (cup_costs_.size() != cells_) cup_costs_.assign(cells_, -1);
  if (cup_costs_[i] < 0) {
    const size_t row_digits = cup_shape_.digit_class(row);
    const size_t col_digits = cup_shape_.digit_class(col);
    // One slot per pair of digit counts: with %i, row 9 and column 79 print as 10 and 80, so the
    // slot is 2 * 8 + 2 = 18.
    int16_t* by_digits = row_digits < kDigitClasses && col_digits < kDigitClasses
                             ? &cup_by_digits_[row_digits * kDigitClasses + col_digits]
                             : nullptr;
    if (by_digits != nullptr && *by_digits >= 0) {
      cup_costs_[i] = *by_digits;
    } else {
      cup_costs_[i] =
          static_cast<int16_t>(std::min(wire_cost(expand(caps_.cup, row, col)), kMaxMemoCost));
      if (by_digits != nullptr) *by_digits = cup_costs_[i];
    }
  }
  return cup_costs_[i];
}

void CostModel::put_count(std::string& out, Param p, int n) const {
  const Entry& e = entries_[static_cast<size_t>(p)];
  // hpa and vpa have no one-step form; their one_cost of kNever fails this test before the null
  // e.one is used.
  if (e.one_cost < kNever && e.one_cost * n <= cost(p, n)) {
    for (int i = 0; i < n; ++i) put(out, *e.one);
  } else {
    put(out, *e.cap, n);
  }
}

}  // namespace kivo::writer
