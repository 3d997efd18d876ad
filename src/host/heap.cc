#include "host/heap.h"

#include <cstdlib>

namespace kivo {

void* Heap::heap_alloc(size_t bytes) {
  if (!allowed(bytes)) return nullptr;
  return std::calloc(1, bytes == 0 ? 1 : bytes);
}

void* Heap::heap_alloc_raw(size_t bytes) {
  if (!allowed(bytes)) return nullptr;
  if (void* block = arena_.allocate(bytes == 0 ? 1 : bytes)) return block;
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void Heap::heap_free(void* block) {
  if (!arena_.release(block)) std::free(block);
}

}  // namespace kivo
