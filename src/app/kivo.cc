#include "app/kivo.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "config/config_file.h"
#include "dos/dos.h"

namespace kivo {
namespace {

constexpr int kUsageStatus = 1;
constexpr int kNoFileStatus = 1;
constexpr char kConfigFileName[] = "KIVO.CFG";
constexpr char kProgramFileName[] = "KIVO.EXE";
constexpr char kConfigVariable[] = "KIVO";

bool exists(Machine& pc, const char* name) { return pc.dos_get_attributes(name).ok(); }

}  // namespace

int kivo_main(Machine& pc, std::vector<std::string>& args) {
  auto run = std::make_unique<Kivo>(pc);
  return run->run(args);
}

Kivo::Kivo(Machine& machine)
    : pc(machine),
      screen(machine),
      status(screen, settings, view),
      page(screen, settings, view),
      lines(machine, screen, view, status, page),
      viewer(machine, screen, settings, view, status, page, lines, config) {}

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
    // The whole value names the file itself; one too long for the buffer
    // counts as a file that cannot be opened.
    config.path_usable = std::strlen(named) < kNameBufferBytes;
    if (config.path_usable) std::strcpy(config.config_path, named);
  } else {
    if (!exists(pc, config.config_dir)) {
      char found[kNameBufferBytes];
      if (find_on_path(kProgramFileName, found) != nullptr) {
        std::strcpy(config.config_dir, found);
      } else {
        config.config_dir[0] = '\0';
      }
    }
    const int n = std::snprintf(config.config_path, sizeof config.config_path, "%s\\%s",
                                config.config_dir, kConfigFileName);
    config.path_usable = n > 0 && static_cast<size_t>(n) < sizeof config.config_path;
  }
  if (!config.path_usable || load_settings(pc, config.config_path, settings, marker) != 0) {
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
  locate_configuration();
  screen.scr_init();
  screen.bios_scroll_up(0, 0, 24, 79, 0);
  screen.scr_goto(0, 0);

  names = args;
  remove_directories();
  name_count = static_cast<int16_t>(names.size());
  view.mark_start = view.mark_stop = 0;
  name_list.clear();
  for (std::string& n : names) name_list.push_back(n.data());
  name_list.push_back(nullptr);
  pick_position = 0;

  if (name_count == 0) {
    screen.scr_term();
    return kNoFileStatus;
  }
  // A name longer than the buffer reaches load_file whole, which refuses it.
  const char* first = name_list[0];
  std::strncpy(file_name, first, sizeof file_name - 1);
  line_count = lines.load_file(std::strlen(first) < sizeof file_name ? file_name : first);

  for (;;) {
    const uint16_t key = viewer.view_file(file_name, line_count);
    if (key == kLeaveViewer) break;
  }
  shutdown();
  return 0;
}

void Kivo::shutdown() {
  lines.free_lines();
  screen.text_attr = kNormalAttr;
  screen.scr_term();
}

}  // namespace kivo
