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

void Follower::start(const char* name, bool asked, int16_t& line_count) {
  stop();
  name_ = name;
  if (!open_name()) return;
  DosFileStatus status;
  if (pc_.dos_handle_status(handle_, status) != 0 || (!asked && !status.growing)) {
    stop();
    return;
  }
  until_written_ = status.growing;
  position_ = status.size;
  pc_.dos_seek(handle_, 0, kFromEnd);
  take_back_unfinished(status.size, line_count);
}

void Follower::take_back_unfinished(uint64_t size, int16_t& line_count) {
  if (size == 0 || line_count <= 0) return;
  char last = '\n';
  pc_.dos_seek(handle_, -1, kFromEnd);
  if (pc_.dos_read(handle_, &last, 1).value != 1) last = '\n';
  pc_.dos_seek(handle_, 0, kFromEnd);
  const std::optional<size_t> stored = lines_.line_length(line_count - 1);
  if (last == '\n' || !stored || *stored < 2 || *stored - 1 > size) return;
  // The load gave the line a line end of its own: it is read again, and
  // its end waited for.
  const size_t unfinished = *stored - 1;
  if (lines_.delete_line(line_count - 1) != 1) return;
  --line_count;
  pc_.dos_seek(handle_, -static_cast<int32_t>(unfinished), kFromEnd);
  position_ = size - unfinished;
}

void Follower::stop() {
  if (handle_ >= 0) pc_.dos_close(handle_);
  handle_ = -1;
}

void Follower::add(const LoadResult& result, FollowReport& report, int16_t& line_count) {
  line_count = static_cast<int16_t>(line_count + result.lines);
  report.added.lines = static_cast<int16_t>(report.added.lines + result.lines);
  if (result.status != LoadStatus::kComplete) report.added.status = result.status;
}

bool Follower::read_on(FollowReport& report, int16_t& line_count) {
  char buf[kReadBytes];
  for (uint64_t done = 0; done < kLookBytes;) {
    const DosResult got = pc_.dos_read(handle_, buf, kReadBytes);
    if (!got.ok() || got.skipped) {
      report.added.status = LoadStatus::kReadFault;
      return false;
    }
    if (got.value <= 0) return false;
    const size_t n = static_cast<size_t>(got.value);
    position_ += n;
    done += n;
    add(lines_.append_arriving(std::string_view(buf, n)), report, line_count);
    if (report.added.status != LoadStatus::kComplete) return false;
  }
  return true;
}

void Follower::restart(FollowReport& report, FollowChange why, int16_t& line_count) {
  // The old file's last line has ended with it.
  add(lines_.finish_arriving(), report, line_count);
  report.change = why;
  position_ = 0;
}

FollowReport Follower::look(int16_t& line_count) {
  FollowReport report;
  if (!active()) return report;
  DosFileStatus named;
  if (!until_written_ && pc_.dos_file_status(name_.c_str(), named) == 0 &&
      (named.device != device_ || named.inode != inode_)) {
    // Rotated: what was written to the old file before it went is read
    // first.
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
  report.more = read_on(report, line_count);
  if (report.added.status != LoadStatus::kComplete) {
    stop();
  } else if (until_written_ && !status.growing && !report.more) {
    add(lines_.finish_arriving(), report, line_count);
    report.change = FollowChange::kEnded;
    stop();
  }
  return report;
}

}  // namespace kivo
