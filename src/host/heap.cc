/*
 * Serves blocks from page mappings, the arena and the C library, and takes them back through
 * heap_free, which tries the record of mappings in large_, then the arena, then std::free. At most
 * two mappings wait outside that record, a spare and one kept text. A single helper thread faults
 * pages in, so it is joined before the block it works on is unmapped.
 */
#include "host/heap.h"

#include <sched.h>
#include <sys/mman.h>

#include <cstdlib>

namespace kivo {

void* Heap::heap_alloc(size_t bytes) {
  if (!allowed(bytes)) return nullptr;
  // Zero bytes are asked for as one, so that null means only failure.
  return std::calloc(1, bytes == 0 ? 1 : bytes);
}

void* Heap::heap_alloc_raw(size_t bytes) {
  if (!allowed(bytes)) return nullptr;
  if (void* block = arena_.allocate(bytes == 0 ? 1 : bytes)) return block;
  return std::malloc(bytes == 0 ? 1 : bytes);
}

namespace {

// Fresh memory for a large block, as huge pages where the host has them;
// null when there is none.
void* map_large(size_t bytes) {
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return nullptr;
  (void)madvise(block, bytes, MADV_HUGEPAGE);  // a hint, as is the faulting in
  return block;
}

// Populating leaves the contents alone, so the owner may write the block meanwhile. If the call
// fails, pages come in at first touch.
void fault_in(void* block, size_t bytes) {
  (void)madvise(block, bytes, MADV_POPULATE_WRITE);
}

}  // namespace

void PageFiller::start(void* block, size_t bytes) {
  // The running thread reads block_ and bytes_, and thread_ is needed to join it, so none may
  // change before it ends.
  join();
  block_ = block;
  bytes_ = bytes;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) {
    fault_in(block, bytes);
    return;
  }
  cpu_set_t elsewhere;
  const int here = sched_getcpu();
  if (here >= 0 && sched_getaffinity(0, sizeof elsewhere, &elsewhere) == 0 &&
      CPU_ISSET(here, &elsewhere) && CPU_COUNT(&elsewhere) > 1) {
    // Started on processor 2 with 0 to 3 allowed, the thread gets 0, 1 and 3.
    CPU_CLR(here, &elsewhere);
    (void)pthread_attr_setaffinity_np(&attr, sizeof elsewhere, &elsewhere);
  }
  running_ = pthread_create(&thread_, &attr, fill, this) == 0;
  pthread_attr_destroy(&attr);
  if (!running_) fault_in(block, bytes);
}

void PageFiller::join() {
  if (!running_) return;
  pthread_join(thread_, nullptr);
  running_ = false;
}

void* PageFiller::fill(void* filler) {
  auto* f = static_cast<PageFiller*>(filler);
  fault_in(f->block_, f->bytes_);
  return nullptr;
}

Heap::~Heap() {
  // Members are destroyed only after this body, too late to stop the thread before the unmapping.
  filler_.join();
  if (spare_ != nullptr) munmap(spare_, spare_bytes_);
  if (kept_text_ != nullptr) munmap(kept_text_, kept_text_bytes_);
  for (const auto& [block, bytes] : large_) munmap(block, bytes);
}

void* Heap::heap_alloc_large(size_t bytes) {
  if (!allowed(bytes)) return nullptr;
  filler_.join();
  void* block = nullptr;
  // Only an exact size match takes the spare: after a 4 MB call, another 4 MB call gets it, while
  // an 8 MB call unmaps it and maps afresh.
  if (spare_ != nullptr && spare_bytes_ == bytes) {
    block = spare_;
  } else {
    if (spare_ != nullptr) munmap(spare_, spare_bytes_);
    block = map_large(bytes);
    if (block == nullptr) return nullptr;
    fault_in(block, bytes);
  }
  spare_ = map_large(bytes);
  spare_bytes_ = bytes;
  filling_ = spare_;
  if (spare_ != nullptr) filler_.start(spare_, bytes);
  large_.emplace(block, bytes);
  return block;
}

void* Heap::heap_alloc_text(size_t bytes) {
  // A small text comes from the C library, which keeps it for the next
  // text of the size.
  constexpr size_t kSmallBytes = size_t{256} << 10;
  if (!allowed(bytes)) return nullptr;
  if (bytes < kSmallBytes) return std::malloc(bytes);
  void* block = nullptr;
  if (kept_text_ != nullptr && kept_text_bytes_ == bytes) {
    // Unlike a fresh mapping, this block still holds the old text, not zeros.
    block = kept_text_;  // the same text loaded again: its pages are in
  } else {
    filler_.join();
    if (kept_text_ != nullptr) munmap(kept_text_, kept_text_bytes_);
    block = map_large(bytes);
    if (block == nullptr) return nullptr;
    filling_ = block;
    filler_.start(block, bytes);
  }
  kept_text_ = nullptr;
  large_.emplace(block, bytes);
  texts_.insert(block);
  return block;
}

void Heap::heap_free(void* block) {
  if (const auto it = large_.find(block); it != large_.end()) {
    if (block == filling_) filler_.join();
    // One text is kept at a time; a second one freed meanwhile is unmapped below. The kept block
    // leaves large_, so the destructor unmaps it once.
    if (texts_.erase(block) != 0 && kept_text_ == nullptr) {
      // Kept for a text of the size loaded next.
      kept_text_ = block;
      kept_text_bytes_ = it->second;
      large_.erase(it);
      return;
    }
    munmap(block, it->second);
    large_.erase(it);
    return;
  }
  if (!arena_.release(block)) std::free(block);
}

}  // namespace kivo
