#include "host/multi_search.h"

#include <hs/hs.h>

namespace kivo {
namespace {

// Ends the scan at the first match: the caller asks only whether there is one.
int stop_at_match(unsigned, unsigned long long, unsigned long long, unsigned, void*) {
  return 1;
}

}  // namespace

MultiByteSearch::MultiByteSearch(const std::vector<std::string>& strings, bool fold_letters) {
  if (strings.empty()) {
    ready_ = true;
    return;
  }
  std::vector<const char*> texts;
  std::vector<size_t> lengths;
  std::vector<unsigned> flags;
  std::vector<unsigned> ids;
  for (const std::string& s : strings) {
    texts.push_back(s.data());
    lengths.push_back(s.size());
    // One report a string is enough; caseless folds ASCII letters only.
    flags.push_back(HS_FLAG_SINGLEMATCH | (fold_letters ? HS_FLAG_CASELESS : 0u));
    ids.push_back(static_cast<unsigned>(ids.size()));
  }
  hs_compile_error_t* error = nullptr;
  if (hs_compile_lit_multi(texts.data(), flags.data(), ids.data(), lengths.data(),
                           static_cast<unsigned>(texts.size()), HS_MODE_BLOCK, nullptr, &database_,
                           &error) != HS_SUCCESS) {
    hs_free_compile_error(error);
    database_ = nullptr;
    return;
  }
  ready_ = hs_alloc_scratch(database_, &scratch_) == HS_SUCCESS;
}

MultiByteSearch::~MultiByteSearch() {
  if (scratch_ != nullptr) hs_free_scratch(scratch_);
  if (database_ != nullptr) hs_free_database(database_);
}

bool MultiByteSearch::found_in(const char* bytes, size_t length) {
  if (!ready_ || database_ == nullptr) return false;
  return hs_scan(database_, bytes, static_cast<unsigned>(length), 0, scratch_, stop_at_match,
                 nullptr) == HS_SCAN_TERMINATED;
}

}  // namespace kivo
