#include "text/line_store.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "dos/dos.h"
#include "host/byte_search.h"

namespace kivo {
namespace {

// Whether any byte is above 127, eight at a time.
bool any_high_byte(std::string_view bytes) {
  uint64_t seen = 0;
  size_t i = 0;
  // Four words a step into their own marks, which the compiler keeps in
  // registers.
  uint64_t seen1 = 0, seen2 = 0, seen3 = 0;
  for (; i + 32 <= bytes.size(); i += 32) {
    uint64_t w0, w1, w2, w3;
    std::memcpy(&w0, bytes.data() + i, 8);
    std::memcpy(&w1, bytes.data() + i + 8, 8);
    std::memcpy(&w2, bytes.data() + i + 16, 8);
    std::memcpy(&w3, bytes.data() + i + 24, 8);
    seen |= w0;
    seen1 |= w1;
    seen2 |= w2;
    seen3 |= w3;
  }
  seen |= seen1 | seen2 | seen3;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    seen |= word;
  }
  for (; i < bytes.size(); ++i) seen |= static_cast<uint8_t>(bytes[i]);
  return (seen & 0x8080808080808080ull) != 0;
}

constexpr size_t kChunkLines = 4096;
constexpr size_t kWindowLines = 1024;
constexpr size_t kFirstBlockBytes = size_t{64} << 10;
// 64 KB, doubled four times; past those, blocks of 8 MB.
constexpr size_t kBlockGrowthSteps = 5;
constexpr size_t kLargeBlockBytes = size_t{8} << 20;
// What a line of the default table adds to its bytes: a line feed and a NUL.
constexpr size_t kAddedBytes = 2;
// The most text the default table holds when no line has zero bytes: every
// line a full piece.
constexpr size_t kDefaultTableTextBytes = size_t{kDefaultLineCapacity} * (kReadChars + kAddedBytes);
constexpr uint16_t kReadBytes = 65535;  // the largest DOS read
constexpr char kCtrlZ = 0x1A;
// The text each line of a run shows, and how many empty lines in a row a
// load makes a run of (fewer stay records, their texts beside the others').
constexpr char kRunText[] = "\n";
constexpr uint64_t kRunLines = 64;
// The records a chunk begun after a run makes room for at first: it may
// hold only the line before the next run.
constexpr size_t kAfterRunRecords = 16;

// How many lines of an empty line's line end (`unit`, 1 or 2 bytes) stand
// at the start of data[0, bytes): compared a block at a time with a block
// of such lines, which the C library's memcmp does many bytes at a time.
uint64_t repeats(const char* data, size_t bytes, const char* unit, size_t unit_bytes) {
  constexpr size_t kBlock = 1024;
  static const auto blocks = [] {
    std::array<std::array<char, kBlock>, 2> b{};
    for (size_t i = 0; i < kBlock; ++i) {
      b[0][i] = '\n';
      b[1][i] = i % 2 == 0 ? '\r' : '\n';
    }
    return b;
  }();
  const auto unit_at = [&](size_t at) {
    return at + unit_bytes <= bytes && data[at] == unit[0] &&
           (unit_bytes == 1 || data[at + 1] == unit[1]);
  };
  // Most empty lines stand alone or in short runs: those are counted here.
  size_t at = 0;
  while (at < kRunLines * unit_bytes && unit_at(at)) at += unit_bytes;
  if (at < kRunLines * unit_bytes) return at / unit_bytes;
  const char* block = blocks[unit_bytes - 1].data();
  while (at + kBlock <= bytes && std::memcmp(data + at, block, kBlock) == 0) at += kBlock;
  for (size_t step = kBlock / 2; step >= 32; step /= 2) {
    if (at + step <= bytes && std::memcmp(data + at, block, step) == 0) at += step;
  }
  while (unit_at(at)) at += unit_bytes;
  return at / unit_bytes;
}

bool is_run_line(const char* text) {
  return text == kRunText;
}

template <typename Line>
bool holds(LineMatcher& matcher, const Line& r) {
  return matcher.holds(std::string_view(r.text, r.length));
}

// A line feed after 0 to 10 blanks.
bool is_blank(const char* line) {
  int blanks = 0;
  while (line[blanks] == ' ') ++blanks;
  // Eleven blanks or a tab make a line count as text.
  return blanks <= 10 && line[blanks] == '\n' && line[blanks + 1] == '\0';
}

bool ends_line(LineEnd end) {
  return end == LineEnd::kLineFeed || end == LineEnd::kReturnFeed;
}

bool cuts_text(LoadStatus status) {
  return status != LoadStatus::kComplete && status != LoadStatus::kOpenFailed;
}

}  // namespace

LineStore::LineStore(Machine& pc, int32_t& longest_line, LoadListener& listener)
    : pc_(pc), longest_line_(longest_line), listener_(listener), pool_(pc) {
  std::memcpy(end_line_, kEndOfFileText, sizeof kEndOfFileText);
}

LineStore::~LineStore() {
  clear_text();
}

void LineStore::set_capacity(int64_t lines) {
  capacity_ = std::max<int64_t>(lines, 0);
}

void LineStore::clear_text() {
  high_bytes_ = false;
  arriving_.clear();
  history_.clear();
  chunks_.clear();
  starts_.clear();
  count_ = 0;
  for (char* block : blocks_) pc_.heap_free(block);
  blocks_.clear();
  block_at_ = nullptr;
  block_left_ = 0;
  pool_.release();
}

void LineStore::free_lines() {
  clear_text();
}

// --- Chunks of records -------------------------------------------------------

namespace {

// Full chunks from the C++ heap before the pool is used: a text of the
// DOS table's size takes no large block.
constexpr size_t kHeapChunks = 32;
constexpr size_t kPoolBlockBytes = kLargeBlockBytes;

}  // namespace

void* LineStore::ChunkPool::do_allocate(size_t bytes, size_t alignment) {
  constexpr size_t kPooledChunkBytes = kChunkLines * sizeof(Record);
  if (bytes == kPooledChunkBytes && from_heap_ >= kHeapChunks) {
    if (!free_.empty()) {
      void* chunk = free_.back();
      free_.pop_back();
      return chunk;
    }
    if (left_ < bytes) {
      if (auto* block = static_cast<char*>(pc_.heap_alloc_large(kPoolBlockBytes))) {
        blocks_.push_back(block);
        at_ = block;
        left_ = kPoolBlockBytes;
      }
    }
    if (left_ >= bytes) {
      void* chunk = at_;
      at_ += bytes;
      left_ -= bytes;
      return chunk;
    }
  }
  if (bytes == kPooledChunkBytes) ++from_heap_;
  return std::pmr::new_delete_resource()->allocate(bytes, alignment);
}

bool LineStore::ChunkPool::pooled(const void* p) const {
  const auto* at = static_cast<const char*>(p);
  return std::any_of(blocks_.begin(), blocks_.end(), [at](const char* block) {
    return at >= block && at < block + kPoolBlockBytes;
  });
}

void LineStore::ChunkPool::do_deallocate(void* p, size_t bytes, size_t alignment) {
  constexpr size_t kPooledChunkBytes = kChunkLines * sizeof(Record);
  if (bytes == kPooledChunkBytes && pooled(p)) {
    free_.push_back(p);
    return;
  }
  std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
}

void LineStore::ChunkPool::release() {
  for (char* block : blocks_) pc_.heap_free(block);
  blocks_.clear();
  free_.clear();
  at_ = nullptr;
  left_ = 0;
  from_heap_ = 0;
}

// --- Reading ---------------------------------------------------------------

std::pair<size_t, size_t> LineStore::locate(int64_t i) const {
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), i);
  const size_t k = static_cast<size_t>(after - starts_.begin()) - 1;
  return {k, static_cast<size_t>(i - starts_[k])};
}

const LineStore::Record& LineStore::record(int64_t i) const {
  const auto [k, at] = locate(i);
  return chunks_[k][at];
}

const char* LineStore::line(int64_t i) const {
  if (i == count_) return loading_ ? nullptr : end_line_;
  if (i < 0 || i > count_) return nullptr;
  return record(i).text;
}

std::optional<size_t> LineStore::line_length(int64_t i) const {
  const char* text = line(i);
  if (text == nullptr) return std::nullopt;
  if (i == count_) return std::strlen(text);
  return record(i).length;
}

std::span<char* const> LineStore::from(int64_t index) const {
  window_.clear();
  if (index < 0 || index > count_) return {};
  if (index < count_) {
    auto [k, at] = locate(index);
    for (; k < chunks_.size() && window_.size() < kWindowLines; ++k, at = 0) {
      const Chunk& chunk = chunks_[k];
      if (chunk.is_run()) {
        const size_t n = std::min(chunk.size() - at, kWindowLines - window_.size());
        window_.insert(window_.end(), n, const_cast<char*>(chunk.proto.text));
        continue;
      }
      for (; at < chunk.records.size() && window_.size() < kWindowLines; ++at) {
        window_.push_back(const_cast<char*>(chunk.records[at].text));
      }
    }
  }
  if (!loading_ && index + static_cast<int64_t>(window_.size()) == count_) {
    window_.push_back(const_cast<char*>(end_line_));
  }
  window_.push_back(nullptr);
  return window_;
}

std::string_view LineStore::file_bytes(int64_t i) const {
  if (!holds_line(i)) return {};
  const Record& r = record(i);
  if (r.raw) {
    uint32_t length = 0;
    std::memcpy(&length, r.text + r.length + 1, sizeof length);
    return std::string_view(r.text + r.length + 1 + sizeof length, length);
  }
  // A line feed is only ever a shown line's last character: its own line
  // end, or one added to a line that had none.
  const bool feed = r.length > 0 && r.text[r.length - 1] == '\n';
  return std::string_view(r.text, feed ? r.length - 1 : r.length);
}

LineEnd LineStore::line_end(int64_t i) const {
  return holds_line(i) ? record(i).end : LineEnd::kNone;
}

// --- Storing -----------------------------------------------------------------

char* LineStore::new_block(size_t bytes, size_t& size) {
  if (!lifted() && blocks_.empty() && text_hint_ > 0) {
    // A load into the default table knows how much text it can come to:
    // one block of that, so that the text takes the memory it fills.
    const uint64_t most = text_hint_ + kAddedBytes * static_cast<uint64_t>(capacity_);
    size = std::max(bytes, static_cast<size_t>(std::min<uint64_t>(most, kDefaultTableTextBytes)));
    return static_cast<char*>(pc_.heap_alloc_text(size));
  }
  // Blocks grow from small (a small file stays small) to large.
  const bool large = blocks_.size() >= kBlockGrowthSteps;
  size = std::max(bytes, large ? kLargeBlockBytes : kFirstBlockBytes << blocks_.size());
  return static_cast<char*>(large ? pc_.heap_alloc_large(size) : pc_.heap_alloc_raw(size));
}

char* LineStore::room(size_t bytes) {
  if (bytes > block_left_) {
    size_t size = 0;
    char* block = new_block(bytes, size);
    if (block == nullptr) return nullptr;
    blocks_.push_back(block);
    block_at_ = block;
    block_left_ = size;
  }
  char* at = block_at_;
  block_at_ += bytes;
  block_left_ -= bytes;
  return at;
}

void LineStore::push(const Record& r) {
  if (chunks_.empty() || chunks_.back().is_run() || chunks_.back().size() >= kChunkLines) {
    const bool after_run = !chunks_.empty() && chunks_.back().is_run();
    chunks_.emplace_back(&pool_).records.reserve(after_run ? kAfterRunRecords : kChunkLines);
    chunks_.back().settled = true;
    chunks_.back().may_hold_blank = false;
    starts_.push_back(count_);
  }
  Chunk& chunk = chunks_.back();
  if (r.blank && !chunk.empty() && chunk.back().blank) chunk.settled = false;
  if (r.blank) chunk.may_hold_blank = true;
  chunk.records.push_back(r);
  ++count_;
}

void LineStore::push_run(LineEnd end, uint64_t n) {
  if (n == 0) return;
  const Record proto{kRunText, 1, end, false, true};
  if (chunks_.empty() || !chunks_.back().is_run() || chunks_.back().proto.end != end) {
    chunks_.emplace_back(&pool_).proto = proto;
    starts_.push_back(count_);
  }
  chunks_.back().run += n;
  count_ += static_cast<int64_t>(n);
}

void LineStore::push_lines(const Record& r, uint64_t n) {
  const bool extends = !chunks_.empty() && chunks_.back().is_run() &&
                       chunks_.back().proto.end == r.end && is_run_line(r.text);
  if (is_run_line(r.text) && (extends || n >= kRunLines)) {
    push_run(r.end, n);
    return;
  }
  for (uint64_t j = 0; j < n; ++j) push(r);
}

void LineStore::pop() {
  Chunk& last = chunks_.back();
  if (last.is_run()) {
    --last.run;
  } else {
    last.records.pop_back();
  }
  if (last.empty()) {
    chunks_.pop_back();
    starts_.pop_back();
  }
  --count_;
}

bool LineStore::store(std::string_view bytes, LineEnd end, bool may_hold_zero) {
  const size_t length = bytes.size();
  const char* zero =
      may_hold_zero ? static_cast<const char*>(std::memchr(bytes.data(), '\0', length)) : nullptr;
  size_t shown = length;
  if (zero != nullptr && !ends_line(end)) {
    // Zero bytes that end a read with no other byte after them are dropped.
    while (shown > 0 && bytes[shown - 1] == '\0') --shown;
  }
  const size_t display = shown + 1;
  const size_t need = display + 1 + (zero != nullptr ? sizeof(uint32_t) + length : 0);
  char* at = room(need);
  if (at == nullptr) {
    if (count_ > 0) pop();  // the line before is given up too, leaving some memory free
    return false;
  }
  std::memcpy(at, bytes.data(), shown);
  if (zero != nullptr) std::replace(at, at + shown, '\0', '\x01');
  at[shown] = '\n';
  at[display] = '\0';
  if (zero != nullptr) {
    const auto raw = static_cast<uint32_t>(length);
    std::memcpy(at + display + 1, &raw, sizeof raw);
    std::memcpy(at + display + 1 + sizeof raw, bytes.data(), length);
  }
  longest_line_ = std::max(longest_line_, static_cast<int32_t>(shown + (ends_line(end) ? 1 : 0)));
  push(Record{at, static_cast<uint32_t>(display), end, zero != nullptr, is_blank(at)});
  return true;
}

size_t LineStore::copy_plain_lines(const char* data, size_t at, size_t end, size_t piece,
                                   int64_t limit, size_t& longest_so_far) {
  Chunk* chunk = &chunks_.back();
  size_t longest = longest_so_far;  // kept in a register while the lines go
  size_t plain_until = at;          // no run of empty lines starts before this
  while (count_ < limit && !chunk->is_run() && chunk->size() < kChunkLines &&
         block_left_ > kLineCopySlack && at < end) {
    if (at >= plain_until && (data[at] == '\n' || data[at] == '\r')) {
      const bool cr = data[at] == '\r';
      const uint64_t empty =
          cr ? repeats(data + at, end - at, "\r\n", 2) : repeats(data + at, end - at, "\n", 1);
      if (empty >= kRunLines) break;
      plain_until = at + std::max<size_t>(1, empty * (cr ? 2 : 1));
    }
    // The line, its carriage return and its line feed are copied in one pass.
    const size_t bytes = std::min({end - at, piece + 2, block_left_ - kLineCopySlack});
    char* text = block_at_;
    const size_t copied = copy_through_line_feed(text, data + at, bytes);
    if (copied == 0) break;
    const bool cr = copied >= 2 && text[copied - 2] == '\r';
    const size_t length = copied - 1 - (cr ? 1 : 0);
    // A piece goes the long way.
    if (length > piece) break;
    text[length] = '\n';
    text[length + 1] = '\0';
    block_at_ += length + 2;
    block_left_ -= length + 2;
    longest = std::max(longest, length + 1);
    const bool blank = length <= 10 && is_blank(text);
    if (blank && !chunk->empty() && chunk->back().blank) chunk->settled = false;
    if (blank) chunk->may_hold_blank = true;
    chunk->records.push_back(Record{text, static_cast<uint32_t>(length + 1),
                                    cr ? LineEnd::kReturnFeed : LineEnd::kLineFeed, false, blank});
    ++count_;
    at += copied;
  }
  longest_so_far = longest;
  return at;
}

size_t LineStore::store_plain_lines(const char* data, size_t at, size_t end, size_t piece,
                                    int64_t limit) {
  if (chunks_.empty()) return at;
  size_t longest = 0;  // with its line feed
  while (true) {
    at = copy_plain_lines(data, at, end, piece, limit, longest);
    if (at >= end || count_ >= limit) break;
    // What stopped the copy may be a run of empty lines: it is counted,
    // not copied, as a run (or the end of the run the table ends with).
    const bool cr = data[at] == '\r';
    const LineEnd line_end = cr ? LineEnd::kReturnFeed : LineEnd::kLineFeed;
    uint64_t empty =
        cr ? repeats(data + at, end - at, "\r\n", 2) : repeats(data + at, end - at, "\n", 1);
    const bool extends = chunks_.back().is_run() && chunks_.back().proto.end == line_end;
    if (empty == 0 || (empty < kRunLines && !extends)) break;
    empty = std::min(empty, static_cast<uint64_t>(limit - count_));
    push_run(line_end, empty);
    longest = std::max<size_t>(longest, 1);
    at += empty * (cr ? 2 : 1);
  }
  longest_line_ = std::max(longest_line_, static_cast<int32_t>(longest));
  return at;
}

// Reads a file's bytes in large reads and stores its lines: a carriage
// return before a line feed is part of the line end, a Ctrl-Z ends the
// data, and a line longer than a piece is stored in pieces, the last of
// which ends where the line ends.
class LineStore::Reader {
 public:
  Reader(LineStore& store, int handle, bool appending, WorkProgress& progress)
      : store_(store),
        handle_(handle),
        appending_(appending),
        progress_(progress),
        piece_(store.piece_bytes()),
        buffer_(piece_ + 2 + kReadBytes + kLineCopySlack) {
    DosFileStatus status;
    if (store.pc_.dos_handle_status(handle, status) == 0) total_ = status.size;
  }

  LoadStatus run(const char* name) {
    LoadStatus status = LoadStatus::kComplete;
    while (status == LoadStatus::kComplete) {
      if (!end_) read();
      status = take_lines(name);
      if (status != LoadStatus::kComplete || end_) break;
      if (!progress_.proceed(done_, total_)) status = LoadStatus::kStopped;
    }
    if (status == LoadStatus::kComplete && fault_) status = LoadStatus::kReadFault;
    if (status == LoadStatus::kComplete && cut_by_end_byte_) status = LoadStatus::kEndByte;
    return status;
  }
  uint64_t bytes_read() const { return done_; }

 private:
  void read() {
    const DosResult r = store_.pc_.dos_read(handle_, buffer_.data() + have_, kReadBytes);
    if (!r.ok() || r.value == 0) {
      end_ = true;
      fault_ = !r.ok() || r.skipped;
      return;
    }
    size_t n = static_cast<size_t>(r.value);
    char* fresh = buffer_.data() + have_;
    // A read of nothing but line feeds (empty lines) holds no byte that the
    // looks below are for.
    const bool feeds_only = repeats(fresh, n, "\n", 1) == n;
    if (const void* z = feeds_only ? nullptr : std::memchr(fresh, kCtrlZ, n); z != nullptr) {
      const size_t before = static_cast<size_t>(static_cast<const char*>(z) - fresh);
      // A Ctrl-Z that ends the file is its DOS end mark; one with bytes
      // after it cuts the text short.
      cut_by_end_byte_ = before + 1 < n || done_ + n < total_;
      n = before;
      end_ = true;
    }
    if (!store_.high_bytes_ && !feeds_only) {
      store_.high_bytes_ = any_high_byte(std::string_view(fresh, n));
    }
    if (done_ == 0 && !appending_) store_.text_hint_ = text_estimate(fresh, n);
    const size_t kept = have_;
    have_ += n;
    done_ += static_cast<uint64_t>(r.value);
    // One look at the whole buffer spares one at each line.
    zeros_ = std::memchr(buffer_.data(), '\0', feeds_only ? kept : have_) != nullptr;
  }

  // What the text of a load will come to, from its first read: the file's
  // bytes, or those of as many lines as the table holds at the length of
  // the first ones, with a quarter more for longer lines further on.
  uint64_t text_estimate(const char* bytes, size_t n) const {
    const auto feeds = static_cast<uint64_t>(std::count(bytes, bytes + n, '\n'));
    if (feeds == 0 || n >= total_ || store_.capacity_ == kNoLineLimit) return total_;
    const uint64_t per_line = n / feeds + 1;
    return std::min(total_, per_line * static_cast<uint64_t>(store_.capacity_) * 5 / 4);
  }

  LoadStatus put(std::string_view bytes, LineEnd end, const char* name) {
    while (true) {
      const bool last = bytes.size() <= piece_;
      if (store_.capacity_ != kNoLineLimit && store_.count_ >= store_.capacity_) {
        return LoadStatus::kLineLimit;
      }
      if (!store_.store(bytes.substr(0, piece_), last ? end : LineEnd::kPiece, zeros_)) {
        return LoadStatus::kOutOfMemory;
      }
      if (!appending_ && !told_ &&
          store_.count_ == static_cast<int64_t>(store_.listener_.first_page_lines())) {
        told_ = true;
        store_.listener_.first_page_ready(name, store_);
      }
      if (last) return LoadStatus::kComplete;
      bytes.remove_prefix(piece_);
    }
  }

  // Stores the lines the buffer holds whole, and the pieces that are sure
  // not to end their line; keeps the rest for the next read.
  LoadStatus take_lines(const char* name) {
    const char* data = buffer_.data();
    size_t at = 0;
    LoadStatus status = LoadStatus::kComplete;
    const int64_t limit =
        store_.capacity_ == kNoLineLimit ? INT64_MAX : static_cast<int64_t>(store_.capacity_);
    while (status == LoadStatus::kComplete && at < have_) {
      // Lines with no zero byte go the short way once the first page is out.
      if (!zeros_ && (appending_ || told_)) {
        at = store_.store_plain_lines(data, at, have_, piece_, limit);
      }
      const void* feed = std::memchr(data + at, '\n', have_ - at);
      if (feed == nullptr) break;
      const size_t stop = static_cast<size_t>(static_cast<const char*>(feed) - data);
      const bool cr = stop > at && data[stop - 1] == '\r';
      status = put(std::string_view(data + at, stop - at - (cr ? 1 : 0)),
                   cr ? LineEnd::kReturnFeed : LineEnd::kLineFeed, name);
      at = stop + 1;
    }
    if (status == LoadStatus::kComplete && end_ && at < have_) {
      status = put(std::string_view(data + at, have_ - at), LineEnd::kNone, name);
      at = have_;
    }
    // What is left has no line feed: it is a piece whenever a whole piece
    // and more than a carriage return follow.
    while (status == LoadStatus::kComplete && have_ - at >= piece_ + 2) {
      status = put(std::string_view(data + at, piece_), LineEnd::kPiece, name);
      at += piece_;
    }
    std::memmove(buffer_.data(), data + at, have_ - at);
    have_ -= at;
    return status;
  }

  LineStore& store_;
  int handle_;
  bool appending_;
  WorkProgress& progress_;
  size_t piece_;
  std::vector<char> buffer_;
  size_t have_ = 0;
  uint64_t done_ = 0;
  uint64_t total_ = 0;
  bool end_ = false;
  bool fault_ = false;
  bool cut_by_end_byte_ = false;
  bool told_ = false;
  bool zeros_ = true;  // whether the buffer may hold a zero byte
};

// --- Loading -----------------------------------------------------------------

int LineStore::open(const char* name, int& handle) {
  // A name longer than the file name buffer is refused, never cut.
  if (std::strlen(name) >= kNameBufferBytes) return ENAMETOOLONG;
  // Its text would be the keys typed.
  DosFileStatus status;
  if (pc_.dos_file_status(name, status) == 0 && status.terminal) return kErrorIsTerminal;
  const DosResult r = pc_.dos_open(name, DosAccess::kRead);
  if (!r.ok()) return r.error;
  handle = r.value;
  return 0;
}

void LineStore::note_cut(const char* name, LoadStatus status, int64_t kept) {
  if (!cuts_text(status)) return;
  cuts_.push_back(TextCut{name, status, kept});
  run_cuts_.push_back(cuts_.back());
}

LoadResult LineStore::load_open(int handle, const char* name, WorkProgress& progress) {
  loading_ = true;
  Reader reader(*this, handle, false, progress);
  const LoadStatus status = reader.run(name);
  loading_ = false;
  text_hint_ = 0;
  pc_.dos_close(handle);
  note_cut(name, status, count_);
  return LoadResult{status, count_, 0, reader.bytes_read()};
}

LoadResult LineStore::load_file(const char* name, WorkProgress& progress) {
  listener_.text_replaced();
  clear_text();
  cuts_.clear();
  int handle = -1;
  if (const int error = open(name, handle); error != 0) {
    return LoadResult{LoadStatus::kOpenFailed, 0, error};
  }
  return load_open(handle, name, progress);
}

LoadResult LineStore::load_file(const char* name) {
  NoProgress quiet;
  return load_file(name, quiet);
}

LoadResult LineStore::reload_file(const char* name, WorkProgress& progress) {
  int handle = -1;
  if (const int error = open(name, handle); error != 0) {
    return LoadResult{LoadStatus::kOpenFailed, 0, error};
  }
  clear_text();
  cuts_.clear();
  listener_.text_replaced();
  return load_open(handle, name, progress);
}

LoadResult LineStore::reload_file(const char* name) {
  NoProgress quiet;
  return reload_file(name, quiet);
}

LoadResult LineStore::append_file(const char* name) {
  int handle = -1;
  if (const int error = open(name, handle); error != 0) {
    return LoadResult{LoadStatus::kOpenFailed, 0, error};
  }
  const int64_t before = count_;
  const std::optional<Record> last =
      count_ > 0 ? std::optional<Record>(record(count_ - 1)) : std::nullopt;
  NoProgress quiet;
  const LoadStatus status = Reader(*this, handle, true, quiet).run(name);
  pc_.dos_close(handle);
  if (count_ > before) {
    history_.push_back(Step{{}, before, count_ - before, {}});
  } else if (count_ < before && last) {
    // No memory for the first line: the last line held was given up.
    history_.push_back(Step{{Removed{count_, *last}}, 0, 0, {}});
  }
  note_cut(name, status, count_ - before);
  return LoadResult{status, count_ - before, 0};
}

LoadResult LineStore::merge_file(const char* name, int64_t index, int64_t old_count) {
  LoadResult result = append_file(name);
  const int64_t total = old_count + result.lines;
  if (index >= 0 && index < old_count && total > old_count && count_ == total) {
    // The new lines go in front of line `index`, records moved only (a
    // run as one).
    std::deque<Removed> moved;
    const size_t from = split_before(old_count);
    int64_t at = index;
    for (size_t k = from; k < chunks_.size(); ++k) {
      const Chunk& chunk = chunks_[k];
      if (chunk.is_run()) moved.push_back(Removed{at, chunk.proto, chunk.run});
      if (chunk.is_run()) at += static_cast<int64_t>(chunk.run);
      for (const Record& r : chunk.records) moved.push_back(Removed{at++, r});
    }
    chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(from), chunks_.end());
    starts_.resize(from);
    renumber(from);
    put_back(moved);
    history_.back().added_at = index;
  }
  result.lines = total;
  return result;
}

// --- Input that is still arriving -------------------------------------------

LoadStatus LineStore::put_line(std::string_view bytes, LineEnd end) {
  const size_t piece = piece_bytes();
  while (true) {
    const bool last = bytes.size() <= piece;
    if (capacity_ != kNoLineLimit && count_ >= capacity_) return LoadStatus::kLineLimit;
    if (!store(bytes.substr(0, piece), last ? end : LineEnd::kPiece)) {
      return LoadStatus::kOutOfMemory;
    }
    if (last) return LoadStatus::kComplete;
    bytes.remove_prefix(piece);
  }
}

LoadResult LineStore::append_arriving(std::string_view bytes) {
  if (!high_bytes_) high_bytes_ = any_high_byte(bytes);
  const int64_t before = count_;
  arriving_.append(bytes);
  LoadStatus status = LoadStatus::kComplete;
  size_t at = 0;
  for (size_t feed;
       status == LoadStatus::kComplete && (feed = arriving_.find('\n', at)) != std::string::npos;
       at = feed + 1) {
    const bool cr = feed > at && arriving_[feed - 1] == '\r';
    status = put_line(std::string_view(arriving_).substr(at, feed - at - (cr ? 1 : 0)),
                      cr ? LineEnd::kReturnFeed : LineEnd::kLineFeed);
  }
  // What is left has no line feed: a piece whenever a whole piece and more
  // than a carriage return follow, as a load reads it.
  const size_t piece = piece_bytes();
  while (status == LoadStatus::kComplete && arriving_.size() - at >= piece + 2) {
    status = store(std::string_view(arriving_).substr(at, piece), LineEnd::kPiece)
                 ? LoadStatus::kComplete
                 : LoadStatus::kOutOfMemory;
    at += piece;
  }
  arriving_.erase(0, status == LoadStatus::kComplete ? at : arriving_.size());
  return LoadResult{status, count_ - before, 0};
}

LoadResult LineStore::finish_arriving() {
  if (arriving_.empty()) return LoadResult{};
  const int64_t before = count_;
  const LoadStatus status = put_line(arriving_, LineEnd::kNone);
  arriving_.clear();
  return LoadResult{status, count_ - before, 0};
}

int64_t LineStore::withdraw_arrived_line(int64_t index) {
  if (!holds_line(index)) return 0;
  const auto [k, at] = locate(index);
  erase_line(k, at);
  renumber(k);
  return 1;
}

// --- Deletion and undo -------------------------------------------------------

void LineStore::renumber(size_t from_chunk) {
  // Empty chunks go, in one pass however many there are.
  size_t to = from_chunk;
  for (size_t k = from_chunk; k < chunks_.size(); ++k) {
    if (chunks_[k].empty()) continue;
    if (to != k) chunks_[to] = std::move(chunks_[k]);
    ++to;
  }
  chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(to), chunks_.end());
  starts_.resize(to);
  for (size_t k = from_chunk; k < to; ++k) {
    starts_[k] = k == 0 ? 0 : starts_[k - 1] + static_cast<int64_t>(chunks_[k - 1].size());
  }
  count_ = chunks_.empty() ? 0 : starts_.back() + static_cast<int64_t>(chunks_.back().size());
}

int64_t LineStore::delete_line(int64_t index) {
  if (!holds_line(index)) return 0;
  const auto [k, at] = locate(index);
  history_.push_back(Step{{Removed{index, chunks_[k][at]}}, 0, 0, {}});
  erase_line(k, at);
  renumber(k);
  return 1;
}

void LineStore::erase_line(size_t k, size_t at) {
  Chunk& chunk = chunks_[k];
  if (chunk.is_run()) {
    --chunk.run;  // the run's lines are all alike
  } else {
    chunk.records.erase(chunk.records.begin() + static_cast<std::ptrdiff_t>(at));
  }
  chunk.settled = false;
}

// Takes lines first through last out; the caller keeps their records.
void LineStore::remove_range(int64_t first, int64_t last) {
  const auto [k0, at0] = locate(first);
  const auto [k1, at1] = locate(last);
  if (chunks_[k0].is_run() || chunks_[k1].is_run()) {
    // A run is cut where the range begins and ends.
    const size_t from = split_before(first);
    const size_t to = split_before(last + 1);
    chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(from),
                  chunks_.begin() + static_cast<std::ptrdiff_t>(to));
    starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(from),
                  starts_.begin() + static_cast<std::ptrdiff_t>(to));
    renumber(from);
    return;
  }
  auto& records0 = chunks_[k0].records;
  if (k0 == k1) {
    records0.erase(records0.begin() + static_cast<std::ptrdiff_t>(at0),
                   records0.begin() + static_cast<std::ptrdiff_t>(at1) + 1);
    chunks_[k0].settled = false;
  } else {
    auto& records1 = chunks_[k1].records;
    records1.erase(records1.begin(), records1.begin() + static_cast<std::ptrdiff_t>(at1) + 1);
    for (size_t k = k0 + 1; k < k1; ++k) chunks_[k] = Chunk(&pool_);
    records0.resize(at0);
  }
  renumber(k0);
}

size_t LineStore::split_before(int64_t i) {
  if (i >= count_) return chunks_.size();
  const auto [k, at] = locate(i);
  if (at == 0) return k;
  Chunk& chunk = chunks_[k];
  Chunk rest(&pool_);
  if (chunk.is_run()) {
    rest.proto = chunk.proto;
    rest.run = chunk.run - at;
    chunk.run = at;
  } else {
    rest.records.assign(chunk.records.begin() + static_cast<std::ptrdiff_t>(at),
                        chunk.records.end());
    chunk.records.resize(at);
  }
  chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(k) + 1, std::move(rest));
  starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(k) + 1, i);
  return k + 1;
}

int64_t LineStore::remove_block(int64_t start, int64_t stop, int64_t line_count) {
  if (line_count < 2 || start < 0 || start > stop) return 0;
  const int64_t end = std::min(count_, line_count);
  if (start >= end) return 0;
  const int64_t last = std::min(stop, end - 1);
  // The block's chunks move into the step whole: no record is copied but
  // at the block's two ends.
  const size_t first_chunk = split_before(start);
  const size_t end_chunk = split_before(last + 1);
  Step step;
  step.added_at = start;
  const auto from = chunks_.begin() + static_cast<std::ptrdiff_t>(first_chunk);
  const auto to = chunks_.begin() + static_cast<std::ptrdiff_t>(end_chunk);
  step.block.assign(std::make_move_iterator(from), std::make_move_iterator(to));
  chunks_.erase(from, to);
  starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(first_chunk),
                starts_.begin() + static_cast<std::ptrdiff_t>(end_chunk));
  renumber(first_chunk);
  history_.push_back(std::move(step));
  return last - start + 1;
}

// Keeps the lines a Keep holds for, walking them one by one: the place of
// the next line to remove from `at` on, or the chunk's size.
template <typename Keep>
auto each_line(Keep keep) {
  return [keep](const auto& chunk, size_t at) mutable {
    while (at < chunk.records.size() && keep(chunk.records[at])) ++at;
    return at;
  };
}

template <typename NextRemoved, typename RunKept>
int64_t LineStore::compact(int64_t first, NextRemoved next_removed, RunKept run_kept,
                           WorkProgress& progress) {
  if (!holds_line(first)) return 0;
  Step step;
  int64_t removed = 0;
  auto [k0, at] = locate(first);
  int64_t i = first;
  const uint64_t total = static_cast<uint64_t>(count_ - first);
  for (size_t k = k0; k < chunks_.size(); ++k, at = 0) {
    Chunk& chunk = chunks_[k];
    const int64_t base = i - static_cast<int64_t>(at);  // the chunk's first line before the step
    i = base + static_cast<int64_t>(chunk.size());
    if (chunk.is_run()) {
      // The run's lines from `at` on: the first `kept` stay, the rest go.
      const size_t kept = std::min(run_kept(chunk, at), chunk.run - at);
      const size_t gone = chunk.run - at - kept;
      if (gone > 0) {
        step.removed.push_back(Removed{base + static_cast<int64_t>(at + kept), chunk.proto, gone});
        chunk.run -= gone;
        removed += static_cast<int64_t>(gone);
      }
    } else {
      auto& records = chunk.records;
      size_t to = at;
      while (at < records.size()) {
        const size_t hit = next_removed(chunk, at);
        // The lines kept move up over those removed.
        if (to != at)
          std::copy(records.begin() + static_cast<std::ptrdiff_t>(at),
                    records.begin() + static_cast<std::ptrdiff_t>(hit),
                    records.begin() + static_cast<std::ptrdiff_t>(to));
        to += hit - at;
        at = hit;
        if (hit == records.size()) break;
        step.removed.push_back(Removed{base + static_cast<int64_t>(hit), records[hit]});
        chunk.settled = false;
        ++removed;
        ++at;
      }
      records.resize(to);
      // The records taken out live on in the step: a chunk that lost most of
      // its own gives their room back.
      if (to < records.capacity() / 4) records.shrink_to_fit();
    }
    if (!progress.proceed(static_cast<uint64_t>(i - first), total)) break;
  }
  renumber(k0);
  if (removed > 0) history_.push_back(std::move(step));
  return removed;
}

int64_t LineStore::remove_repeated_blank_lines() {
  NoProgress quiet;
  return remove_repeated_blank_lines(quiet);
}

int64_t LineStore::remove_repeated_blank_lines(WorkProgress& progress) {
  bool previous_blank = false;
  return compact(
      0,
      [&](Chunk& chunk, size_t at) {
        // A chunk with no blank line loses none, and ends no run.
        if (at == 0 && !chunk.may_hold_blank) {
          previous_blank = false;
          return chunk.size();
        }
        // A settled chunk can lose only its first line, to the one before it.
        if (at == 0 && chunk.settled && !(previous_blank && chunk.front().blank)) {
          previous_blank = chunk.back().blank;
          return chunk.size();
        }
        for (; at < chunk.records.size(); ++at) {
          const bool blank = chunk.records[at].blank;
          if (blank && previous_blank) return at;
          previous_blank = blank;
        }
        chunk.settled = true;
        return at;
      },
      [&](const Chunk&, size_t at) -> size_t {
        // A run of blank lines keeps its first, unless a blank line is before it.
        const bool keep_first = at == 0 && !previous_blank;
        previous_blank = true;
        return keep_first ? 1 : 0;
      },
      progress);
}

int64_t LineStore::remove_lines_holding(int64_t first, LineMatcher& matcher,
                                        WorkProgress& progress) {
  // Runs of lines are searched at once for the next line to remove.
  const Chunk* walked = nullptr;
  size_t run_end = 0;
  return compact(
      first,
      [&](const Chunk& chunk, size_t at) {
        if (&chunk != walked) run_end = 0;
        walked = &chunk;
        return find_forward(chunk, at, matcher, run_end);
      },
      [&](const Chunk& run, size_t at) -> size_t {
        return holds(matcher, run.proto) ? 0 : run.size() - at;
      },
      progress);
}

int64_t LineStore::remove_lines_holding(int64_t first, LineMatcher& matcher) {
  NoProgress quiet;
  return remove_lines_holding(first, matcher, quiet);
}

int64_t LineStore::remove_lines_not_holding(int64_t first, LineMatcher& matcher,
                                            WorkProgress& progress) {
  return compact(
      first, each_line([&](const Record& r) { return holds(matcher, r); }),
      [&](const Chunk& run, size_t at) -> size_t {
        return holds(matcher, run.proto) ? run.size() - at : 0;
      },
      progress);
}

void LineStore::insert_lines(int64_t i, const Record& r, uint64_t n) {
  const auto [k, at] = locate(i);
  const auto of_run = [&](const Chunk& c) {
    return c.is_run() && is_run_line(r.text) && c.proto.end == r.end;
  };
  if (of_run(chunks_[k]) || (at == 0 && k > 0 && of_run(chunks_[k - 1]))) {
    // Into the run it stands in (or ends).
    const size_t into = of_run(chunks_[k]) ? k : k - 1;
    chunks_[into].run += n;
    renumber(into);
    return;
  }
  // One line (Del): into its chunk, or to the end of the one before a run,
  // with no other moved.
  const bool after = at == 0 && k > 0 && !chunks_[k - 1].is_run();
  if (n == 1 && (!chunks_[k].is_run() || after)) {
    const size_t into = chunks_[k].is_run() ? k - 1 : k;
    Chunk& chunk = chunks_[into];
    const size_t place = into == k ? at : chunk.records.size();
    chunk.records.insert(chunk.records.begin() + static_cast<std::ptrdiff_t>(place), r);
    chunk.settled = false;
    if (r.blank) chunk.may_hold_blank = true;
    renumber(into);
    return;
  }
  // A chunk of their own, cutting the chunk they go into.
  const size_t into = split_before(i);
  Chunk lines(&pool_);
  if (is_run_line(r.text)) {
    lines.proto = r;
    lines.run = n;
  } else {
    lines.records.assign(n, r);
  }
  chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(into), std::move(lines));
  starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(into), i);
  renumber(into);
}

// Puts lines back where they stood: the text from the first of them on is
// made again, each line taking the place its `at` names.
void LineStore::put_back(std::deque<Removed>& removed) {
  if (removed.empty()) return;
  const int64_t first = removed.front().at;
  if (removed.size() == 1 && first < count_) {
    insert_lines(first, removed[0].record, removed[0].lines);
    return;
  }
  size_t k0 = chunks_.size();
  if (first < count_) k0 = locate(first).first;
  std::vector<Chunk> tail(
      std::make_move_iterator(chunks_.begin() + static_cast<std::ptrdiff_t>(k0)),
      std::make_move_iterator(chunks_.end()));
  chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(k0), chunks_.end());
  starts_.resize(k0);
  renumber(k0);
  size_t next = 0;
  const auto due = [&] {
    while (next < removed.size() && removed[next].at == count_) {
      push_lines(removed[next].record, removed[next].lines);
      ++next;
    }
  };
  for (Chunk& chunk : tail) {
    // A run goes back as runs, parted where removed lines stood in it.
    for (uint64_t left = chunk.run; left > 0;) {
      due();
      uint64_t n = left;
      if (next < removed.size()) n = std::min(n, static_cast<uint64_t>(removed[next].at - count_));
      push_lines(chunk.proto, n);
      left -= n;
    }
    for (const Record& r : chunk.records) {
      due();
      push(r);
    }
    chunk = Chunk(&pool_);
  }
  for (; next < removed.size(); ++next) push_lines(removed[next].record, removed[next].lines);
}

bool LineStore::undo() {
  if (history_.empty()) return false;
  Step step = std::move(history_.back());
  history_.pop_back();
  if (step.added > 0) {
    remove_range(step.added_at, step.added_at + step.added - 1);
  } else if (!step.block.empty()) {
    const size_t k = split_before(step.added_at);
    starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(k), step.block.size(), 0);
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(k),
                   std::make_move_iterator(step.block.begin()),
                   std::make_move_iterator(step.block.end()));
    renumber(k);
  } else {
    put_back(step.removed);
  }
  return true;
}

size_t LineStore::find_forward(const Chunk& chunk, size_t at, LineMatcher& matcher,
                               size_t& run_end) const {
  // A run's lines are all alike: the first of them holds the text, or none.
  if (chunk.is_run()) return holds(matcher, chunk.proto) ? at : chunk.size();
  const auto& lines = chunk.records;
  while (at < lines.size()) {
    // The longest run of lines whose texts follow each other in a block;
    // after a hit, the rest of the run it was found in.
    size_t end = at + 1;
    if (at < run_end) {
      end = run_end;
    } else {
      while (end < lines.size() && !lines[end - 1].raw &&
             lines[end].text == lines[end - 1].text + lines[end - 1].length + 1) {
        ++end;
      }
      run_end = end;
    }
    const char* begin = lines[at].text;
    const char* stop = lines[end - 1].text + lines[end - 1].length + 1;
    const std::optional<size_t> found =
        matcher.find_in_run(std::string_view(begin, static_cast<size_t>(stop - begin)));
    if (!found) {
      // The matcher tests lines one by one.
      while (at < lines.size() && !matcher.holds({lines[at].text, lines[at].length})) ++at;
      return at;
    }
    if (*found != LineMatcher::kNoMatch) {
      // The line whose text holds the match.
      const char* hit = begin + *found;
      const auto after =
          std::upper_bound(lines.begin() + static_cast<std::ptrdiff_t>(at),
                           lines.begin() + static_cast<std::ptrdiff_t>(end), hit,
                           [](const char* p, const Record& r) { return p < r.text; });
      return static_cast<size_t>(after - lines.begin()) - 1;
    }
    at = end;
  }
  return at;
}

int64_t LineStore::search(int64_t first, int step, LineMatcher& matcher,
                          WorkProgress& progress) const {
  if (!holds_line(first)) return -1;
  const uint64_t total = static_cast<uint64_t>(step > 0 ? count_ - first : first + 1);
  uint64_t walked = 0;
  for (int64_t i = first; holds_line(i);) {
    const auto [k, at] = locate(i);
    const Chunk& chunk = chunks_[k];
    // The rest of this chunk in the walk's direction.
    const size_t n = step > 0 ? chunk.size() - at : at + 1;
    if (step > 0) {
      size_t run_end = 0;
      const size_t hit = find_forward(chunk, at, matcher, run_end);
      if (hit < chunk.size()) return i + static_cast<int64_t>(hit - at);
      i += static_cast<int64_t>(n);
    } else {
      if (chunk.is_run()) {
        if (holds(matcher, chunk.proto)) return i;
        i -= static_cast<int64_t>(n);
      }
      for (size_t j = 0; j < n && !chunk.is_run(); ++j, --i) {
        const Record& r = chunk.records[at - j];
        if (matcher.holds(std::string_view(r.text, r.length))) return i;
      }
    }
    walked += n;
    if (!progress.proceed(walked, total)) return kSearchStopped;
  }
  return -1;
}

int64_t LineStore::search(int64_t first, int step, LineMatcher& matcher) const {
  NoProgress quiet;
  return search(first, step, matcher, quiet);
}

}  // namespace kivo
