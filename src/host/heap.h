// The heap behind the program's standard library: zero-filled blocks from
// the C library's heap, and raw blocks for the lines of a loaded file from
// the arena (arena.h), which the DOS file services warn of a large file
// about to be read. A gate (for tests) can make allocations fail.
#ifndef KIVO_HOST_HEAP_H_
#define KIVO_HOST_HEAP_H_

#include <cstddef>
#include <cstdint>
#include <thread>
#include <unordered_map>

#include "host/arena.h"

namespace kivo {

// Decides whether an allocation may be had: a test's way to run out of
// memory at a chosen moment.
class AllocationGate {
 public:
  virtual bool allow(size_t bytes) = 0;

 protected:
  ~AllocationGate() = default;
};

class Heap {
 public:
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  // Zero-filled blocks (or, raw, as they come, for callers that fill them at
  // once: a loaded file's lines, which come from the arena); null when no
  // memory is left.
  void* heap_alloc(size_t bytes);
  void* heap_alloc_raw(size_t bytes);
  // A block of megabytes for a large text, taken as huge pages where the
  // host offers them and faulted in whole, so that filling it costs a few
  // page faults rather than one per 4 KB; null when no memory is left.
  // While it is filled, a second thread readies the next block of the
  // size, so that the kernel clears its pages on another core.
  void* heap_alloc_large(size_t bytes);
  void heap_free(void* block);

  // Told that a file of about `bytes` is about to be loaded line by line,
  // so that the arena makes room ahead of the loader.
  void expect_load(uint64_t bytes) { arena_.expect(bytes); }

 protected:
  // Without a gate every allocation the host can satisfy succeeds.
  explicit Heap(AllocationGate* gate) : gate_(gate) {}
  ~Heap();

 private:
  bool allowed(size_t bytes) { return gate_ == nullptr || gate_->allow(bytes); }

  AllocationGate* gate_;
  Arena arena_;
  std::unordered_map<void*, size_t> large_;  // heap_alloc_large's blocks and their sizes
  // The next large block, being faulted in by `filler_`.
  void* spare_ = nullptr;
  size_t spare_bytes_ = 0;
  std::thread filler_;
};

}  // namespace kivo

#endif  // KIVO_HOST_HEAP_H_
