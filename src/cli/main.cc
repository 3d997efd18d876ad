// kivo: a full-screen viewer and line trimmer for text files.
#include <string>
#include <vector>

#include "app/kivo.h"
#include "cli/start_request.h"
#include "term/terminal.h"

int main(int argc, char** argv) {
  kivo::TerminalMachine machine;
  const std::vector<std::string> args(argv + 1, argv + argc);
  machine.run(kivo::kivo_program(kivo::run_options(args)), kivo::start_request(args));
}
