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
#include <string>
#include <string_view>

#include "term/end_signals.h"

namespace kivo {
namespace {

constexpr char kFileName[] = "stdin";
constexpr size_t kChunkBytes = 64 * 1024;
// What is copied before the program starts, so that its first page shows
// without waiting for a long stream.
constexpr size_t kFirstHelpingBytes = 1u << 20;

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

// The copy while its stream runs.
int g_out = -1;
std::string g_path;
size_t g_left = 0;  // bytes the copy may still take, when limited
bool g_limited = false;

// Ends the copy where it stands.
void end_copy() {
  if (g_out >= 0) ::close(g_out);
  g_out = -1;
  g_path.clear();
}

std::string fail(int err, int& error) {
  error = err;
  end_copy();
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
  {
    EndSignalsBlocked blocked;
    g_out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (g_out < 0) return fail(errno, error);
    publish(g_file, path);
  }
  g_path = path;
  g_limited = how.limit_bytes != 0;
  g_left = how.limit_bytes;
  copy_arriving_input(kFirstHelpingBytes);
  return path;
}

const std::string& arriving_input_path() {
  return g_path;
}

int arriving_input_fd() {
  return g_out >= 0 ? STDIN_FILENO : -1;
}

bool copy_arriving_input(size_t most_bytes) {
  static char buf[kChunkBytes];
  bool copied = false;
  for (size_t done = 0; g_out >= 0 && done < most_bytes;) {
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) break;
    const size_t want = g_limited ? std::min(sizeof buf, g_left) : sizeof buf;
    const ssize_t n = want == 0 ? 0 : ::read(STDIN_FILENO, buf, want);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // At the stream's end or the limit, or on an error of the stream or the
    // disk, the copy holds what came before.
    if (n <= 0 || write_all(g_out, buf, static_cast<size_t>(n)) != 0) {
      end_copy();
      return true;
    }
    done += static_cast<size_t>(n);
    if (g_limited) g_left -= static_cast<size_t>(n);
    copied = true;
  }
  return copied;
}

void end_input_copy() {
  if (g_out < 0) return;
  end_copy();
  const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, STDIN_FILENO);
    ::close(null);
  }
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
