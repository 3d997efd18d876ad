// Runs a fuzz target's entry function over every file of its seed corpus:
// the seeds cover the target's main paths, so that a change that breaks an
// invariant the fuzzer checks shows up in the ordinary tests too. A broken
// invariant aborts the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace kivo {
namespace {

TEST(SeedReplay, EverySeedRunsWithItsInvariantsHeld) {
  std::vector<std::filesystem::path> seeds;
  for (const auto& e : std::filesystem::directory_iterator(KIVO_SEED_DIR)) {
    if (e.is_regular_file()) seeds.push_back(e.path());
  }
  std::sort(seeds.begin(), seeds.end());
  ASSERT_FALSE(seeds.empty()) << KIVO_SEED_DIR;
  for (const auto& path : seeds) {
    SCOPED_TRACE(path.filename().string());
    std::ifstream f(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
}

}  // namespace
}  // namespace kivo
