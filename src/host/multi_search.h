// Whether a run of bytes holds any of several byte strings, in one pass over
// the bytes whatever the number of strings: vectorscan's literal matcher,
// which the strings are compiled into once. With letters folded, "A" to "Z"
// and "a" to "z" match each other and every other byte matches only itself.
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
  // None of the strings may be empty; with none at all nothing is found.
  MultiByteSearch(const std::vector<std::string>& strings, bool fold_letters);
  ~MultiByteSearch();
  MultiByteSearch(const MultiByteSearch&) = delete;
  MultiByteSearch& operator=(const MultiByteSearch&) = delete;

  bool ready() const { return ready_; }
  // Whether bytes[0, length) hold any of the strings; false when not ready.
  bool found_in(const char* bytes, size_t length);

 private:
  hs_database* database_ = nullptr;
  hs_scratch* scratch_ = nullptr;
  bool ready_ = false;
};

}  // namespace kivo

#endif  // KIVO_HOST_MULTI_SEARCH_H_
