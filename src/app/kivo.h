// A run of the program: start-up, the file cycle and shutdown, and every
// record the run owns (screen library, settings, view state, status line,
// page, line table, viewer), reachable from this one object so that each
// run, and each test, starts fresh.
//
// kivo_main is the program the machine runs: it returns the exit status or
// ends the process through the machine.
#ifndef KIVO_APP_KIVO_H_
#define KIVO_APP_KIVO_H_

#include <cstdint>
#include <string>
#include <vector>

#include "app/load_screen.h"
#include "app/viewer.h"
#include "config/settings.h"
#include "host/machine.h"
#include "screen/screen.h"
#include "text/follower.h"
#include "text/line_store.h"
#include "view/page.h"
#include "view/status_line.h"
#include "view/view_state.h"

namespace kivo {

int kivo_main(Machine& pc, std::vector<std::string>& args);

// What the Linux command line asks of a run beyond its files.
struct RunOptions {
  bool follow = false;  // the file viewed is followed as it grows
};

// kivo_main with the options.
Program kivo_program(RunOptions options);

// The banner printed before anything else.
inline constexpr const char* kBanner[] = {
    "",
    "TARNIV-DRX, Version 1.0.",
    "A full-screen viewer and line trimmer for text files.",
    "Files are only read; a marked block is written only when exported.",
    "",
};

class Kivo {
 public:
  explicit Kivo(Machine& pc, RunOptions options = {});
  // Takes the critical-error prompt, which redraws through this run, away.
  ~Kivo();

  int run(std::vector<std::string>& args);

  // Where the configuration file is, and the record read from it or
  // defaulted.
  void locate_configuration();
  // Looks for the file in the directories of PATH; copies the first
  // directory that holds it into dest (kNameBufferBytes) and returns dest, or
  // null.
  char* find_on_path(const char* file, char* dest);
  // Removes directory names from the list in repeated passes.
  void remove_directories();

  Machine& pc;
  Screen screen;
  Settings settings;
  ViewState view;
  StatusLine status;
  Page page;
  Dialogs dialogs;
  FileChooser chooser;
  LoadScreen load_screen;
  LineStore lines;
  Follower follower;
  ConfigLocation config;
  NameList name_list;
  Viewer viewer;

  char file_name[kNameBufferBytes] = {};
  std::vector<std::string> names;  // the strings name_list points at
  std::vector<char*> name_pointers;
  int64_t line_count = 0;
  RunOptions options;

 private:
  // Follows the file just loaded, when the run asks for it or the machine
  // still writes it (standard input).
  void follow(const LoadResult& loaded);
  // The viewer, and the files it asks for, until the user leaves.
  void view_files();
  void shutdown();
  // The file cycle's pick list over the command line's names.
  const char* pick();
  void set_file_name(const char* name);
  // Adds the file's lines after the text; a file that cannot be opened is
  // reported and changes nothing.
  void append_file(const char* name);
  // Loads the file in place of the text once it is open; a file that cannot
  // be opened is reported and leaves the text, its line count and name as
  // they were.
  void reload_file(const char* name);
};

}  // namespace kivo

#endif  // KIVO_APP_KIVO_H_
