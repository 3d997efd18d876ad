/*
 * Wraps libtinfo's lookups as plain strings, numbers and flags, with one loaded entry held at a
 * time. Lookups read the library's current entry, so a load must succeed first.
 */
#include "term/terminfo.h"

#include <term.h>

namespace kivo {

namespace {

TERMINAL* g_loaded = nullptr;
std::string* g_sink = nullptr;  // where terminfo_put's output routine appends

int append_to_sink(int c) {
  g_sink->push_back(static_cast<char>(c));
  return c;
}

}  // namespace

bool terminfo_load_type(const char* type, int fd) {
  terminfo_release();
  int err = 0;
  // Given an error pointer, setupterm returns on failure instead of printing a message and
  // exiting.
  if (setupterm(type, fd, &err) != 0) return false;  // 0 is terminfo's OK
  g_loaded = cur_term;
  return true;
}

bool terminfo_load(int fd) {
  return terminfo_load_type(nullptr, fd);
}

void terminfo_release() {
  if (g_loaded == nullptr) return;
  del_curterm(g_loaded);
  g_loaded = nullptr;
}

std::string terminfo_string(const char* name) {
  const char* s = tigetstr(name);
  // Null means an absent capability, -1 a name that is no string capability.
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return "";
  return s;
}

int terminfo_number(const char* name) {
  return tigetnum(name);
}

bool terminfo_flag(const char* name) {
  return tigetflag(name) > 0;
}

std::string terminfo_format(const std::string& cap, int p1, int p2) {
  if (cap.empty()) return "";
  const char* s = tiparm(cap.c_str(), p1, p2);
  return s != nullptr ? s : "";
}

void terminfo_put(std::string& out, const std::string& formatted) {
  if (formatted.empty()) return;
  // tputs hands its callback only a character, so the target string travels through this global.
  g_sink = &out;
  tputs(formatted.c_str(), 1, append_to_sink);
  g_sink = nullptr;
}

}  // namespace kivo
