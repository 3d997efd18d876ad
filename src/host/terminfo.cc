/*
 * Looks up capabilities with curses' terminfo calls, on the description that terminfo_load makes
 * current and terminfo_release frees.
 */
#include "host/terminfo.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace kivo {

namespace {
TERMINAL* g_loaded = nullptr;
}  // namespace

bool terminfo_load(int fd) {
  int err = 0;
  if (setupterm(nullptr, fd, &err) != OK) return false;
  g_loaded = cur_term;
  return true;
}

void terminfo_release() {
  if (g_loaded == nullptr) return;
  del_curterm(g_loaded);
  g_loaded = nullptr;
}

std::string terminfo_string(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  // tigetstr gives null for a capability the terminal lacks and (char*)-1 for a name that is no
  // string capability, so -1 must be caught before it is read as text.
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return "";
  return s;
}

int terminfo_number(const char* name) {
  return tigetnum(const_cast<char*>(name));
}

std::string terminfo_with(const char* name, int parameter) {
  const std::string cap = terminfo_string(name);
  if (cap.empty()) return "";
  const char* s = tiparm(cap.c_str(), parameter);
  return s != nullptr ? s : "";
}

}  // namespace kivo
