#include "app/export_command.h"

#include <algorithm>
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

void write_file_lines(const LineStore& lines, int64_t first, int64_t end, DosFile& out) {
  static constexpr std::string_view kEnds[] = {"\n", "\r\n", "", ""};
  for (int64_t i = first; i < end && !out.error(); ++i) {
    const std::string_view bytes = lines.file_bytes(i);
    out.write(bytes.data(), 1, bytes.size());
    LineEnd line_end = lines.line_end(i);
    // A cut line whose last piece is not in the block still ends as the
    // whole line did.
    for (int64_t j = i + 1; line_end == LineEnd::kPiece && i + 1 == end; ++j) {
      line_end = j < lines.count() ? lines.line_end(j) : LineEnd::kLineFeed;
    }
    const std::string_view feed = kEnds[static_cast<size_t>(line_end)];
    out.write(feed.data(), 1, feed.size());
  }
}

int16_t BlockExport::open_export_file(ExportFile& file) {
  const PcCodePage names(pc_);
  for (;;) {
    if (dialogs_.dlg_input(dialogs_.bottom_box_row(), kTitleTarget, texts::kFilenamePrompt,
                           target_name, kDosNameBytes) == kEditEsc) {
      return -1;
    }
    // Binary: each line is written with its own line end (see
    // write_file_lines).
    const char* mode = "wb";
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
      if (answer == 'a') mode = "ab";
    }
    // A target whose existence could not be told (a device error) is not
    // created over: that could empty a file nobody asked to replace.
    if (target != Target::kUnknown && file.open(name.c_str(), mode) == 0) return 0;
    if (dialogs_.dlg_ask(dialogs_.bottom_box_row(), texts::kInvalidTryAgain, texts::kYesNo) != 'y')
      return -1;
  }
}

int16_t BlockExport::export_block(int64_t line_count) {
  const ExportRange block = export_range(view_.mark_start, view_.mark_stop, line_count);
  if (block.count <= 0 || !lines_.holds_line(block.first)) {
    // Refused before any name is asked for, so that no file is touched.
    dialogs_.dlg_wide_message(kOutputErrorRow, texts::kEmptyBlock);
    return -1;
  }
  ExportFile out(pc_);
  if (open_export_file(out) != 0) return -1;
  DosFile& file = out.file();
  write_file_lines(lines_, block.first, std::min(block.first + block.count, lines_.count()), file);
  // A write skipped at the critical-error prompt fails the export too.
  if (out.finish() != 0) {
    dialogs_.dlg_message(1, kOutputErrorRow, texts::kFileOutputError);
    return -1;
  }
  return 0;
}

}  // namespace kivo
