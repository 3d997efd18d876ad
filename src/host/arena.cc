#include "host/arena.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace kivo {
namespace {

constexpr size_t kHeaderBytes = 4;
constexpr size_t kPageBytes = 4096;

size_t round_up(size_t n, size_t to) {
  return (n + to - 1) / to * to;
}

}  // namespace

// A block's data starts at an offset that is a multiple of 8; its header,
// the block's total size (header and padding included, a multiple of 8)
// with bit 0 set while it is free, stands in the 4 bytes before it, and a
// free block's first 4 bytes hold the offset of the next free block of its
// size (0 for none).

Arena::~Arena() {
  if (mapping_ != nullptr) {
    ASAN_UNPOISON_MEMORY_REGION(base_, committed_);
    munmap(mapping_, mapping_bytes_);
  }
}

bool Arena::reserve() {
  if (base_ != nullptr) return true;
  if (failed_) return false;
  // Room to align the start to a huge page.
  mapping_bytes_ = reserve_ + kStepBytes;
  void* p = mmap(nullptr, mapping_bytes_, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) {
    failed_ = true;
    return false;
  }
  mapping_ = p;
  const auto start = reinterpret_cast<uintptr_t>(p);
  base_ = reinterpret_cast<uint8_t*>(round_up(start, kStepBytes));
  // Huge pages past the first step; the host may refuse them.
  if (reserve_ > kStepBytes) {
    (void)madvise(base_ + kStepBytes, reserve_ - kStepBytes, MADV_HUGEPAGE);
  }
  return true;
}

bool Arena::commit(size_t end) {
  if (end <= committed_) return true;
  if (end > reserve_) return false;
  const size_t from = committed_;
  const size_t to = std::min(round_up(end, kStepBytes), reserve_);
  if (from >= kStepBytes) {
    // Fault the whole step in with one call, or by touching each page.
    if (madvise(base_ + from, to - from, MADV_POPULATE_WRITE) != 0) {
      for (size_t at = from; at < to; at += kPageBytes) {
        *reinterpret_cast<volatile uint8_t*>(base_ + at) = 0;
      }
    }
  }
  ASAN_POISON_MEMORY_REGION(base_ + from, to - from);
  committed_ = to;
  return true;
}

uint32_t Arena::header(size_t offset) const {
  uint8_t* at = base_ + offset - kHeaderBytes;
  ASAN_UNPOISON_MEMORY_REGION(at, kHeaderBytes);
  uint32_t v;
  std::memcpy(&v, at, sizeof v);
  ASAN_POISON_MEMORY_REGION(at, kHeaderBytes);
  return v;
}

void Arena::set_header(size_t offset, uint32_t value) {
  uint8_t* at = base_ + offset - kHeaderBytes;
  ASAN_UNPOISON_MEMORY_REGION(at, kHeaderBytes);
  std::memcpy(at, &value, sizeof value);
  ASAN_POISON_MEMORY_REGION(at, kHeaderBytes);
}

void Arena::push_free(size_t offset, uint32_t total) {
  const size_t cls = total / 8;
  set_header(offset, total | kFreeBit);
  uint8_t* link = base_ + offset;
  ASAN_UNPOISON_MEMORY_REGION(link, sizeof(uint32_t));
  std::memcpy(link, &free_[cls], sizeof(uint32_t));
  ASAN_POISON_MEMORY_REGION(link, sizeof(uint32_t));
  free_[cls] = static_cast<uint32_t>(offset);
  nonempty_[cls / 64] |= uint64_t{1} << (cls % 64);
}

size_t Arena::pop_free(size_t cls) {
  const size_t offset = free_[cls];
  if (offset == 0) return 0;
  uint8_t* link = base_ + offset;
  ASAN_UNPOISON_MEMORY_REGION(link, sizeof(uint32_t));
  std::memcpy(&free_[cls], link, sizeof(uint32_t));
  ASAN_POISON_MEMORY_REGION(link, sizeof(uint32_t));
  if (free_[cls] == 0) nonempty_[cls / 64] &= ~(uint64_t{1} << (cls % 64));
  set_header(offset, header(offset) & ~kFreeBit);
  return offset;
}

// A free block of a larger size, split so that the rest stays free.
size_t Arena::take_larger(size_t total) {
  for (size_t cls = total / 8 + 1; cls < kClasses;) {
    const uint64_t word = nonempty_[cls / 64] >> (cls % 64);
    if (word == 0) {
      cls = (cls / 64 + 1) * 64;
      continue;
    }
    cls += static_cast<size_t>(std::countr_zero(word));
    if (cls >= kClasses) break;
    const size_t offset = pop_free(cls);
    const size_t whole = cls * 8;
    set_header(offset, static_cast<uint32_t>(total));
    if (whole > total) push_free(offset + total, static_cast<uint32_t>(whole - total));
    return offset;
  }
  return 0;
}

void* Arena::allocate(size_t bytes) {
  if (bytes > kLargestBlock || !reserve()) return nullptr;
  const size_t total = round_up(bytes + kHeaderBytes, 8);
  size_t offset = pop_free(total / 8);
  if (offset == 0) {
    if (commit(top_ + total - kHeaderBytes)) {
      offset = top_;
      top_ += total;
      set_header(offset, static_cast<uint32_t>(total));
    } else {
      offset = take_larger(total);
      if (offset == 0) return nullptr;
    }
  }
  ++live_;
  ASAN_UNPOISON_MEMORY_REGION(base_ + offset, bytes);
  return base_ + offset;
}

bool Arena::release(void* block) {
  auto* p = static_cast<uint8_t*>(block);
  if (base_ == nullptr || p < base_ || p >= base_ + committed_) return false;
  const auto offset = static_cast<size_t>(p - base_);
  const uint32_t h = header(offset);
  if ((h & kFreeBit) != 0 || offset % 8 != 0) std::abort();  // given back twice, or no block
  ASAN_POISON_MEMORY_REGION(p, h - kHeaderBytes);
  if (--live_ == 0) {
    // Nothing is held: start again from the bottom.
    free_.fill(0);
    nonempty_.fill(0);
    top_ = 8;
  } else {
    push_free(offset, h);
  }
  return true;
}

}  // namespace kivo
