// kivo's start on the terminal machine: the command line read, standard
// input copied when it is to be viewed, and the request that tells the
// machine what to run, with kivo's notices and the keys that end a wait.
#ifndef KIVO_CLI_START_REQUEST_H_
#define KIVO_CLI_START_REQUEST_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/kivo.h"
#include "term/start_request.h"

namespace kivo {

// The request for the arguments after the program's name. Copies standard
// input on the way when the command line asks for it; help, version, a
// refused option and a failed copy become the request's answer.
StartRequest start_request(const std::vector<std::string>& args);

// How much of standard input is copied for a line table of `capacity`
// lines (none asked: the default): 0, up to what the disk holds, for a table
// without limit or above the default; else at least what such a table can
// hold.
size_t stdin_copy_limit(std::optional<int64_t> capacity);

// What the command line asks of the run beyond its files (--follow).
RunOptions run_options(const std::vector<std::string>& args);

}  // namespace kivo

#endif  // KIVO_CLI_START_REQUEST_H_
