#include "config/config_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "dos/dos.h"
#include "dos/dos_file.h"

namespace kivo {
namespace {

constexpr char kSignature[] = "TARNIV";
constexpr size_t kSignatureCompared = 6;
constexpr uint16_t kDefaultMarkerWord = kMarkerArrow | 3 << kMarkerRowShift;  // arrow, row 3

void take_marker(const Settings& settings, MarkerState marker) {
  marker.marker_row =
      static_cast<int16_t>((settings.marker_word() >> kMarkerRowShift) & kMarkerRowMask);
  marker.applied_marker_style = static_cast<int16_t>(settings.marker_style());
}

// "<dir>\<pattern>" into a name field, or an empty name when it does not fit.
void default_name(char* field, const char* config_dir, const char* pattern) {
  if (std::strlen(config_dir) + 1 + std::strlen(pattern) >= kDosNameBytes) {
    field[0] = '\0';
    return;
  }
  std::snprintf(field, kDosNameBytes, "%s\\%s", config_dir, pattern);
}

// The temporary file of a save: the configuration file's name with the
// extension ".$$$", in its directory.
std::string temporary_name(const char* path) {
  const char* base = base_name(path);
  const char* dot = std::strchr(base, '.');
  std::string name(path, dot != nullptr ? dot : base + std::strlen(base));
  return name + ".$$$";
}

}  // namespace

SettingsLoad load_settings(Machine& pc, const char* path, Settings& settings, MarkerState marker) {
  DosFile f(pc);
  if (f.open(path, "rb") != 0) return SettingsLoad::kNoFile;
  const size_t items = f.read(settings.bytes.data(), kSettingsBytes, 1);
  f.close();
  if (items != 1) return SettingsLoad::kNotSettings;
  if (std::memcmp(settings.signature(), kSignature, kSignatureCompared) != 0) {
    return SettingsLoad::kNotSettings;
  }
  // A signed file may still hold values the viewer cannot show.
  if (settings.status_position() > 2) settings.set_status_position(1);
  if (settings.marker_style() > kMarkerBar) settings.set_marker_style(kMarkerArrow);
  take_marker(settings, marker);
  return SettingsLoad::kLoaded;
}

SettingsSave save_settings(Machine& pc, const char* path, Settings& settings, int16_t marker_row) {
  // The record goes to a temporary file next to the old one, which it
  // replaces only once it is written whole: a full disk or a failing drive
  // leaves the saved settings as they were.
  const std::string temp = temporary_name(path);
  DosFile f(pc);
  // Created anew, so that a file or link left under that name by anyone is
  // never written through; one left over is removed first.
  int opened = f.open(temp.c_str(), "wbx");
  if (opened == EEXIST && delete_file(pc, temp.c_str()) == 0) opened = f.open(temp.c_str(), "wbx");
  if (opened != 0) return SettingsSave::kCannotWrite;
  settings.set_marker_word(static_cast<uint16_t>(
      (settings.marker_word() & 0xFF07) | ((marker_row & kMarkerRowMask) << kMarkerRowShift)));
  const size_t items = f.write(settings.bytes.data(), kSettingsBytes, 1);
  const int closed = f.close();
  if (items != 1 || closed != 0) {
    delete_file(pc, temp.c_str());
    return SettingsSave::kWriteFellShort;
  }
  if (rename_file(pc, temp.c_str(), path) != 0) {
    delete_file(pc, temp.c_str());
    return SettingsSave::kCannotWrite;
  }
  return SettingsSave::kSaved;
}

void default_settings(Settings& settings, const char* config_dir, MarkerState marker) {
  constexpr uint8_t kColours[8] = {7, 0, 15, 0, 0, 7, 0, 7};  // normal, marked, dialog, status
  for (size_t i = 0; i < 8; ++i) settings.set_byte(kNormalFgOffset + i, kColours[i]);
  settings.set_case_sense(0);
  settings.set_status_position(1);
  settings.set_line_numbers(0);
  settings.set_marker_word(
      static_cast<uint16_t>((settings.marker_word() & 0xFE00) | kDefaultMarkerWord));
  default_name(settings.delete_file_name(), config_dir, "*.DEL");
  default_name(settings.spare_file_name(), config_dir, "*.RPY");
  std::memcpy(settings.signature(), kSignature, sizeof kSignature);
  take_marker(settings, marker);
}

}  // namespace kivo
