// The heap that holds a loaded file's lines: one large range of address
// space, reserved at the first allocation and committed in steps of 2 MB.
// Past the first step the memory is taken as transparent huge pages where
// the host offers them and pre-faulted in bulk, so that loading a large file
// costs a few page faults rather than one per 4 KB; the first step is
// faulted in as it is used, so that a small file stays small.
//
// Blocks carry a 4-byte header and are 8-byte aligned. A freed block is
// kept on a list of its size and taken again by the next request of that
// size, or split for a smaller one when the arena is full; once every block
// has been given back the arena starts again from its bottom, keeping what it
// has committed. Owned by the Machine, which takes from the C library's heap
// what the arena cannot hold. Under AddressSanitizer every byte outside a
// live block is poisoned.
#ifndef KIVO_HOST_ARENA_H_
#define KIVO_HOST_ARENA_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace kivo {

class Arena {
 public:
  static constexpr size_t kStepBytes = size_t{2} << 20;
  static constexpr size_t kLargestBlock = 8192;  // larger requests are refused

  explicit Arena(size_t reserve_bytes = size_t{256} << 20) : reserve_(reserve_bytes) {}
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // A block of at least `bytes` bytes, or null when the arena cannot hold
  // it (too large, full, or no address space to be had).
  void* allocate(size_t bytes);
  // Gives a block back; false when the block is not the arena's.
  bool release(void* block);

  size_t committed_bytes() const { return committed_; }
  size_t live_blocks() const { return live_; }

 private:
  static constexpr size_t kClasses = kLargestBlock / 8 + 2;
  static constexpr uint32_t kFreeBit = 1;

  bool reserve();
  bool commit(size_t end);
  uint32_t header(size_t offset) const;
  void set_header(size_t offset, uint32_t value);
  void push_free(size_t offset, uint32_t total);
  size_t pop_free(size_t cls);
  size_t take_larger(size_t total);

  size_t reserve_;
  uint8_t* base_ = nullptr;  // 2 MB aligned; blocks are offsets from it
  void* mapping_ = nullptr;
  size_t mapping_bytes_ = 0;
  bool failed_ = false;
  size_t committed_ = 0;
  size_t top_ = 8;  // where the next new block's data starts
  size_t live_ = 0;
  std::array<uint32_t, kClasses> free_{};  // first free block of each size, by total / 8
  std::array<uint64_t, (kClasses + 63) / 64> nonempty_{};
};

}  // namespace kivo

#endif  // KIVO_HOST_ARENA_H_
