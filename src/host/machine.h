// The PC that the program runs on. Everything above src/host reaches the
// outside world only through a Machine, the one object the program is
// handed. It is made of parts, one for each concern, whose services are the
// Machine's own (callers write pc.dos_open, pc.int10_set_cursor):
//
// - VideoBios (video_bios.h): text-mode video memory, INT 10h, the BIOS
//   data area;
// - Keyboard (keyboard.h): INT 16h, INT 21h 08h and 0Bh with the DOS key
//   buffer, stuffed keys, the idle wait, the bell;
// - Heap (heap.h): the standard library's heap, arena-backed;
// - DosFiles (dos_files.h): handles, the directory search, attributes,
//   file status, name mapping and substituted drives, critical errors;
//
// and, here, the process: the standard streams, the environment, the local
// time, the DOS version and the end of the program.
//
// The services take and return what the interrupts take and return. The
// parts implement the PC's rules once; they reach the host only through the
// ports of ports.h and host_files.h, which the two machines derived from
// this class supply: TerminalMachine (src/term) for users, HeadlessMachine
// (host/testing) for tests.
#ifndef KIVO_HOST_MACHINE_H_
#define KIVO_HOST_MACHINE_H_

#include <cstdint>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_files.h"
#include "host/heap.h"
#include "host/host_files.h"
#include "host/keyboard.h"
#include "host/keys.h"
#include "host/ports.h"
#include "host/video.h"
#include "host/video_bios.h"

namespace kivo {

struct DosVersion {
  uint8_t major = 5;
  uint8_t minor = 0;
};

class Machine;
// The program: gets the machine and the command-line arguments after
// wildcard expansion, returns the exit status.
using Program = std::function<int(Machine&, std::vector<std::string>& args)>;

// What a machine plugs the PC into.
struct MachinePorts {
  HostFiles& files;
  Console& console;
  Environment& environment;
  Clock& clock;
  AllocationGate* allocations = nullptr;  // none: every allocation may succeed
};

class Machine : public VideoBios, public Keyboard, public Heap, public DosFiles {
 public:
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  virtual ~Machine();

  // --- The process -------------------------------------------------------------
  // Standard output and error: plain streams.
  void write_stdout(std::string_view bytes) { console_.write_stream(1, bytes); }
  void write_stderr(std::string_view bytes) { console_.write_stream(2, bytes); }
  // The environment: the value of a variable, or null, in the PC's
  // characters (a character the PC lacks as "?"), as names in it are read.
  // The pointer stays valid for the machine's life.
  const char* dos_getenv(const char* name);
  // The local time of a moment (seconds since 1970), as the standard
  // library's localtime gives it, in the zone that TZ in the program's
  // environment names (the host's own zone when TZ is not set). False when
  // the host cannot convert it.
  bool local_time(int64_t seconds, std::tm& out) { return clock_.local_time(seconds, out); }
  // The timer: milliseconds since a moment of its own, never going back.
  uint64_t elapsed_ms() { return clock_.elapsed_ms(); }
  // INT 21h 30h.
  DosVersion dos_version() const { return version_; }
  // INT 21h 4Ch: ends the program with the status.
  [[noreturn]] void dos_exit(int status);
  // Stops the program, as the host's job control stops a job, with the
  // host's own screen shown, until the user continues it; returns then,
  // the screen taken again. Does nothing where the host has no job control.
  void suspend_program() { console_.suspend(); }

 protected:
  // `cwd` is the host directory that relative names start from ("" for the
  // process's own). The ports must outlive the machine.
  Machine(const MachinePorts& ports, std::string cwd);

  void set_dos_version(DosVersion v) { version_ = v; }

 private:
  Console& console_;
  Environment& environment_;
  Clock& clock_;
  DosVersion version_;
  std::set<std::string> pc_environment_;  // dos_getenv's values, as "NAME=value"
};

}  // namespace kivo

#endif  // KIVO_HOST_MACHINE_H_
