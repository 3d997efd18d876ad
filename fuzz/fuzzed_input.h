// Splits a fuzz input into the values a target needs, in the layout of
// libFuzzer's FuzzedDataProvider, so that the seed corpora (written by
// make_seeds.py) mean the same to the fuzzer and to the seed replay test,
// which is built with g++ and without libFuzzer:
// - numbers and flags come from the end, last byte first, using as many
//   bytes as the range needs (fewer when the input runs out);
// - strings come from the front; a backslash followed by any byte but a
//   backslash ends one, two backslashes stand for one;
// - the rest comes from the front as it stands.
#ifndef KIVO_FUZZ_FUZZED_INPUT_H_
#define KIVO_FUZZ_FUZZED_INPUT_H_

#include <climits>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace kivo {

class FuzzedInput {
 public:
  FuzzedInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t remaining_bytes() const { return size_; }

  template <typename T>
  T take_in_range(T min, T max) {
    static_assert(std::is_integral_v<T> && sizeof(T) <= sizeof(uint64_t));
    const uint64_t range = static_cast<uint64_t>(max) - static_cast<uint64_t>(min);
    uint64_t result = 0;
    for (size_t bits = 0; bits < sizeof(T) * CHAR_BIT && (range >> bits) > 0 && size_ > 0;
         bits += CHAR_BIT) {
      --size_;
      result = (result << CHAR_BIT) | data_[size_];
    }
    if (range != std::numeric_limits<uint64_t>::max()) result %= range + 1;
    return static_cast<T>(static_cast<uint64_t>(min) + result);
  }
  template <typename T>
  T take() {
    return take_in_range(std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
  }
  bool take_bool() { return (take<uint8_t>() & 1) != 0; }

  std::string take_string(size_t max_length) {
    std::string out;
    for (size_t i = 0; i < max_length && size_ > 0; ++i) {
      char next = static_cast<char>(front());
      if (next == '\\' && size_ > 0) {
        next = static_cast<char>(front());
        if (next != '\\') break;
      }
      out += next;
    }
    return out;
  }
  std::string take_rest_as_string() {
    std::string out(reinterpret_cast<const char*>(data_), size_);
    size_ = 0;
    return out;
  }
  std::vector<uint8_t> take_rest() {
    std::vector<uint8_t> out(data_, data_ + size_);
    size_ = 0;
    return out;
  }

 private:
  uint8_t front() {
    const uint8_t b = *data_++;
    --size_;
    return b;
  }

  const uint8_t* data_;
  size_t size_;
};

}  // namespace kivo

#endif  // KIVO_FUZZ_FUZZED_INPUT_H_
