// The heap of a loaded file's lines: blocks that keep their bytes, reuse of
// what was given back, and a bounded amount of memory committed.
#include "host/arena.h"

#include <gtest/gtest.h>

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
