// Byte-string work over long lines that the processor can do many bytes at a
// time: a substring search and the ASCII letter fold. Each has a plain C++
// form that builds for every target; where the target offers a faster one it
// is chosen when the program is built: the C library's memmem on glibc, and
// on x86-64 a fold compiled twice (AVX2 and baseline), the widest the
// processor has taken when the program starts.
#ifndef KIVO_HOST_BYTE_SEARCH_H_
#define KIVO_HOST_BYTE_SEARCH_H_

#include <cstddef>

namespace kivo {

// The first place where needle[0, needle_bytes) occurs in hay[0, hay_bytes),
// or nullptr. An empty needle occurs at the start.
const char* find_bytes(const char* hay, size_t hay_bytes, const char* needle, size_t needle_bytes);

// As find_bytes, in hay with "A" to "Z" taken as "a" to "z" (the needle is
// compared as it is): a search with case sense off, with no folded copy.
const char* find_bytes_folding(const char* hay, size_t hay_bytes, const char* needle,
                               size_t needle_bytes);

// Copies `bytes` bytes with "A" to "Z" turned to "a" to "z" and every other
// byte as it is. `to` may be `from` (folding in place); otherwise the two
// must not overlap.
void copy_folding_letters(char* to, const char* from, size_t bytes);

// Copies from[0, bytes) up to and including its first line feed to `to`
// and returns how many bytes that is, or 0 when no line feed is in range.
// Made for copying a file's lines out of a read buffer in one pass: it may
// read and write up to kLineCopySlack bytes past from + bytes and
// to + bytes (what lies there after the line copied is undefined), so both
// ranges must have that room.
inline constexpr size_t kLineCopySlack = 32;
size_t copy_through_line_feed(char* to, const char* from, size_t bytes);

// The plain C++ forms, with the same contracts: what the functions above are
// where the target has nothing faster, and what tests check them against.
namespace portable {
const char* find_bytes(const char* hay, size_t hay_bytes, const char* needle, size_t needle_bytes);
const char* find_bytes_folding(const char* hay, size_t hay_bytes, const char* needle,
                               size_t needle_bytes);
void copy_folding_letters(char* to, const char* from, size_t bytes);
size_t copy_through_line_feed(char* to, const char* from, size_t bytes);
}  // namespace portable

}  // namespace kivo

#endif  // KIVO_HOST_BYTE_SEARCH_H_
