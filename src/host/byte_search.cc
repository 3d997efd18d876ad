#include "host/byte_search.h"

#include <cstring>
#include <string_view>

// Building with KIVO_PORTABLE_FIND or KIVO_PORTABLE_FOLD defined selects the
// plain form instead, to measure what the faster one gains.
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

}  // namespace portable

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
