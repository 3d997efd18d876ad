/*
 * Lets the user choose one file, by stepping through names shown one at a time in a box or by
 * typing a name or pattern. A typed text is searched for through the DOS directory calls; the
 * matches are packed into one buffer, indexed by a pointer table, sorted, and offered in a nested
 * run of the same key loop. Both levels share the typed-name, path and match buffers, so expansion
 * copies what it still needs before it nests. A result is either one of the caller's own name
 * pointers or the shared path buffer.
 */
#include "ui/file_chooser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "dos/long_names.h"
#include "host/keys.h"
#include "ui/line_editor.h"
#include "ui/typed_names.h"

namespace kivo {
namespace {

constexpr int16_t kNameRow = kPickRow + 1;
constexpr size_t kNameColumns = 72;  // columns 5..76, inside the frame

// Low byte first: the bytes 34 12 (hex) give 0x1234.
uint16_t get16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

uint8_t copy_found_entry(const DiskTransferArea& dta, FoundEntry& entry) {
  const uint8_t* d = dta.bytes.data();
  const char* name = reinterpret_cast<const char*>(d + kDtaNameOffset);
  // The bound leaves room for the terminator even if the name field holds no NUL.
  const size_t n = strnlen(name, kDtaNameBytes - 1);
  std::memcpy(entry.name, name, n);
  entry.name[n] = '\0';
  entry.time = get16(d + kDtaTimeOffset);
  entry.date = get16(d + kDtaDateOffset);
  // The low word comes first: words 0 and 1 make 65536.
  entry.size = static_cast<uint32_t>(get16(d + kDtaSizeOffset)) |
               static_cast<uint32_t>(get16(d + kDtaSizeOffset + 2)) << 16;
  entry.attribute = d[kDtaAttrOffset];
  return entry.attribute;
}

// The entries point into the buffer and go stale once it is refilled. For "A", "BC" and the empty
// name, they are offsets 0 and 2, and the scan stops at 5.
int16_t build_name_table(char** table, int16_t count, char* buffer) {
  int16_t filled = 0;
  for (char* p = buffer; filled < count && *p != '\0'; p += std::strlen(p) + 1) {
    table[filled++] = p;
  }
  return filled;
}

// Only the pointers move; a pass without a swap ends the sort.
void sort_names(char** table, int16_t count) {
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int16_t j = 0; j + 1 < count; ++j) {
      if (std::strcmp(table[j], table[j + 1]) > 0) {
        char* t = table[j];
        table[j] = table[j + 1];
        table[j + 1] = t;
        swapped = true;
      }
    }
  }
}

int16_t FileChooser::find_files(const char* pattern, char* buffer, size_t size,
                                uint16_t attributes) {
  // Even an empty list needs one byte for its final NUL.
  if (size == 0) return 0;
  Machine& pc = scr_.pc();
  DiskTransferArea* saved = get_transfer_area(pc);
  DiskTransferArea dta;
  set_transfer_area(pc, &dta);
  int16_t count = 0;
  char* at = buffer;
  char* const end = buffer + size;
  FoundEntry entry;
  for (int err = find_first_match(pc, pattern, attributes); err == 0; err = find_next_match(pc)) {
    // With `attributes` 0 every match passes; otherwise all the requested bits must be set.
    if ((copy_found_entry(dta, entry) & attributes) != attributes) continue;
    const size_t n = std::strlen(entry.name);
    // The name, its NUL and the list's final NUL must fit.
    if (static_cast<size_t>(end - at) < n + 2) break;
    std::memcpy(at, entry.name, n + 1);
    at += n + 1;
    ++count;
  }
  *at = '\0';
  // The search wrote into a local area, which must not stay registered after the return.
  set_transfer_area(pc, saved);
  return count;
}

char* FileChooser::expand_pattern(const char* typed) {
  std::memset(path_buffer, 0, sizeof path_buffer);
  const std::string expanded = home_expanded(typed);
  const char* pattern = expanded.c_str();
  // The length is checked before the copy; a text that fills the buffer would leave no room for
  // its NUL.
  if (expanded.size() >= sizeof path_buffer || !typed_name_valid(expanded)) return nullptr;
  std::strcpy(path_buffer, pattern);
  // The directory part keeps its separator, or a drive prefix without one.
  const char* sep = std::strrchr(path_buffer, '\\');
  const char* slash = std::strrchr(path_buffer, '/');
  if (slash != nullptr && (sep == nullptr || slash > sep)) sep = slash;
  size_t dir_length = 0;
  if (sep != nullptr) {
    dir_length = static_cast<size_t>(sep - path_buffer) + 1;
  } else if (path_buffer[0] != '\0' && path_buffer[1] == ':') {
    dir_length = 2;
  }
  // The buffer now holds only the directory part, while `pattern` still has the whole text for the
  // search. "C:\DOC\*.TXT" has its last separator at 6 and keeps 7 characters; "C:*.TXT" keeps 2.
  path_buffer[dir_length] = '\0';
  const std::string directory(path_buffer, dir_length);

  const int16_t count = find_files(pattern, match_buffer, sizeof match_buffer, 0);
  if (count == 0) return nullptr;
  const int16_t entries = build_name_table(
      match_table, count < kMatchTableEntries ? count : kMatchTableEntries, match_buffer);
  if (entries == 0) return nullptr;

  std::string chosen;
  if (entries == 1) {
    chosen = match_table[0];
  } else {
    sort_names(match_table, entries);
    // This list keeps its own copy of the names: a name typed into it is
    // expanded in turn, and that reuses the match buffer.
    std::vector<std::string> names(match_table, match_table + entries);
    std::vector<char*> list;
    for (std::string& n : names) list.push_back(n.data());
    int index = 0;
    const char* picked = pick_in(list.data(), entries, index, directory);
    if (picked == nullptr) return nullptr;
    // A name typed into the nested list comes back as a complete path, already in the buffer; the
    // directory must not be put before it again. The pointer comparison tells it from a listed
    // name.
    if (picked == path_buffer) return path_buffer;
    chosen = picked;
    // A nested expansion that gave nothing may have changed the buffer.
    std::memcpy(path_buffer, directory.c_str(), dir_length + 1);
  }
  if (dir_length + chosen.size() >= sizeof path_buffer) return nullptr;
  std::memcpy(path_buffer + dir_length, chosen.c_str(), chosen.size() + 1);
  return path_buffer;
}

void FileChooser::draw_box() {
  scr_.set_text_attr(settings_.dialog_attr());
  dialogs_.dlg_frame(kPickRow);
  dialogs_.dlg_title(kTitlePickList, static_cast<int16_t>(kPickRow + 2));
}

void FileChooser::show_name(char* const* names, int count, int n, const std::string& directory) {
  // Clearing the row is writing the frame's middle row again.
  char middle[77];
  // 76 characters, borders included, cover columns 2 to 77.
  middle[0] = '\xBA';
  std::memset(middle + 1, ' ', 74);
  middle[75] = '\xBA';
  middle[76] = '\0';
  scr_.scr_goto(kNameRow, kFrameColumn);
  scr_.scr_puts(middle);
  scr_.scr_goto(kNameRow, kTextColumn);
  if (count == 0) return;
  // The real name, of the file alone where the list is of one directory.
  // On a display that shows UTF-8, as its characters.
  const bool utf8 = names_in_utf8(scr_.pc());
  const std::string shown = directory.empty()
                                ? long_name(scr_.pc(), names[n], utf8)
                                : long_base_name(scr_.pc(), directory + names[n], utf8);
  if (utf8) {
    scr_.scr_puts_utf8(fitted_name(shown, kNameColumns, true));
  } else {
    scr_.scr_puts(fitted_name(shown, kNameColumns).c_str());
  }
}

bool FileChooser::may_read_and_write(const char* path) {
  uint8_t attr = 0;
  return get_file_attributes(scr_.pc(), path, attr) == 0 && (attr & kAttrReadOnly) == 0;
}

const char* FileChooser::pick_file(char* const* names, int count, int& index) {
  return pick_in(names, count, index, "");
}

const char* FileChooser::pick_in(char* const* names, int count, int& index,
                                 const std::string& directory) {
  Machine& pc = scr_.pc();
  const PcCodePage typed_names(pc);
  // A starting index outside the list falls back to the first name.
  int n = count > 0 && index >= 0 && index < count ? index : 0;
  std::memset(typed_name, 0, sizeof typed_name);
  draw_box();
  scr_.scr_goto(kNameRow, kTextColumn);
  if (count > 0) show_name(names, count, n, directory);
  for (;;) {
    const uint8_t key = pc.dos_read_key();
    if (key == kEscChar) return nullptr;
    if (key == kEnterChar) {
      if (count == 0) continue;
      index = n;
      return names[n];
    }
    // An extended key arrives as a zero and then its code. Up and Down wrap round: with 3 names,
    // Up from 0 goes to 2.
    if (key == 0) {
      const uint8_t code = pc.dos_read_key();
      if (count > 0 && code == ext::kUp) n = n == 0 ? count - 1 : n - 1;
      if (count > 0 && code == ext::kDown) n = n == count - 1 ? 0 : n + 1;
      show_name(names, count, n, directory);
      continue;
    }
    // Any other key starts a typed name, or reopens the one typed before.
    if (typed_name[0] == '\0') std::snprintf(typed_name, sizeof typed_name, "%c", key);
    scr_.scr_goto(kNameRow, kTextColumn);
    // The editor takes its field position from the BIOS cursor, so this must come before the call.
    scr_.bios_set_cursor(kNameRow, kTextColumn);
    // The final 1 starts the cursor after the existing text. The editor's first key clears from
    // the cursor on, so the character already typed survives.
    if (edit_line(scr_, typed_name, kDosNameBytes, kDosNameBytes, 1) == kEditEsc) {
      show_name(names, count, n, directory);
      continue;
    }
    if (!typed_name_valid(typed_name)) {
      dialogs_.dlg_message(1, kPickRow, texts::kInvalidFileName);
      show_name(names, count, n, directory);
      continue;
    }
    // This may open a further list through this same method, which clears and reuses `typed_name`.
    char* path = expand_pattern(typed_name);
    if (path == nullptr) {
      // Nothing matched: the screen is cleared and the list shown again.
      scr_.set_text_attr(settings_.normal_attr());
      scr_.blank_screen();
      scr_.scr_goto(0, 0);
      draw_box();
      show_name(names, count, n, directory);
      continue;
    }
    if (may_read_and_write(path)) return path;
    dialogs_.dlg_message(1, kPickRow, texts::kInvalidFileName);
    show_name(names, count, n, directory);
  }
}

}  // namespace kivo
