// The heap behind the program's standard library: zero-filled blocks from
// the C library's heap, and raw blocks for the lines of a loaded file from
// the arena (arena.h), which the DOS file services warn of a large file
// about to be read. A gate (for tests) can make allocations fail.
#ifndef KIVO_HOST_HEAP_H_
#define KIVO_HOST_HEAP_H_

#include <cstddef>
#include <cstdint>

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
  void heap_free(void* block);

  // Told that a file of about `bytes` is about to be loaded line by line,
  // so that the arena makes room ahead of the loader.
  void expect_load(uint64_t bytes) { arena_.expect(bytes); }

 protected:
  // Without a gate every allocation the host can satisfy succeeds.
  explicit Heap(AllocationGate* gate) : gate_(gate) {}
  ~Heap() = default;

 private:
  bool allowed(size_t bytes) { return gate_ == nullptr || gate_->allow(bytes); }

  AllocationGate* gate_;
  Arena arena_;
};

}  // namespace kivo

#endif  // KIVO_HOST_HEAP_H_
