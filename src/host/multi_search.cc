/*
 * Compiles byte strings into literal databases, one for each non-empty group, and scans a buffer
 * with them in turn until one matches. The groups share one scratch space and one ready flag. A
 * failed compile or allocation clears the flag for good, and from then on adding and searching
 * both return false.
 */
#include "host/multi_search.h"

#include <hs/hs.h>

namespace kivo {
namespace {

// Ends the scan at the first match: the caller asks only whether there is one.
int stop_at_match(unsigned, unsigned long long, unsigned long long, unsigned, void*) {
  return 1;
}

}  // namespace

bool MultiByteSearch::add_group(const std::vector<std::string>& strings, size_t first,
                                size_t count) {
  if (!ready_) return false;
  std::vector<const char*> texts;
  std::vector<size_t> lengths;
  std::vector<unsigned> flags;
  std::vector<unsigned> ids;
  for (size_t i = first; i < first + count && i < strings.size(); ++i) {
    texts.push_back(strings[i].data());
    lengths.push_back(strings[i].size());
    // One report a string is enough; caseless folds ASCII letters only.
    flags.push_back(HS_FLAG_SINGLEMATCH | (fold_letters_ ? HS_FLAG_CASELESS : 0u));
    ids.push_back(static_cast<unsigned>(ids.size()));
  }
  if (texts.empty()) return true;
  hs_database_t* group = nullptr;
  hs_compile_error_t* error = nullptr;
  ready_ = hs_compile_lit_multi(texts.data(), flags.data(), ids.data(), lengths.data(),
                                static_cast<unsigned>(texts.size()), HS_MODE_BLOCK, nullptr, &group,
                                &error) == HS_SUCCESS;
  if (!ready_) {
    hs_free_compile_error(error);
    return false;
  }
  groups_.push_back(group);
  // Enlarges the shared scratch if this group needs more than the earlier ones. The group is
  // already in groups_, so the destructor frees it even when this fails.
  ready_ = hs_alloc_scratch(group, &scratch_) == HS_SUCCESS;
  return ready_;
}

MultiByteSearch::~MultiByteSearch() {
  if (scratch_ != nullptr) hs_free_scratch(scratch_);
  for (hs_database_t* group : groups_) hs_free_database(group);
}

bool MultiByteSearch::found_in(const char* bytes, size_t length) {
  if (!ready_) return false;
  for (hs_database_t* group : groups_) {
    // The callback's non-zero return ends the scan with HS_SCAN_TERMINATED, so that result means a
    // match.
    if (hs_scan(group, bytes, static_cast<unsigned>(length), 0, scratch_, stop_at_match, nullptr) ==
        HS_SCAN_TERMINATED) {
      return true;
    }
  }
  return false;
}

}  // namespace kivo
