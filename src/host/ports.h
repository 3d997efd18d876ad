// The narrow ports through which the PC reaches its host, besides the file
// system (host_files.h): the console (keys in, the display out, the bell,
// the standard streams, the end of the process), the environment and the
// clock. The machine's parts (video_bios.h, keyboard.h, dos_files.h, the
// process services of machine.h) call nothing else of the host; the two
// machines supply the ports: TerminalMachine a POSIX terminal and the
// process, HeadlessMachine a test.
#ifndef KIVO_HOST_PORTS_H_
#define KIVO_HOST_PORTS_H_

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <string_view>

#include "host/keys.h"
#include "host/video.h"

namespace kivo {

// What the idle wait between keys ended on.
inline constexpr int kInputKey = 0;            // a key can be read
inline constexpr int kInputScreenChanged = 1;  // the text mode's size changed
inline constexpr int kInputArrived = 2;        // input the machine copies has come (or ended)
inline constexpr int kInputTimedOut = 3;       // the time given passed with none of these

// The keyboard, the display and the process. The display shows video memory
// whenever the machine waits for or asks about a key; it reads page 0 and
// the cursor from the machine itself.
class Console {
 public:
  // Makes the display and keyboard ready; called before every video,
  // keyboard and console service.
  virtual void take_over() {}
  // Waits for the next keystroke, showing video memory first.
  virtual PcKey next_key() = 0;
  // Whether a keystroke is waiting, showing video memory first.
  virtual bool key_waiting() = 0;
  // The idle wait: kInputKey when a keystroke is ready for next_key,
  // kInputScreenChanged after the text mode's size changed, kInputArrived
  // when input the machine copies into a file (standard input) has come or
  // ended, kInputTimedOut once timeout_ms have passed (-1: no time limit).
  virtual int idle(int /*timeout_ms*/) { return kInputKey; }
  // No more of the input the machine copies into a file is wanted: the
  // copy ends where it stands (no longer growing) and its stream is let go.
  virtual void end_arrivals() {}
  // Called at every file service, for showing video memory during long work.
  virtual void on_file_call() {}
  // Called after each window scroll of the displayed page.
  virtual void on_scroll(const WindowScroll& /*scroll*/) {}
  virtual void ring_bell() = 0;
  // Stops the program as the host's job control would, until it is
  // continued (Machine::suspend_program).
  virtual void suspend() {}
  // Standard output (fd 1) and standard error (fd 2).
  virtual void write_stream(int fd, std::string_view bytes) = 0;
  // Ends the program with the status.
  [[noreturn]] virtual void end(int status) = 0;

 protected:
  ~Console() = default;
};

// The program's environment variables.
class Environment {
 public:
  // The value of a variable, or null. The pointer stays valid for the
  // machine's life.
  virtual const char* variable(const char* name) = 0;

 protected:
  ~Environment() = default;
};

// The local time, as the standard library's localtime gives it.
class Clock {
 public:
  // The local time of a moment (seconds since 1970) in the zone that TZ in
  // the program's environment names (the host's own zone without it); false
  // when the host cannot convert it.
  virtual bool local_time(int64_t seconds, std::tm& out) = 0;
  // Milliseconds since a moment of the clock's choosing, never going back:
  // the PC's timer, for work that reports its progress after a while.
  virtual uint64_t elapsed_ms() = 0;

 protected:
  ~Clock() = default;
};

// The process's own environment and clock, for the machine that runs as
// the process.
class ProcessEnvironment final : public Environment {
 public:
  const char* variable(const char* name) override;
  // Gives the variable this value for the program, whatever the process's.
  void set(const std::string& name, const std::string& value) { set_[name] = value; }

 private:
  std::map<std::string, std::string> set_;
};

class ProcessClock final : public Clock {
 public:
  bool local_time(int64_t seconds, std::tm& out) override;
  uint64_t elapsed_ms() override;
};

}  // namespace kivo

#endif  // KIVO_HOST_PORTS_H_
