#include "host/machine.h"

#include <cstdlib>
#include <cstring>

#include "host/pc_names.h"

namespace kivo {

Machine::Machine(const MachinePorts& ports, std::string cwd)
    : VideoBios(ports.console),
      Keyboard(ports.console),
      Heap(ports.allocations),
      DosFiles(DosFilesPorts{ports.files, ports.console, ports.environment, ports.clock},
               std::move(cwd)),
      console_(ports.console),
      environment_(ports.environment),
      clock_(ports.clock) {}

Machine::~Machine() = default;

const char* Machine::dos_getenv(const char* name) {
  const char* value = environment_.variable(name);
  if (value == nullptr) return nullptr;
  // Each value is kept whole for the machine's life, a changed one beside
  // the old.
  const std::string shown = pc_shown_from_host(value);
  return pc_environment_.insert(std::string(name) + '=' + shown).first->c_str() +
         std::strlen(name) + 1;
}

void Machine::dos_exit(int status) {
  console_.end(status);
  std::abort();  // end() does not return
}

}  // namespace kivo
