// The signals that end the program (from outside: the keyboard's Ctrl-C is
// an ordinary key), and a scope that holds them back. Used by the terminal
// machine and the copy of standard input, whose handlers give back what
// they hold before the process ends.
#ifndef KIVO_TERM_END_SIGNALS_H_
#define KIVO_TERM_END_SIGNALS_H_

#include <signal.h>

namespace kivo {

inline constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// While it lives, the end signals and SIGTSTP wait; they are delivered when
// it ends, so that what it guards is never left half done.
class EndSignalsBlocked {
 public:
  EndSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kEndSignals) sigaddset(&set, sig);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~EndSignalsBlocked() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  EndSignalsBlocked(const EndSignalsBlocked&) = delete;
  EndSignalsBlocked& operator=(const EndSignalsBlocked&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace kivo

#endif  // KIVO_TERM_END_SIGNALS_H_
