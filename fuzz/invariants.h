// What the fuzz targets check, shared: a broken invariant aborts with its
// name, which libFuzzer reports as a finding (and the seed replay test as a
// failure).
#ifndef KIVO_FUZZ_INVARIANTS_H_
#define KIVO_FUZZ_INVARIANTS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/video.h"
#include "text/line_store.h"

// Loops over the whole table are left out of the coverage that guides the
// fuzzer, which would otherwise spend most of its time tracing them.
#if defined(__clang__)
#define KIVO_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define KIVO_NO_COVERAGE
#endif

namespace kivo {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

// The line table's shape: `count` file lines, none of them longer than a
// read, the end-of-file line at `count` and only empty entries after it.
KIVO_NO_COVERAGE inline void check_table_shape(const LineStore& store, int count) {
  check(count >= 0 && count <= kMaxFileLines, "line count out of range");
  for (int i = 0; i < count; ++i) {
    check(store.line(i) != nullptr && !store.is_end_line(store.line(i)), "a hole in the text");
    check(std::strlen(store.line(i)) <= static_cast<size_t>(kReadChars) + 1, "line too long");
  }
  check(store.is_end_line(store.line(count)), "no end-of-file line at the line count");
  check(std::strcmp(store.line(count), kEndOfFileText) == 0, "end-of-file line changed");
  for (int i = count + 1; i < kTableEntries; ++i) {
    check(store.line(i) == nullptr, "entry after the end-of-file line");
  }
}

// What the targets fill the video memory that no drawing may touch with.
inline constexpr uint8_t kCanary = 0xA5;

inline void fill_canary(uint8_t* p, size_t n) { std::memset(p, kCanary, n); }

// Whether n bytes (at most a segment's) all still hold kCanary: one memcmp
// with a filled block, not a traced loop over every byte.
KIVO_NO_COVERAGE inline bool canary_intact(const uint8_t* p, size_t n) {
  static const std::array<uint8_t, kSegmentBytes> kFilled = [] {
    std::array<uint8_t, kSegmentBytes> a;
    a.fill(kCanary);
    return a;
  }();
  return n <= kFilled.size() && std::memcmp(p, kFilled.data(), n) == 0;
}

}  // namespace kivo

#endif  // KIVO_FUZZ_INVARIANTS_H_
