// The heap behind the program's standard library: zero-filled blocks from
// the C library's heap, raw blocks from the arena (arena.h), and blocks of
// megabytes for a loaded file's text. A gate (for tests) can make
// allocations fail.
#ifndef KIVO_HOST_HEAP_H_
#define KIVO_HOST_HEAP_H_

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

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

// A thread that faults a block in on another processor than its starter's,
// so that the kernel clears the block's pages while the starter goes on
// filling it. (A thread left to the scheduler may be put on its starter's
// processor, and then waits there until the starter sleeps.)
class PageFiller {
 public:
  PageFiller() = default;
  PageFiller(const PageFiller&) = delete;
  PageFiller& operator=(const PageFiller&) = delete;
  ~PageFiller() { join(); }
  // Faults the block in on a thread of its own (or here, when no thread
  // can be had), once the block it was given before is in.
  void start(void* block, size_t bytes);
  // Waits until the block it was given is in.
  void join();

 private:
  static void* fill(void* filler);

  pthread_t thread_{};
  bool running_ = false;
  void* block_ = nullptr;
  size_t bytes_ = 0;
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
  // A block of exactly `bytes` for a text about to be filled from its
  // start; nothing is readied after it, so that a text of known size takes
  // the memory it fills and no more. A block of megabytes is taken as huge
  // pages where the host has them; one of 256 KB or more is faulted in on
  // a second thread ahead of the filler. Null when no memory is left.
  void* heap_alloc_text(size_t bytes);
  void heap_free(void* block);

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
  PageFiller filler_;
  void* filling_ = nullptr;          // the block `filler_` faults in
  std::unordered_set<void*> texts_;  // heap_alloc_text's blocks among them
  void* kept_text_ = nullptr;        // the last such block freed, its pages in
  size_t kept_text_bytes_ = 0;
};

}  // namespace kivo

#endif  // KIVO_HOST_HEAP_H_
