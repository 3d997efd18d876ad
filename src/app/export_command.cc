#include "app/export_command.h"

#include <cerrno>
#include <string>

#include "app/file_reports.h"
#include "dos/dos.h"
#include "text/line_info.h"
#include "ui/line_editor.h"
#include "ui/typed_names.h"

namespace kivo {
namespace {

constexpr int16_t kOutputErrorRow = 10;

// What the attribute test found out about the target.
enum class Target { kAbsent, kWritable, kReadOnly, kUnknown };

Target test_target(Machine& pc, const char* name) {
  uint8_t attr = 0;
  const int err = get_file_attributes(pc, name, attr);
  if (err == ENOENT) return Target::kAbsent;
  if (err != 0) return Target::kUnknown;
  return (attr & kAttrReadOnly) != 0 ? Target::kReadOnly : Target::kWritable;
}

}  // namespace

int16_t BlockExport::open_export_file(ExportFile& file) {
  const PcCodePage names(pc_);
  for (;;) {
    if (dialogs_.dlg_input(dialogs_.bottom_box_row(), kTitleTarget, texts::kFilenamePrompt,
                           target_name, kDosNameBytes) == kEditEsc) {
      return -1;
    }
    const char* mode = "w";
    // "~" is the home directory; a name with a control character is refused
    // as one that cannot be opened.
    const std::string name = home_expanded(target_name);
    const Target target =
        typed_name_valid(name) ? test_target(pc_, name.c_str()) : Target::kUnknown;
    if (target != Target::kAbsent && target != Target::kUnknown && is_terminal(pc_, name.c_str())) {
      // The block would land on the program's own screen.
      report_in_box(dialogs_, kOutputErrorRow, texts::kCannotExportTo, target_name,
                    kErrorIsTerminal);
      if (dialogs_.dlg_ask(dialogs_.bottom_box_row(), texts::kInvalidTryAgain, texts::kYesNo) !=
          'y')
        return -1;
      continue;
    }
    if (target == Target::kWritable) {
      const uint16_t answer = dialogs_.dlg_ask(
          dialogs_.bottom_box_row(), texts::kOverwriteAppendExit, texts::kOverwriteAnswers);
      if (answer == 'e') return -1;
      if (answer == 'a') mode = "a";
    }
    // A target whose existence could not be told (a device error) is not
    // created over: that could empty a file nobody asked to replace.
    if (target != Target::kUnknown && file.open(name.c_str(), mode) == 0) return 0;
    if (dialogs_.dlg_ask(dialogs_.bottom_box_row(), texts::kInvalidTryAgain, texts::kYesNo) != 'y')
      return -1;
  }
}

int16_t BlockExport::export_block(int16_t line_count) {
  ExportFile out(pc_);
  if (open_export_file(out) != 0) return -1;
  DosFile& file = out.file();
  const ExportRange block = export_range(view_.mark_start, view_.mark_stop, line_count);
  for (int i = block.first; i < block.first + block.count && lines_.holds_line(i); ++i) {
    file.puts(lines_.line(i));
  }
  // A write skipped at the critical-error prompt fails the export too.
  if (out.finish() != 0) {
    dialogs_.dlg_message(1, kOutputErrorRow, texts::kFileOutputError);
    return -1;
  }
  return 0;
}

}  // namespace kivo
