#include "cli/start_request.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/text_cuts.h"
#include "cli/command_line.h"
#include "host/keys.h"
#include "term/standard_input.h"
#include "text/line_store.h"

namespace kivo {
namespace {

// More than the default table can hold (9,998 lines of at most 1,031
// characters and a line end, about 10 MB): a stream without end stops here
// instead of filling the disk, and the table's own cut, told when kivo
// ends, always comes first.
constexpr size_t kStdinCopyLimit = 16u << 20;
static_assert(kStdinCopyLimit > kDefaultLineCapacity * (kReadChars + 2));
constexpr int kStdinFailedStatus = 1;
constexpr int kInterruptStatus = 130;  // as a shell reports SIGINT

constexpr char kMessagePrefix[] = "kivo: ";

std::string too_small_notice(int least_cols, int least_rows, int cols, int rows) {
  return "kivo needs at least " + std::to_string(least_cols) + "x" + std::to_string(least_rows) +
         "; now " + std::to_string(cols) + "x" + std::to_string(rows);
}

std::string pipe_wait_notice(std::string_view pipe, bool writing) {
  const std::string name(pipe);
  return (writing ? "Waiting for the pipe " + name + " to take data"
                  : "Waiting for data from the pipe " + name) +
         ";  Ctrl-C or Alt-X ends kivo";
}

StartRequest answered(int status, std::string out, std::string err) {
  StartRequest request;
  request.answer = StartAnswer{status, std::move(out), std::move(err)};
  return request;
}

// The table's capacity the command line or, without --lines, the
// environment asks for.
std::optional<int64_t> asked_capacity(const CommandLine& line) {
  return line.lines.empty() ? line_capacity(std::getenv(kLinesVariable))
                            : line_capacity(line.lines.c_str());
}

}  // namespace

size_t stdin_copy_limit(std::optional<int64_t> capacity) {
  const int64_t lines = capacity.value_or(kDefaultLineCapacity);
  if (lines == kNoLineLimit || lines > kDefaultLineCapacity) return 0;
  if (lines == kDefaultLineCapacity) return kStdinCopyLimit;
  // Fewer lines, but each whole up to kWholeLineBytes and its line end.
  const uint64_t most = static_cast<uint64_t>(lines) * (kWholeLineBytes + 2);
  return static_cast<size_t>(std::max<uint64_t>(kStdinCopyLimit, most));
}

RunOptions run_options(const std::vector<std::string>& args) {
  RunOptions options;
  options.follow = read_command_line(args, true).follow;
  return options;
}

StartRequest start_request(const std::vector<std::string>& args) {
  const CommandLine line = read_command_line(args, standard_input_is_terminal());
  if (line.answered) return answered(line.status, line.out, line.err);
  std::string stdin_path;
  if (line.reads_stdin) {
    int err = 0;
    stdin_path = copy_standard_input({"kivo-", stdin_copy_limit(asked_capacity(line))}, err);
    if (stdin_path.empty()) {
      return answered(kStdinFailedStatus, "",
                      std::string(kMessagePrefix) + "standard input: " + std::strerror(err) + "\n");
    }
  }
  StartRequest request;
  request.args = file_arguments(line.files, stdin_path);
  request.keys = line.keys;
  if (!line.lines.empty()) request.environment.emplace_back(kLinesVariable, line.lines);
  if (line.reads_stdin) request.environment.emplace_back(kStdinVariable, stdin_path);
  request.wait_ending_keys = {{key_for_char(3), kInterruptStatus},  // Ctrl-C
                              {extended_key(ext::kAltX), 0}};
  request.notices.message_prefix = kMessagePrefix;
  request.notices.too_small = too_small_notice;
  request.notices.pipe_wait = pipe_wait_notice;
  return request;
}

}  // namespace kivo
