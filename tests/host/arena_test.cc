// The heap of a loaded file's lines: blocks that keep their bytes, reuse of
// what was given back, and a bounded amount of memory committed.
#include "host/arena.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace kivo {
namespace {

struct Held {
  uint8_t* p;
  size_t n;
  uint8_t fill;
};

bool intact(const Held& h) {
  for (size_t i = 0; i < h.n; ++i) {
    if (h.p[i] != h.fill) return false;
  }
  return true;
}

// The pages of the arena's range that are in memory.
size_t resident_bytes(const uint8_t* base, size_t length) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> in((length + page - 1) / page);
  if (mincore(const_cast<uint8_t*>(base), length, in.data()) != 0) return 0;
  size_t n = 0;
  for (unsigned char c : in) n += (c & 1) * page;
  return n;
}

// Whether the host faults pages in when advised to: Linux from 5.14 does,
// an emulator such as qemu-user takes the advice and ignores it.
bool host_faults_in_on_advice() {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* p = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  const bool in = madvise(p, page, MADV_POPULATE_WRITE) == 0 &&
                  resident_bytes(static_cast<const uint8_t*>(p), page) == page;
  munmap(p, page);
  return in;
}

// Told of a large load, the arena faults in the steps it will need, and no
// more, before the blocks are taken; the blocks then hold what is put there.
TEST(Arena, AnExpectedLoadIsFaultedInAheadAndNoFurther) {
  if (!host_faults_in_on_advice()) GTEST_SKIP() << "the host does not fault pages in on advice";
  Arena arena;
  auto* first = static_cast<uint8_t*>(arena.allocate(16));
  ASSERT_NE(first, nullptr);
  const size_t expected = size_t{5} << 20;
  arena.expect(expected);
  arena.finish_prefault();
  const uint8_t* base = first - 8;  // the first block's data starts 8 bytes in
  const size_t reach = (expected + Arena::kStepBytes) / Arena::kStepBytes * Arena::kStepBytes;
  // Past the first step, which fills as it is used, everything up to the
  // expected end is in memory, and nothing beyond it.
  EXPECT_EQ(resident_bytes(base + Arena::kStepBytes, reach - Arena::kStepBytes),
            reach - Arena::kStepBytes);
  EXPECT_EQ(resident_bytes(base + reach, Arena::kStepBytes * 4), 0u);

  std::vector<Held> held;
  for (size_t taken = 0; taken < expected; taken += 1000) {
    auto* p = static_cast<uint8_t*>(arena.allocate(1000));
    ASSERT_NE(p, nullptr);
    std::memset(p, static_cast<int>(held.size() % 251), 1000);
    held.push_back({p, 1000, static_cast<uint8_t>(held.size() % 251)});
  }
  for (const Held& h : held) ASSERT_TRUE(intact(h));
  EXPECT_LE(arena.committed_bytes(), reach + Arena::kStepBytes);
}

TEST(Arena, BlocksKeepTheirBytesThroughAllocationsAndReleasesInAnyOrder) {
  Arena arena;
  std::mt19937 rng(7);
  std::vector<Held> held;
  for (int round = 0; round < 20000; ++round) {
    if (held.empty() || rng() % 3 != 0) {
      const size_t n = 1 + rng() % 1100;
      auto* p = static_cast<uint8_t*>(arena.allocate(n));
      ASSERT_NE(p, nullptr);
      ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
      const auto fill = static_cast<uint8_t>(round);
      std::memset(p, fill, n);
      held.push_back({p, n, fill});
    } else {
      const size_t i = rng() % held.size();
      ASSERT_TRUE(intact(held[i])) << round;
      ASSERT_TRUE(arena.release(held[i].p));
      held[i] = held.back();
      held.pop_back();
    }
  }
  for (const Held& h : held) EXPECT_TRUE(intact(h));
  EXPECT_EQ(arena.live_blocks(), held.size());
}

TEST(Arena, WhatIsGivenBackIsTakenAgainWithoutGrowing) {
  Arena arena;
  std::vector<void*> lines;
  for (int i = 0; i < 9998; ++i) lines.push_back(arena.allocate(1002));
  const size_t committed = arena.committed_bytes();
  EXPECT_GE(committed, 9998u * 1002u);
  EXPECT_LE(committed, 9998u * 1008u + Arena::kStepBytes);
  // Deleting lines and loading others of the same sizes.
  for (int i = 0; i < 9998; i += 2) ASSERT_TRUE(arena.release(lines[static_cast<size_t>(i)]));
  for (int i = 0; i < 9998; i += 2) lines[static_cast<size_t>(i)] = arena.allocate(1000);
  EXPECT_EQ(arena.committed_bytes(), committed);
  // Another file of other sizes, after all lines were freed.
  for (void* p : lines) ASSERT_TRUE(arena.release(p));
  EXPECT_EQ(arena.live_blocks(), 0u);
  for (int i = 0; i < 9998; ++i) ASSERT_NE(arena.allocate(70 + i % 900), nullptr);
  EXPECT_EQ(arena.committed_bytes(), committed);
}

TEST(Arena, AFullArenaSplitsLargerFreeBlocksThenRefuses) {
  Arena arena(Arena::kStepBytes);
  std::vector<void*> big;
  while (void* p = arena.allocate(4000)) big.push_back(p);
  EXPECT_EQ(arena.committed_bytes(), Arena::kStepBytes);
  ASSERT_GT(big.size(), 500u);
  ASSERT_TRUE(arena.release(big[10]));
  // One 4,000-byte block holds three of 1,000 bytes, and no more.
  for (int i = 0; i < 3; ++i) EXPECT_NE(arena.allocate(1000), nullptr) << i;
  EXPECT_EQ(arena.allocate(1000), nullptr);
  EXPECT_EQ(arena.allocate(Arena::kLargestBlock + 1), nullptr);
}

TEST(Arena, BlocksThatAreNotTheArenasAreLeftToTheirOwner) {
  Arena arena;
  int elsewhere = 0;
  EXPECT_FALSE(arena.release(&elsewhere));
  EXPECT_FALSE(arena.release(nullptr));
  void* p = arena.allocate(10);
  EXPECT_FALSE(arena.release(&elsewhere));
  EXPECT_TRUE(arena.release(p));
}

}  // namespace
}  // namespace kivo
