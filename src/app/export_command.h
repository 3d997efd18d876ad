// The block export (F1): writes the marked block, as the lines are held, to
// a file the user names, in DOS text mode, after asking whether an existing
// target is to be overwritten or appended to. It is the only way text
// leaves the program; the text in memory and the marks are not changed.
//
// An export loses nothing it was not asked to replace: leaving the name
// prompt or the question writes nothing, "append" keeps the old content in
// front of the block, and a write that fails is reported, never passed off
// as success.
//
// One per viewer; the target name is remembered for the whole run.
#ifndef KIVO_APP_EXPORT_COMMAND_H_
#define KIVO_APP_EXPORT_COMMAND_H_

#include <cstdint>

#include "app/export_file.h"
#include "dos/dos_limits.h"
#include "host/machine.h"
#include "text/line_store.h"
#include "ui/dialogs.h"
#include "view/view_state.h"

namespace kivo {

// Writes lines first up to end as they stood in their file: their bytes
// and their own line ends, the pieces of a cut line as one line.
void write_file_lines(const LineStore& lines, int64_t first, int64_t end, DosFile& out);

class BlockExport {
 public:
  BlockExport(Machine& pc, Dialogs& dialogs, const LineStore& lines, const ViewState& view)
      : pc_(pc), dialogs_(dialogs), lines_(lines), view_(view) {}

  // Writes the block's file lines (see export_range). Returns 0 when they
  // were written and the file closed without error, -1 when the user
  // abandoned the command or the output failed. A block with no file line
  // in it (marks reversed, or its lines deleted) is refused in a box before
  // anything is asked or opened.
  int16_t export_block(int64_t line_count);
  // Asks for the target and opens `file` on it with "w" or "a". Returns 0
  // with the file open, or -1 when the user abandoned the command. The
  // terminal the program draws on is refused with a box saying so.
  int16_t open_export_file(ExportFile& file);

  char target_name[kDosNameBytes] = {};  // at most kDosNameChars

 private:
  Machine& pc_;
  Dialogs& dialogs_;
  const LineStore& lines_;
  const ViewState& view_;
};

}  // namespace kivo

#endif  // KIVO_APP_EXPORT_COMMAND_H_
