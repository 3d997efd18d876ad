#include "text/line_store.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dos/dos.h"
#include "dos/dos_file.h"

namespace kivo {

LineStore::LineStore(Machine& pc, int16_t& longest_line, LoadListener& listener)
    : pc_(pc), longest_line_(longest_line), listener_(listener) {
  std::memcpy(end_line_, kEndOfFileText, sizeof kEndOfFileText);
  entries_[0] = end_line_;
}

LineStore::~LineStore() {
  end_history();
  for (char*& line : entries_) {
    if (line != nullptr && line != end_line_) pc_.heap_free(line);
    line = nullptr;
  }
}

std::span<char* const> LineStore::from(int index) const {
  if (index < 0 || index >= kTableEntries) return {};
  return std::span<char* const>(entries_ + index, static_cast<size_t>(kTableEntries - index));
}

std::optional<size_t> LineStore::line_length(int i) const {
  const char* text = line(i);
  if (text == nullptr) return std::nullopt;
  return std::strlen(text);
}

int LineStore::open(DosFile& file, const char* name) {
  // A name longer than the file name buffer is refused, never cut.
  if (std::strlen(name) >= kNameBufferBytes) return ENAMETOOLONG;
  // Its text would be the keys typed.
  DosFileStatus status;
  if (pc_.dos_file_status(name, status) == 0 && status.terminal) return kErrorIsTerminal;
  return file.open(name, "r");
}

int LineStore::read_line(DosFile& file) {
  const size_t got = file.read_line(read_buffer_, kReadChars + 1);
  if (got == 0) return -1;
  size_t len = got;
  while (len > 0 && read_buffer_[len - 1] == '\0') --len;
  for (char* p = read_buffer_;
       (p = static_cast<char*>(std::memchr(p, '\0', read_buffer_ + len - p)));) {
    *p++ = '\x01';
  }
  if (static_cast<int>(len) > longest_line_) longest_line_ = static_cast<int16_t>(len);
  if (len == 0 || read_buffer_[len - 1] != '\n') read_buffer_[len++] = '\n';
  read_buffer_[len] = '\0';
  return static_cast<int>(len);
}

LoadStatus LineStore::store(int length, int& at) {
  if (at == kMaxFileLines) return LoadStatus::kLineLimit;
  auto* block = static_cast<char*>(pc_.heap_alloc_raw(static_cast<size_t>(length) + 1));
  if (block == nullptr) {
    // The line before is given up too, leaving some memory free.
    if (at > 0) {
      --at;
      if (append_step_ != nullptr && at < append_first_) {
        // A line from before the append: the step keeps it for undo.
        append_step_->removed.emplace_back(at, entries_[at]);
      } else {
        pc_.heap_free(entries_[at]);
      }
      entries_[at] = nullptr;
    }
    return LoadStatus::kOutOfMemory;
  }
  std::memcpy(block, read_buffer_, static_cast<size_t>(length) + 1);
  entries_[at++] = block;
  return LoadStatus::kComplete;
}

LoadResult LineStore::load_file(const char* name) {
  end_history();
  listener_.text_replaced();
  std::fill(std::begin(entries_), std::end(entries_), nullptr);
  arriving_.clear();
  DosFile file(pc_);
  if (const int error = open(file, name); error != 0) {
    entries_[0] = end_line_;  // the empty text
    return LoadResult{LoadStatus::kOpenFailed, 0, error};
  }
  return load_open(file, name);
}

LoadResult LineStore::reload_file(const char* name) {
  DosFile file(pc_);
  if (const int error = open(file, name); error != 0) {
    return LoadResult{LoadStatus::kOpenFailed, 0, error};
  }
  free_lines();
  listener_.text_replaced();
  std::fill(std::begin(entries_), std::end(entries_), nullptr);
  arriving_.clear();
  return load_open(file, name);
}

LoadResult LineStore::load_open(DosFile& file, const char* name) {
  const int first_page = listener_.first_page_lines();
  int n = 0;
  LoadStatus status = LoadStatus::kComplete;
  for (int length; status == LoadStatus::kComplete && (length = read_line(file)) >= 0;) {
    status = store(length, n);
    if (status == LoadStatus::kComplete && n == first_page) {
      listener_.first_page_ready(name, *this);
    }
  }
  entries_[n] = end_line_;
  entries_[n + 1] = nullptr;
  if (status == LoadStatus::kComplete && file.read_skipped()) status = LoadStatus::kReadFault;
  file.close();
  return LoadResult{status, static_cast<int16_t>(n), 0};
}

LoadResult LineStore::append_file(const char* name) {
  int e = 0;
  while (e < kTableEntries && entries_[e] != nullptr) ++e;
  e = std::max(e - 1, 0);  // the end-of-file line, which appending overwrites
  const int first = e;
  DosFile file(pc_);
  if (const int error = open(file, name); error != 0) {
    return LoadResult{LoadStatus::kOpenFailed, 0, error};
  }
  Step step;
  const LoadStatus status = append_open(file, e, step);
  step.added_first = first;
  step.added_count = std::max(e - first, 0);
  if (step.added_count > 0 || !step.removed.empty()) history_.push_back(std::move(step));
  return LoadResult{status, static_cast<int16_t>(e - first), 0};
}

LoadStatus LineStore::append_open(DosFile& file, int& e, Step& step) {
  append_first_ = e;
  append_step_ = &step;
  LoadStatus status = LoadStatus::kComplete;
  for (int length; status == LoadStatus::kComplete && (length = read_line(file)) >= 0;) {
    status = store(length, e);
  }
  append_step_ = nullptr;
  entries_[e] = end_line_;
  entries_[e + 1] = nullptr;
  if (status == LoadStatus::kComplete && file.read_skipped()) status = LoadStatus::kReadFault;
  file.close();
  return status;
}

LoadResult LineStore::merge_file(const char* name, int16_t index, int16_t old_count) {
  const size_t steps = history_.size();
  LoadResult result = append_file(name);
  const int16_t total = static_cast<int16_t>(old_count + result.lines);
  if (index >= 0 && index < old_count && total > old_count) {
    // Moves table entries only: the new lines go in front of line `index`.
    std::rotate(entries_ + index, entries_ + old_count, entries_ + total);
    if (history_.size() > steps) history_.back().added_first = index;
  }
  result.lines = total;
  return result;
}

int LineStore::end_index() const {
  int e = 0;
  while (e < kTableEntries && entries_[e] != nullptr && entries_[e] != end_line_) ++e;
  return e;
}

LoadStatus LineStore::store_arrived(std::string_view piece, int& at) {
  size_t len = piece.size();
  while (len > 0 && piece[len - 1] == '\0') --len;
  std::memcpy(read_buffer_, piece.data(), len);
  std::replace(read_buffer_, read_buffer_ + len, '\0', '\x01');
  if (static_cast<int>(len) > longest_line_) longest_line_ = static_cast<int16_t>(len);
  if (len == 0 || read_buffer_[len - 1] != '\n') read_buffer_[len++] = '\n';
  read_buffer_[len] = '\0';
  const LoadStatus status = store(static_cast<int>(len), at);
  entries_[at] = end_line_;
  entries_[at + 1] = nullptr;
  return status;
}

LoadResult LineStore::append_arriving(std::string_view bytes) {
  int at = end_index();
  const int first = at;
  LoadStatus status = LoadStatus::kComplete;
  for (size_t i = 0; i < bytes.size() && status == LoadStatus::kComplete; ++i) {
    const char c = bytes[i];
    if (c == '\n' && !arriving_.empty() && arriving_.back() == '\r') arriving_.pop_back();
    // A piece holds at most kReadChars characters, its line feed included,
    // as a load reads them; a line feed that does not fit is a line of its own.
    if (arriving_.size() == static_cast<size_t>(kReadChars)) {
      status = store_arrived(arriving_, at);
      arriving_.clear();
      if (status != LoadStatus::kComplete) break;
    }
    arriving_.push_back(c);
    if (c == '\n') {
      status = store_arrived(arriving_, at);
      arriving_.clear();
    }
  }
  return LoadResult{status, static_cast<int16_t>(at - first), 0};
}

LoadResult LineStore::finish_arriving() {
  if (arriving_.empty()) return LoadResult{};
  int at = end_index();
  const int first = at;
  const LoadStatus status = store_arrived(arriving_, at);
  arriving_.clear();
  return LoadResult{status, static_cast<int16_t>(at - first), 0};
}

int16_t LineStore::withdraw_arrived_line(int index) {
  if (delete_line(index) != 1) return 0;
  pc_.heap_free(history_.back().removed.front().second);
  history_.pop_back();
  return 1;
}

int16_t LineStore::delete_line(int index) {
  if (index < 0 || index >= kTableEntries) return 0;
  char* line = entries_[index];
  if (line == nullptr || line == end_line_) return 0;
  history_.push_back(Step{{{index, line}}, 0, 0});
  // Every later entry moves down, the end-of-file line and the empty entry
  // that ends the table with them.
  int last = index + 1;
  while (last < kTableEntries - 1 && entries_[last] != nullptr) ++last;
  std::memmove(entries_ + index, entries_ + index + 1,
               sizeof(char*) * static_cast<size_t>(last - index));
  entries_[last] = nullptr;
  return 1;
}

template <typename Keep>
int16_t LineStore::compact(int first, Keep keep, WorkProgress& progress) {
  // How many lines the walk tests between two reports of its progress.
  constexpr int kProgressLines = 1024;
  const int end = end_index();
  Step step;
  int to = first;
  int from_index = first;
  bool going = true;
  for (; from_index < end; ++from_index) {
    if (going && from_index > first && (from_index - first) % kProgressLines == 0) {
      going = progress.proceed(static_cast<uint64_t>(from_index - first),
                               static_cast<uint64_t>(end - first));
    }
    char* line = entries_[from_index];
    // Once stopped, the rest of the lines stay.
    if (!going || keep(from_index, line)) {
      entries_[to++] = line;
    } else {
      step.removed.emplace_back(from_index, line);
    }
  }
  const int removed = from_index - to;
  if (removed > 0) history_.push_back(std::move(step));
  if (removed > 0 && from_index < kTableEntries) {
    // The end-of-file line follows the lines kept; the entries it leaves are
    // empty like the rest of the table behind it.
    entries_[to] = entries_[from_index];
    std::fill(entries_ + to + 1, entries_ + from_index + 1, nullptr);
  }
  return static_cast<int16_t>(removed);
}

int16_t LineStore::remove_block(int start, int stop, int16_t line_count) {
  if (line_count < 2 || start < 0 || start > stop) return 0;
  const int end = std::min(end_index(), static_cast<int>(line_count));
  if (start >= end) return 0;
  const int last = std::min(stop, end - 1);
  NoProgress quiet;
  return compact(start, [&](int i, const char*) { return i > last; }, quiet);
}

namespace {

// A line feed after 0 to 10 blanks.
bool is_blank(const char* line) {
  int blanks = 0;
  while (line[blanks] == ' ') ++blanks;
  return blanks <= 10 && line[blanks] == '\n' && line[blanks + 1] == '\0';
}

}  // namespace

int16_t LineStore::remove_repeated_blank_lines() {
  NoProgress quiet;
  return remove_repeated_blank_lines(quiet);
}

int16_t LineStore::remove_repeated_blank_lines(WorkProgress& progress) {
  bool previous_blank = false;
  return compact(0, [&](int, const char* line) {
    const bool blank = is_blank(line);
    const bool keep = !(blank && previous_blank);
    previous_blank = blank;
    return keep;
  }, progress);
}

int16_t LineStore::remove_lines_holding(int first, LineMatcher& matcher) {
  NoProgress quiet;
  return remove_lines_holding(first, matcher, quiet);
}

int16_t LineStore::remove_lines_holding(int first, LineMatcher& matcher, WorkProgress& progress) {
  if (first < 0) return 0;
  return compact(
      first, [&](int, const char* line) { return !matcher.holds(std::string_view(line)); },
      progress);
}

int16_t LineStore::remove_lines_not_holding(int first, LineMatcher& matcher,
                                            WorkProgress& progress) {
  if (first < 0) return 0;
  return compact(
      first, [&](int, const char* line) { return matcher.holds(std::string_view(line)); },
      progress);
}

int16_t LineStore::search(int first, int step, LineMatcher& matcher) const {
  for (int i = first; i >= 0 && i + 1 < kTableEntries && entries_[i + 1] != nullptr; i += step) {
    if (matcher.holds(std::string_view(entries_[i]))) return static_cast<int16_t>(i);
  }
  return -1;
}

void LineStore::free_lines() {
  end_history();
  for (int i = 0; i + 1 < kTableEntries && entries_[i + 1] != nullptr; ++i) {
    pc_.heap_free(entries_[i]);
    entries_[i] = nullptr;
  }
}

void LineStore::end_history() {
  for (Step& step : history_) {
    for (auto& [index, line] : step.removed) pc_.heap_free(line);
  }
  history_.clear();
}

namespace {

// The entries up to and with the end-of-file line.
int held_entries(char* const* entries) {
  int n = 0;
  while (n < kTableEntries && entries[n] != nullptr) ++n;
  return n;
}

}  // namespace

void LineStore::take_out_added(const Step& step) {
  if (step.added_count == 0) return;
  const int n = held_entries(entries_);
  const int f = step.added_first;
  const int c = step.added_count;
  for (int i = f; i < f + c; ++i) pc_.heap_free(entries_[i]);
  std::memmove(entries_ + f, entries_ + f + c, sizeof(char*) * static_cast<size_t>(n - f - c));
  std::fill(entries_ + n - c, entries_ + n, nullptr);
}

void LineStore::restore(const Step& step) {
  if (step.removed.empty()) return;
  const int n = held_entries(entries_);
  std::vector<char*> merged;
  merged.reserve(static_cast<size_t>(n) + step.removed.size());
  size_t k = 0;
  for (int j = 0; j < n || k < step.removed.size();) {
    const bool removed_here =
        k < step.removed.size() &&
        (step.removed[k].first == static_cast<int>(merged.size()) || j >= n);
    if (removed_here) {
      merged.push_back(step.removed[k++].second);
    } else {
      merged.push_back(entries_[j++]);
    }
  }
  std::copy(merged.begin(), merged.end(), entries_);
}

bool LineStore::undo() {
  if (history_.empty()) return false;
  const Step step = std::move(history_.back());
  history_.pop_back();
  take_out_added(step);
  restore(step);
  return true;
}

}  // namespace kivo
