#include "host/byte_search.h"

#include <algorithm>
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

// The vector search of our own, where the processor may have AVX2.
#if defined(__x86_64__) && !defined(KIVO_PORTABLE_FIND)
#define KIVO_VECTOR_FIND 1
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

inline char folded(char c) {
  return static_cast<unsigned char>(c - 'A') < 26u ? static_cast<char>(c + 0x20) : c;
}

// Whether `bytes` bytes of hay, folded, are those of the needle.
inline bool folds_to(const char* hay, const char* needle, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) {
    if (folded(hay[i]) != needle[i]) return false;
  }
  return true;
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

const char* find_bytes_folding(const char* hay, size_t hay_bytes, const char* needle,
                               size_t needle_bytes) {
  if (needle_bytes == 0) return hay;
  for (size_t at = 0; at + needle_bytes <= hay_bytes; ++at) {
    if (folds_to(hay + at, needle, needle_bytes)) return hay + at;
  }
  return nullptr;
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

namespace {

const char* library_find(const char* hay, size_t hay_bytes, const char* needle,
                         size_t needle_bytes) {
#if KIVO_HAVE_MEMMEM
  return static_cast<const char*>(memmem(hay, hay_bytes, needle, needle_bytes));
#else
  return portable::find_bytes(hay, hay_bytes, needle, needle_bytes);
#endif
}

// Without vectors of our own: the text folded a stretch at a time into a
// buffer on the stack, the stretches overlapping by the needle's length.
const char* library_find_folding(const char* hay, size_t hay_bytes, const char* needle,
                                 size_t needle_bytes) {
  constexpr size_t kStretch = 4096;
  if (needle_bytes == 0) return hay;
  if (needle_bytes > kStretch / 2) {
    return portable::find_bytes_folding(hay, hay_bytes, needle, needle_bytes);
  }
  char buffer[kStretch];
  for (size_t at = 0; at + needle_bytes <= hay_bytes;) {
    const size_t n = std::min(kStretch, hay_bytes - at);
    copy_folding_letters(buffer, hay + at, n);
    if (const char* found = library_find(buffer, n, needle, needle_bytes)) {
      return hay + at + (found - buffer);
    }
    if (at + n == hay_bytes) break;
    at += n - (needle_bytes - 1);
  }
  return nullptr;
}

}  // namespace

#if KIVO_VECTOR_FIND
namespace {

// 32 bytes of text, folded when `fold`.
__attribute__((target("avx2"))) inline __m256i load_text(const char* p, bool fold) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  if (!fold) return v;
  const __m256i upper = _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8('A' - 1)),
                                         _mm256_cmpgt_epi8(_mm256_set1_epi8('Z' + 1), v));
  return _mm256_or_si256(v, _mm256_and_si256(upper, _mm256_set1_epi8(0x20)));
}

// The places where a needle of two bytes or more may start are those where
// its first and its last byte both stand, tested 32 at a time (with the text
// folded first when `fold`); each is then compared whole. Places too near
// the end for a whole vector are tested one by one.
__attribute__((target("avx2"))) const char* find_avx2(const char* hay, size_t hay_bytes,
                                                      const char* needle, size_t needle_bytes,
                                                      bool fold) {
  const size_t last = needle_bytes - 1;
  const __m256i first_byte = _mm256_set1_epi8(needle[0]);
  const __m256i last_byte = _mm256_set1_epi8(needle[last]);
  size_t at = 0;
  for (; at + last + sizeof(__m256i) <= hay_bytes; at += sizeof(__m256i)) {
    const __m256i starts =
        _mm256_and_si256(_mm256_cmpeq_epi8(load_text(hay + at, fold), first_byte),
                         _mm256_cmpeq_epi8(load_text(hay + at + last, fold), last_byte));
    for (auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(starts)); mask != 0;
         mask &= mask - 1) {
      const char* place = hay + at + __builtin_ctz(mask);
      if (fold ? folds_to(place + 1, needle + 1, last - 1)
               : std::memcmp(place + 1, needle + 1, last - 1) == 0) {
        return place;
      }
    }
  }
  for (; at + needle_bytes <= hay_bytes; ++at) {
    if (fold ? folds_to(hay + at, needle, needle_bytes)
             : std::memcmp(hay + at, needle, needle_bytes) == 0) {
      return hay + at;
    }
  }
  return nullptr;
}

const bool kHaveAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

}  // namespace

const char* find_bytes(const char* hay, size_t hay_bytes, const char* needle, size_t needle_bytes) {
  if (!kHaveAvx2 || needle_bytes < 2) return library_find(hay, hay_bytes, needle, needle_bytes);
  return find_avx2(hay, hay_bytes, needle, needle_bytes, false);
}

const char* find_bytes_folding(const char* hay, size_t hay_bytes, const char* needle,
                               size_t needle_bytes) {
  if (!kHaveAvx2 || needle_bytes < 2) {
    return library_find_folding(hay, hay_bytes, needle, needle_bytes);
  }
  return find_avx2(hay, hay_bytes, needle, needle_bytes, true);
}
#else
const char* find_bytes(const char* hay, size_t hay_bytes, const char* needle, size_t needle_bytes) {
  return library_find(hay, hay_bytes, needle, needle_bytes);
}

const char* find_bytes_folding(const char* hay, size_t hay_bytes, const char* needle,
                               size_t needle_bytes) {
  return library_find_folding(hay, hay_bytes, needle, needle_bytes);
}
#endif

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
