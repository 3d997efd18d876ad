#include "app/kivo.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/screen_reports.h"
#include "app/text_cuts.h"
#include "config/config_file.h"
#include "dos/critical_error.h"
#include "dos/dos.h"

namespace kivo {
namespace {

constexpr int kUsageStatus = 1;
constexpr int kNoFileStatus = 1;
constexpr char kConfigFileName[] = "KIVO.CFG";
constexpr char kProgramFileName[] = "KIVO.EXE";
constexpr char kConfigVariable[] = "KIVO";

bool exists(Machine& pc, const char* name) {
  return pc.dos_get_attributes(name).ok();
}

}  // namespace

int kivo_main(Machine& pc, std::vector<std::string>& args) {
  auto run = std::make_unique<Kivo>(pc);
  return run->run(args);
}

Program kivo_program(RunOptions options) {
  return [options](Machine& pc, std::vector<std::string>& args) {
    auto run = std::make_unique<Kivo>(pc, options);
    return run->run(args);
  };
}

Kivo::Kivo(Machine& machine, RunOptions run_options)
    : pc(machine),
      screen(machine),
      status(screen, settings, view),
      page(screen, settings, view),
      dialogs(screen, settings),
      chooser(screen, settings, dialogs),
      load_screen(machine, screen, view, status, page, dialogs),
      lines(machine, view.longest_line, load_screen),
      follower(machine, lines),
      viewer(machine, screen, settings, view, status, page, lines, load_screen, dialogs, chooser,
             name_list, config, follower),
      options(run_options) {}

Kivo::~Kivo() {
  pc.install_critical_error_handler(nullptr);
}

const char* Kivo::pick() {
  return chooser.pick_file(name_list.names, name_list.count, name_list.pick_position);
}

void Kivo::append_file(const char* name) {
  // The status line keeps the first file's name.
  int64_t added = 0;
  if (load_screen.settle_requested(lines.append_file(name), name, added)) line_count += added;
}

void Kivo::reload_file(const char* name) {
  int64_t count = 0;
  const LoadResult loaded = lines.reload_file(name, viewer.progress("Loading"));
  if (!load_screen.settle_requested(loaded, name, count)) return;
  line_count = count;
  set_file_name(name);
  follow(loaded);
}

void Kivo::follow(const LoadResult& loaded) {
  // A text cut short ends where it ends; lines after it could not be
  // added.
  if (loaded.status == LoadStatus::kComplete) {
    follower.start(file_name, options.follow, loaded.bytes, line_count);
  } else if (loaded.status == LoadStatus::kOpenFailed) {
    follower.stop();
  } else {
    follower.stop_short(file_name);
  }
}

void Kivo::set_file_name(const char* name) {
  std::strncpy(file_name, name, sizeof file_name - 1);
  file_name[sizeof file_name - 1] = '\0';
}

char* Kivo::find_on_path(const char* file, char* dest) {
  const char* path = pc.dos_getenv("PATH");
  if (path == nullptr) return nullptr;
  const size_t file_len = std::strlen(file);
  // Entry by entry, so that a PATH longer than any buffer still works; an
  // entry that cannot be joined with the name in a name buffer is skipped.
  for (const char* p = path; *p != '\0';) {
    const char* end = std::strchr(p, ':');
    if (end == nullptr) end = p + std::strlen(p);
    const size_t len = static_cast<size_t>(end - p);
    if (len > 0 && len + 1 + file_len < kNameBufferBytes) {
      char joined[kNameBufferBytes];
      std::snprintf(joined, sizeof joined, "%.*s\\%s", static_cast<int>(len), p, file);
      if (exists(pc, joined)) {
        std::memcpy(dest, p, len);
        dest[len] = '\0';
        return dest;
      }
    }
    p = *end == ':' ? end + 1 : end;
  }
  return nullptr;
}

void Kivo::locate_configuration() {
  MarkerState marker{view.marker_row, view.applied_marker_style};
  const char* named = pc.dos_getenv(kConfigVariable);
  if (named != nullptr) {
    // The whole value names the file itself, however long.
    config.config_path = named;
  } else {
    if (!exists(pc, config.config_dir)) {
      char found[kNameBufferBytes];
      if (find_on_path(kProgramFileName, found) != nullptr) {
        std::strcpy(config.config_dir, found);
      } else {
        config.config_dir[0] = '\0';
      }
    }
    config.config_path = std::string(config.config_dir) + "\\" + kConfigFileName;
  }
  if (load_settings(pc, config.config_path.c_str(), settings, marker) != SettingsLoad::kLoaded) {
    // No file, or not a settings file: the defaults, with nothing said.
    default_settings(settings, config.config_dir, marker);
  }
}

void Kivo::remove_directories() {
  bool removed = true;
  while (removed) {
    removed = false;
    for (size_t i = 0; i < names.size(); ++i) {
      DosFileStatus st;
      if (pc.dos_file_status(names[i].c_str(), st) == 0 && (st.mode & kStatDirectory) != 0) {
        // The name that moves into this place waits for the next pass.
        names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
      }
    }
  }
}

int Kivo::run(std::vector<std::string>& args) {
  for (const char* line : kBanner) print_line(pc, line);
  if (args.empty()) {
    for (const char* line : kUsageBlock) print_line(pc, line);
    return kUsageStatus;
  }
  // Every file service from here on runs under the critical-error prompt.
  install_critical_error_prompt(pc, [this] { page.invalidate(); });
  locate_configuration();
  if (!report_screen_status(pc, screen.scr_init())) return kNoScreenMemoryStatus;
  screen.blank_screen();
  screen.scr_goto(0, 0);

  names = args;
  remove_directories();
  viewer.colour_page().init_colour_layout();
  view.mark_start = view.mark_stop = 0;
  name_pointers.clear();
  for (std::string& n : names) name_pointers.push_back(n.data());
  name_pointers.push_back(nullptr);
  name_list.names = name_pointers.data();
  name_list.count = static_cast<int>(std::min<size_t>(names.size(), INT_MAX));
  name_list.pick_position = 0;

  // The chooser's storage is reused by the next pick list, so the name is
  // kept here; one longer than the file name buffer reaches load_file whole,
  // which refuses it.
  std::string first;
  if (name_list.count == 1) {
    first = name_list.names[0];
  } else {
    const char* picked = pick();
    if (picked == nullptr) {
      screen.scr_term();
      return kNoFileStatus;
    }
    first = picked;
  }
  if (const auto capacity = line_capacity(pc.dos_getenv(kLinesVariable))) {
    lines.set_capacity(*capacity);
  }
  set_file_name(first.c_str());
  const LoadResult loaded = lines.load_file(first.c_str(), viewer.progress("Loading"));
  line_count = load_screen.settle(loaded, true);
  follow(loaded);
  view_files();
  shutdown();
  return 0;
}

void Kivo::view_files() {
  for (;;) {
    const uint16_t key = viewer.view_file(file_name, line_count);
    if (key == kLeaveViewer) return;
    if (key != kAppendFile && key != kChooseFile) continue;
    const char* picked = pick();
    if (picked == nullptr) continue;
    const std::string chosen = picked;
    if (key == kAppendFile) {
      append_file(chosen.c_str());
    } else {
      reload_file(chosen.c_str());
    }
  }
}

void Kivo::shutdown() {
  follower.stop();
  screen.set_text_attr(kNormalAttr);
  screen.scr_term();
  // A file the user saw only part of is never left unsaid.
  const char* stdin_copy = pc.dos_getenv(kStdinVariable);
  for (const TextCut& cut : lines.run_cuts()) pc.write_stderr(cut_note(cut, stdin_copy));
  lines.free_lines();
}

}  // namespace kivo
