// The screen writer's cost model: what each capability costs in bytes on
// the wire, and the capabilities formatted and padded for output.
//
// A cost is the number of bytes the terminal receives, counting the
// carriage return the tty driver adds to each line feed where it does.
// Every capability is formatted and padded once per parameter set and kept
// (the bytes depend only on the capability and its parameters), so pricing
// a move or a scroll many times per update formats nothing twice. What the
// terminal lacks costs kNever, so that no plan picks it.
//
// The model keeps no state of the terminal; it refers to the writer's
// TermCaps by address (the memo is keyed on the capability's address).
#ifndef KIVO_TERM_WRITER_COSTS_H_
#define KIVO_TERM_WRITER_COSTS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "term/writer_caps.h"

namespace kivo {

// What the tty driver does with a line feed on its way out.
enum class NewlineMode { kLineFeed, kCrLf };

namespace writer {

inline constexpr int kNever = 1 << 20;  // the cost of what the terminal cannot do
inline constexpr int kRunMoveCost = 5;  // a move's cost where only an estimate is needed

// The capabilities that take a count or a position.
enum class Param { kHpa, kVpa, kCuf, kCub, kCuu, kCud, kDch, kIch, kDl, kIl, kIndn, kRin };
inline constexpr size_t kParams = static_cast<size_t>(Param::kRin) + 1;

class CostModel {
 public:
  CostModel(const TermCaps& caps, NewlineMode newline);
  // Not copied: the memo is keyed on the addresses of the caps' strings.
  CostModel(const CostModel&) = delete;
  CostModel& operator=(const CostModel&) = delete;

  // The screen's size, for the memo of cursor addresses.
  void set_size(int rows, int cols);

  // What the bytes cost on the wire.
  int wire_cost(const std::string& bytes) const;
  // The capability formatted and padded.
  const std::string& expand(const std::string& cap, int p1 = 0, int p2 = 0) const;
  // A capability without parameters; kNever where the terminal lacks it.
  int fixed_cost(const std::string& cap) const;

  // The costs of the capabilities without parameters that the writer uses.
  struct Fixed {
    int cr, cub1, cuf1, cuu1, cud1, home, el, ind, ri, dl1, il1, dch1, ich1, mgc;
  };
  const Fixed& fixed() const { return fixed_; }
  // Whether cud1 is a line feed that also returns the carriage.
  bool cud1_returns() const { return cud1_returns_; }

  // A parameterised capability with parameter n; kNever where the terminal
  // lacks it or n < 0.
  int cost(Param p, int n) const {
    const Entry& e = entries_[static_cast<size_t>(p)];
    if (n >= 0 && static_cast<size_t>(n) < e.costs.size() && e.costs[static_cast<size_t>(n)] >= 0)
      return e.costs[static_cast<size_t>(n)];
    return cost_slow(p, n);
  }
  // The cheaper of the capability with a count of n and its one-step form
  // (dl1 for dl, ind for indn, ...) sent n times.
  int count_cost(Param p, int n) const;
  // Addressing the cursor to row and col.
  int cup_cost(int row, int col) const;

  // Appends the capability, formatted and padded ("" where it is absent).
  void put(std::string& out, const std::string& cap, int p1 = 0, int p2 = 0) const {
    if (!cap.empty()) out.append(expand(cap, p1, p2));
  }
  // Appends the cheaper form of count_cost; the one-step form on a tie.
  void put_count(std::string& out, Param p, int n) const;

 private:
  // Costs by how many digits each parameter prints, -1 not yet known.
  static constexpr size_t kDigitClasses = 8;
  // How a capability's length follows its parameters. In the plain forms
  // nearly every terminal uses (decimal parameters, perhaps incremented by
  // one, and padding) it follows only the number of digits each parameter
  // prints, so that one formatting prices every value of as many digits
  // and pricing the many moves of a first page formats few.
  struct Shape {
    bool by_digits = false;
    int increment = 0;  // 1 where the capability adds one to its parameters (%i)
    // The class of parameter n, or kDigitClasses when it has none.
    size_t digit_class(int n) const;
  };
  static Shape shape_of(const std::string& cap);
  struct Entry {
    const std::string* cap;
    const std::string* one;  // its one-step form, nullptr for none
    int one_cost;
    mutable std::vector<int16_t> costs;  // by parameter, -1 not yet known
    Shape shape{};
    mutable std::array<int16_t, kDigitClasses> by_digits{};
  };
  int cost_slow(Param p, int n) const;

  const TermCaps& caps_;
  NewlineMode newline_;
  bool cud1_returns_;
  Fixed fixed_{};
  std::array<Entry, kParams> entries_;
  int cols_ = 0;
  size_t cells_ = 0;
  mutable std::vector<int16_t> cup_costs_;  // by row * cols + col, -1 not yet known
  Shape cup_shape_;
  mutable std::array<int16_t, kDigitClasses * kDigitClasses> cup_by_digits_{};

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

}  // namespace writer
}  // namespace kivo

#endif  // KIVO_TERM_WRITER_COSTS_H_
