#include "text/follower.h"

#include <algorithm>
#include <string_view>

namespace kivo {
namespace {

constexpr uint16_t kReadBytes = 32 * 1024;
// The most one look reads, so that keys stay answered while a long stream
// arrives.
constexpr uint64_t kLookBytes = 4u << 20;
constexpr uint8_t kFromEnd = 2;

}  // namespace

bool Follower::open_name() {
  const DosResult opened = pc_.dos_open(name_.c_str(), DosAccess::kRead);
  if (!opened.ok()) return false;
  handle_ = opened.value;
  DosFileStatus status;
  if (pc_.dos_handle_status(handle_, status) != 0) {
    stop();
    return false;
  }
  device_ = status.device;
  inode_ = status.inode;
  return true;
}

void Follower::start(const char* name, bool asked, int64_t& line_count) {
  stop();
  name_ = name;
  if (!open_name()) return;
  DosFileStatus status;
  if (pc_.dos_handle_status(handle_, status) != 0 || (!asked && !status.growing)) {
    stop();
    return;
  }
  until_written_ = status.growing;
  position_ = line_start_ = status.size;
  note_unfinished(status.size, line_count);
  pc_.dos_seek(handle_, 0, kFromEnd);
}

void Follower::note_unfinished(uint64_t size, int64_t line_count) {
  if (size == 0 || line_count <= 0) return;
  char last = '\n';
  pc_.dos_seek(handle_, -1, kFromEnd);
  if (pc_.dos_read(handle_, &last, 1).value != 1) last = '\n';
  const std::optional<size_t> stored = lines_.line_length(line_count - 1);
  if (last == '\n' || !stored || *stored < 2 || *stored - 1 > size) return;
  // The load gave the line a line end of its own.
  for_now_ = lines_.line(line_count - 1);
  for_now_bytes_ = *stored - 1;
  line_start_ = size - for_now_bytes_;
}

void Follower::take_back_unfinished(FollowReport& report, int64_t& line_count) {
  const char* shown = for_now_;
  for_now_ = nullptr;
  // A line the user has removed, or that is no longer last, stays as it is.
  if (shown == nullptr || line_count <= 0 || lines_.line(line_count - 1) != shown) return;
  if (lines_.withdraw_arrived_line(line_count - 1) != 1) return;
  --line_count;
  --report.added.lines;
  pc_.dos_seek(handle_, -static_cast<int32_t>(for_now_bytes_), 1);
  position_ -= for_now_bytes_;
}

void Follower::show_unfinished(FollowReport& report, int64_t& line_count) {
  if (position_ == line_start_ || for_now_ != nullptr) return;
  const LoadResult shown = lines_.finish_arriving();
  add(shown, report, line_count);
  const std::optional<size_t> stored = lines_.line_length(line_count - 1);
  if (shown.lines != 1 || !stored) return;
  for_now_ = lines_.line(line_count - 1);
  for_now_bytes_ = *stored - 1;
}

void Follower::stop() {
  if (handle_ >= 0) pc_.dos_close(handle_);
  handle_ = -1;
}

void Follower::add(const LoadResult& result, FollowReport& report, int64_t& line_count) {
  line_count += result.lines;
  report.added.lines += result.lines;
  if (result.status != LoadStatus::kComplete) report.added.status = result.status;
}

bool Follower::read_on(FollowReport& report, int64_t& line_count) {
  char buf[kReadBytes];
  for (uint64_t done = 0; done < kLookBytes;) {
    const DosResult got = pc_.dos_read(handle_, buf, kReadBytes);
    if (!got.ok() || got.skipped) {
      report.added.status = LoadStatus::kReadFault;
      return false;
    }
    if (got.value <= 0) return false;
    const size_t n = static_cast<size_t>(got.value);
    const std::string_view bytes(buf, n);
    if (const size_t end = bytes.rfind('\n'); end != std::string_view::npos) {
      line_start_ = position_ + end + 1;
    }
    position_ += n;
    done += n;
    report.grew = true;
    add(lines_.append_arriving(bytes), report, line_count);
    if (report.added.status != LoadStatus::kComplete) return false;
  }
  return true;
}

void Follower::restart(FollowReport& report, FollowChange why, int64_t& line_count) {
  // The old file's last line has ended with it.
  add(lines_.finish_arriving(), report, line_count);
  for_now_ = nullptr;
  report.change = why;
  position_ = line_start_ = 0;
}

FollowReport Follower::look(int64_t& line_count) {
  FollowReport report;
  if (!active()) return report;
  DosFileStatus named;
  if (!until_written_ && pc_.dos_file_status(name_.c_str(), named) == 0 &&
      (named.device != device_ || named.inode != inode_)) {
    // Rotated: what was written to the old file before it went is read
    // first.
    take_back_unfinished(report, line_count);
    while (read_on(report, line_count)) {
    }
    stop();
    if (report.added.status == LoadStatus::kComplete && open_name()) {
      restart(report, FollowChange::kReplaced, line_count);
    }
  }
  DosFileStatus status;
  if (!active() || pc_.dos_handle_status(handle_, status) != 0) {
    stop();
    return report;
  }
  if (status.size < position_) {
    pc_.dos_seek(handle_, 0, 0);
    restart(report, FollowChange::kCut, line_count);
  }
  if (status.size > position_) take_back_unfinished(report, line_count);
  report.more = read_on(report, line_count);
  if (report.added.status != LoadStatus::kComplete) {
    stop();
    return report;
  }
  if (!report.more) show_unfinished(report, line_count);
  if (until_written_ && !status.growing && !report.more) {
    report.change = FollowChange::kEnded;
    stop();
  }
  return report;
}

}  // namespace kivo
