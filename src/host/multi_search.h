// Whether a run of bytes holds any of several byte strings, in one pass over
// the bytes whatever the number of strings: vectorscan's literal matcher,
// which the strings are compiled into, a group at a time (compiling grows
// faster than the strings, and a caller may stop between groups); each
// group is one pass. With letters folded, "A" to "Z" and "a" to "z" match
// each other and every other byte matches only itself.
//
// The processor may be one vectorscan cannot serve (it needs SSE4.2 on
// x86-64): then the search is not ready, and the caller tests the strings
// one by one.
#ifndef KIVO_HOST_MULTI_SEARCH_H_
#define KIVO_HOST_MULTI_SEARCH_H_

#include <cstddef>
#include <string>
#include <vector>

struct hs_database;
struct hs_scratch;

namespace kivo {

class MultiByteSearch {
 public:
  // Finds nothing until strings are added.
  explicit MultiByteSearch(bool fold_letters) : fold_letters_(fold_letters) {}
  ~MultiByteSearch();
  MultiByteSearch(const MultiByteSearch&) = delete;
  MultiByteSearch& operator=(const MultiByteSearch&) = delete;

  // Compiles strings[first, first + count) as one group; none may be empty.
  // False, and the search no longer ready, when they cannot be compiled.
  bool add_group(const std::vector<std::string>& strings, size_t first, size_t count);
  bool ready() const { return ready_; }
  // Whether bytes[0, length) hold any string added; false when not ready.
  bool found_in(const char* bytes, size_t length);

 private:
  bool fold_letters_;
  bool ready_ = true;
  std::vector<hs_database*> groups_;
  hs_scratch* scratch_ = nullptr;  // large enough for every group
};

}  // namespace kivo

#endif  // KIVO_HOST_MULTI_SEARCH_H_
