#include "host/machine.h"

#include <cstdlib>

namespace kivo {

Machine::Machine(const MachinePorts& ports, std::string cwd)
    : VideoBios(ports.console),
      Keyboard(ports.console),
      Heap(ports.allocations),
      DosFiles(DosFilesPorts{ports.files, ports.console, ports.environment, ports.clock, *this},
               std::move(cwd)),
      console_(ports.console),
      environment_(ports.environment),
      clock_(ports.clock) {}

Machine::~Machine() = default;

void Machine::dos_exit(int status) {
  console_.end(status);
  std::abort();  // end() does not return
}

}  // namespace kivo
