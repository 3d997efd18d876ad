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

}  // namespace

SettingsLoad load_settings(Machine& pc, const char* path, Settings& settings, MarkerState marker) {
  DosFileStatus status;
  if (pc.dos_file_status(path, status) != 0 || status.kind != FileKind::kRegular) {
    return SettingsLoad::kNoFile;
  }
  DosFile f(pc);
  if (f.open(path, "rb") != 0) return SettingsLoad::kNoFile;
  // The name may have been given to something else since.
  if (f.status(status) != 0 || status.kind != FileKind::kRegular) return SettingsLoad::kNoFile;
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

int settings_refusal(const DosTarget& target) {
  const DosFileStatus& file = target.status;
  if (target.exists) {
    switch (file.kind) {
      case FileKind::kRegular:
        break;
      case FileKind::kDirectory:
        return EISDIR;
      case FileKind::kCharDevice:
      case FileKind::kBlockDevice:
        return file.terminal ? kErrorIsTerminal : kErrorIsDevice;
      case FileKind::kFifo:
        return kErrorIsPipe;
      default:
        return kErrorNotRegular;
    }
  }
  // A link planted by another user, in a directory others may write,
  // would have the save overwrite any file the user may write.
  if (target.through_link && !target.links_owned) return kErrorForeignLink;
  if (target.through_link && target.exists && !file.owned) return kErrorForeignTarget;
  if (target.shared_directory && target.exists && !file.owned) return kErrorForeignFile;
  if (target.exists && (file.mode & kStatWritable) == 0) return EACCES;
  return 0;
}

SettingsSave save_settings(Machine& pc, const char* path, Settings& settings, int16_t marker_row,
                           int* error) {
  const auto failed = [error](SettingsSave how, int why) {
    if (error != nullptr) *error = why;
    return how;
  };
  const auto refused = [&](int why) {
    return failed(why == EACCES ? SettingsSave::kCannotWrite : SettingsSave::kRefused, why);
  };
  DosTarget target;
  if (int err = pc.dos_target_status(path, target)) return failed(SettingsSave::kCannotWrite, err);
  if (int why = settings_refusal(target)) return refused(why);
  // The record goes to a new file beside the old one, which it replaces
  // only once it is written whole: a full disk or a failing drive leaves
  // the saved settings as they were.
  DosFile f(pc);
  if (int err = f.open_replacement(path, "wb", target)) {
    return failed(SettingsSave::kCannotWrite, err);
  }
  // What the name leads to now is the file that will be replaced.
  if (int why = settings_refusal(target)) return refused(why);
  settings.set_marker_word(static_cast<uint16_t>(
      (settings.marker_word() & 0xFF07) | ((marker_row & kMarkerRowMask) << kMarkerRowShift)));
  f.write(settings.bytes.data(), kSettingsBytes, 1);
  const DosFile::Commit committed = f.commit();
  if (committed.error != 0) {
    return failed(committed.data_whole ? SettingsSave::kCannotWrite : SettingsSave::kWriteFellShort,
                  committed.error);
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
