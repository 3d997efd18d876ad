// How long work on the text (a load, a find, a mass deletion) tells how far
// it has gone and learns whether to go on. The text layer calls it between
// lines or blocks of bytes; the program above shows the progress and reads
// the keys (Esc) so that the text knows nothing of the screen.
#ifndef KIVO_TEXT_PROGRESS_H_
#define KIVO_TEXT_PROGRESS_H_

#include <cstdint>

namespace kivo {

class WorkProgress {
 public:
  virtual ~WorkProgress() = default;
  // `done` of `total` units (bytes or lines) are through. Returns false to
  // stop the work cleanly at this point, keeping what was done so far.
  virtual bool proceed(uint64_t done, uint64_t total) = 0;
};

// Goes on to the end, telling nobody.
class NoProgress final : public WorkProgress {
 public:
  bool proceed(uint64_t, uint64_t) override { return true; }
};

}  // namespace kivo

#endif  // KIVO_TEXT_PROGRESS_H_
