#include "term/standard_input.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "term/end_signals.h"

namespace kivo {
namespace {

constexpr char kFileName[] = "stdin";
constexpr size_t kChunkBytes = 64 * 1024;
constexpr int kQuietMs = 500;

// What remove_standard_input_copy removes. Written only while the end
// signals are blocked, so that a handler never sees half a path.
char g_dir[PATH_MAX];
char g_file[PATH_MAX];

void on_end_signal(int sig) {
  remove_standard_input_copy();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Takes the end signals over, except those the process was told to ignore
// (nohup, a background job).
void install_handlers() {
  for (int sig : kEndSignals) {
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_end_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}

// Called with the end signals blocked.
void publish(char* dest, const std::string& path) {
  std::memcpy(dest, path.c_str(), path.size() + 1);
}

int write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return 0;
}

// Copies fd into out up to its end or the limit; 0 or the errno. A stream
// that keeps the copy waiting for more than kQuietMs is told of on
// standard error, when that is a terminal.
int copy(int fd, int out, size_t limit, std::string_view slow_notice) {
  static char buf[kChunkBytes];
  size_t copied = 0;
  bool told = false;
  while (copied < limit) {
    if (!told) {
      struct pollfd p = {fd, POLLIN, 0};
      if (::poll(&p, 1, kQuietMs) == 0) {
        told = true;
        if (isatty(STDERR_FILENO)) write_all(STDERR_FILENO, slow_notice.data(), slow_notice.size());
      }
    }
    const ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - copied));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    if (int err = write_all(out, buf, static_cast<size_t>(n))) return err;
    copied += static_cast<size_t>(n);
  }
  return 0;
}

std::string fail(int err, int& error) {
  error = err;
  remove_standard_input_copy();
  return "";
}

}  // namespace

bool standard_input_is_terminal() {
  return isatty(STDIN_FILENO) != 0;
}

std::string copy_standard_input(const StandardInputCopy& how, int& error) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" +
                    std::string(how.directory_prefix) + "XXXXXX";
  const std::string file_part = std::string("/") + kFileName;
  if (dir.size() + file_part.size() >= PATH_MAX) return fail(ENAMETOOLONG, error);
  install_handlers();
  static const bool registered = std::atexit(remove_standard_input_copy) == 0;
  (void)registered;
  {
    // Made and published with the signals held, so that none leaves it behind.
    EndSignalsBlocked blocked;
    if (mkdtemp(dir.data()) == nullptr) return fail(errno, error);  // mode 0700
    publish(g_dir, dir);
  }
  const std::string path = dir + file_part;
  int out = -1;
  {
    EndSignalsBlocked blocked;
    out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) return fail(errno, error);
    publish(g_file, path);
  }
  int err = copy(STDIN_FILENO, out, how.limit_bytes, how.slow_notice);
  if (::close(out) != 0 && err == 0) err = errno;
  if (err != 0) return fail(err, error);
  return path;
}

void remove_standard_input_copy() {
  if (g_file[0] != '\0') {
    unlink(g_file);
    g_file[0] = '\0';
  }
  if (g_dir[0] != '\0') {
    rmdir(g_dir);
    g_dir[0] = '\0';
  }
}

}  // namespace kivo
