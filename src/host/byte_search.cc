#include "host/byte_search.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Building with KIVO_PORTABLE_FIND, KIVO_PORTABLE_FOLD or KIVO_PORTABLE_COPY
// defined selects the plain form instead, to measure what the faster one gains.
//
// glibc's memmem scans many bytes at a time; <cstring> declares it under
// _GNU_SOURCE, which g++ and clang++ define.
#if defined(__GLIBC__) && !defined(KIVO_PORTABLE_FIND)
#define KIVO_HAVE_MEMMEM 1
#endif

// Function clones need the dynamic loader's ifunc, which glibc has on ELF.
#if defined(__x86_64__) && defined(__GLIBC__) && defined(__ELF__) && !defined(KIVO_PORTABLE_FOLD)
#define KIVO_FOLD_CLONES 1
#endif

namespace kivo {
namespace {

// A loop over a known length, which the compiler turns into vector code.
inline void fold_loop(char* to, const char* from, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) {
    const char c = from[i];
    to[i] = static_cast<unsigned char>(c - 'A') < 26u ? static_cast<char>(c + 0x20) : c;
  }
}

}  // namespace

namespace portable {

const char* find_bytes(const char* hay, size_t hay_bytes, const char* needle, size_t needle_bytes) {
  const size_t at = std::string_view(hay, hay_bytes).find(std::string_view(needle, needle_bytes));
  return at == std::string_view::npos ? nullptr : hay + at;
}

void copy_folding_letters(char* to, const char* from, size_t bytes) {
  fold_loop(to, from, bytes);
}

size_t copy_through_line_feed(char* to, const char* from, size_t bytes) {
  const void* feed = std::memchr(from, '\n', bytes);
  if (feed == nullptr) return 0;
  const size_t n = static_cast<size_t>(static_cast<const char*>(feed) - from) + 1;
  std::memcpy(to, from, n);
  return n;
}

}  // namespace portable

#if defined(__x86_64__) && !defined(KIVO_PORTABLE_COPY)
namespace {

// Whole vectors are copied and tested for a line feed, the one that holds
// it included: a line costs one pass over its bytes.
size_t first_feed(size_t at, uint32_t mask, size_t bytes) {
  const size_t n = at + static_cast<size_t>(__builtin_ctz(mask)) + 1;
  return n <= bytes ? n : 0;
}

__attribute__((target("avx2"))) size_t copy_line_avx2(char* to, const char* from, size_t bytes) {
  const __m256i feed = _mm256_set1_epi8('\n');
  for (size_t at = 0; at < bytes; at += sizeof(__m256i)) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + at));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + at), v);
    const auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, feed)));
    if (mask != 0) return first_feed(at, mask, bytes);
  }
  return 0;
}

size_t copy_line_sse2(char* to, const char* from, size_t bytes) {
  const __m128i feed = _mm_set1_epi8('\n');
  for (size_t at = 0; at < bytes; at += sizeof(__m128i)) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), v);
    const auto mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, feed)));
    if (mask != 0) return first_feed(at, mask, bytes);
  }
  return 0;
}

using CopyLine = size_t (*)(char*, const char*, size_t);

// The widest form the processor has, chosen once.
const CopyLine kCopyLine = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? copy_line_avx2 : copy_line_sse2;
}();

}  // namespace

size_t copy_through_line_feed(char* to, const char* from, size_t bytes) {
  return kCopyLine(to, from, bytes);
}
#else
size_t copy_through_line_feed(char* to, const char* from, size_t bytes) {
  return portable::copy_through_line_feed(to, from, bytes);
}
#endif

const char* find_bytes(const char* hay, size_t hay_bytes, const char* needle, size_t needle_bytes) {
#if KIVO_HAVE_MEMMEM
  return static_cast<const char*>(memmem(hay, hay_bytes, needle, needle_bytes));
#else
  return portable::find_bytes(hay, hay_bytes, needle, needle_bytes);
#endif
}

#if KIVO_FOLD_CLONES
__attribute__((target_clones("avx2", "default"))) void copy_folding_letters(char* to,
                                                                            const char* from,
                                                                            size_t bytes) {
  fold_loop(to, from, bytes);
}
#else
void copy_folding_letters(char* to, const char* from, size_t bytes) {
  portable::copy_folding_letters(to, from, bytes);
}
#endif

}  // namespace kivo
