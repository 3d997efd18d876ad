// The viewer: shows the line table a page at a time and runs one command
// per key, looked up in the command table (app/commands.h), until the user
// leaves or asks for another file, with the status line and the page
// redrawn after every key. While the file viewed is followed, the lines
// that arrive between keys are added at the end and shown; a view showing
// the end keeps showing it.
//
// Owned by the run; the file cycle calls view_file once per step.
#ifndef KIVO_APP_VIEWER_H_
#define KIVO_APP_VIEWER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/deletion_commands.h"
#include "app/export_command.h"
#include "app/find_command.h"
#include "app/info_commands.h"
#include "app/load_screen.h"
#include "app/view_commands.h"
#include "config/settings.h"
#include "host/machine.h"
#include "screen/screen.h"
#include "text/follower.h"
#include "text/line_store.h"
#include "ui/colour_page.h"
#include "ui/dialogs.h"
#include "ui/file_chooser.h"
#include "view/page.h"
#include "view/status_line.h"
#include "view/view_state.h"

namespace kivo {

inline constexpr uint16_t kLeaveViewer = 0xFFFF;
inline constexpr uint16_t kAppendFile = 'a';
inline constexpr uint16_t kChooseFile = 'c';

// The names of the command line after expansion, as every pick list of the
// run offers them, and where that list opens; owned by start-up. A shell
// may pass many more names than a 16-bit count holds.
struct NameList {
  char* const* names = nullptr;  // ended by a null pointer
  int count = 0;
  int pick_position = 0;
};

// Where the configuration file is; owned by start-up. The path may be of
// any length (KIVO may name any file): the machine's file services take it
// whole.
struct ConfigLocation {
  char config_dir[kNameBufferBytes] = "\\VELMARO";
  std::string config_path;
};

// What the view was before a step of the line table's history, for undo
// to bring back with the lines: the page, the marks and the line count.
struct UndoView {
  int64_t top_line = 0;
  int16_t marker_row = 0;
  int32_t column_offset = 0;
  int64_t mark_start = 0;
  int64_t mark_stop = 0;
  int64_t line_count = 0;
  // The count the step left; lines that arrive later (a followed file)
  // stay when it is undone.
  int64_t after_count = 0;
};

class Viewer {
 public:
  Viewer(Machine& pc, Screen& scr, Settings& settings, ViewState& view, StatusLine& status,
         Page& page, LineStore& lines, LoadScreen& load_screen, Dialogs& dialogs,
         FileChooser& chooser, NameList& names, const ConfigLocation& config, Follower& follower)
      : pc_(pc),
        scr_(scr),
        settings_(settings),
        view_(view),
        status_(status),
        page_(page),
        lines_(lines),
        load_screen_(load_screen),
        dialogs_(dialogs),
        chooser_(chooser),
        names_(names),
        config_(config),
        follower_(follower) {
    find_state_.work = &work_;
  }

  // Views the text from its top. Returns kAppendFile or kChooseFile when the
  // user asked for another file, kLeaveViewer when the user left.
  uint16_t view_file(const char* name, int64_t& line_count);

  // 0 when the user confirms leaving, 1 otherwise.
  int16_t confirm_exit();

  ColourPage& colour_page() { return colours_; }
  // The status row's progress for long work, begun as `what`.
  WorkProgress& progress(const char* what) { return work_.start(what); }
  StatusProgress& work() { return work_; }

 private:
  void redraw(int64_t line_count);
  // The next key of the command loop, the page following the screen's size
  // and the followed file while it waits.
  CommandKey next_command_key(int64_t& line_count);
  // Adds what has arrived of the followed file and shows it.
  void follow_arrivals(int64_t& line_count);
  // Whether the page shows the end-of-file line after a move from the top,
  // as End leaves it.
  bool shows_end(int64_t line_count) const;
  TextGeometry screen_size() const;
  // Alt-D and Alt-M: takes the removed lines off the count, pulls the top
  // line back and empties the find string.
  void mass_delete(int64_t& line_count, const char* file_name);
  // After a command: one view per step of the table's history, the view
  // from before the command for each step it added; a load, which ends the
  // history, forgets them.
  void note_steps(UndoView before, int64_t line_count);
  UndoView undo_view(int64_t line_count) const;
  MarkerMode marker_mode() const;
  bool current_may_be_marked(int64_t line_count) const;

  // The commands, run through the command table (commands.cc).
  friend struct CommandRows;
  void line_up(int64_t& line_count);
  void line_down(int64_t& line_count);
  void previous_page(int64_t& line_count);
  void next_page(int64_t& line_count);
  void top_of_file(int64_t& line_count);
  void end_of_file(int64_t& line_count);
  void to_block_start(int64_t& line_count);
  void to_block_stop(int64_t& line_count);
  void column_left(int64_t& line_count);
  void column_right(int64_t& line_count);
  void columns_left(int64_t& line_count);
  void columns_right(int64_t& line_count);
  void first_column(int64_t& line_count);
  void go_to_line(int64_t& line_count);
  void find_text(int64_t& line_count);
  void find_again(int64_t& line_count);
  void toggle_case_sense(int64_t& line_count);
  void mark_block_start(int64_t& line_count);
  void mark_block_stop(int64_t& line_count);
  void export_block(int64_t& line_count);
  void delete_block(int64_t& line_count);
  void delete_line(int64_t& line_count);
  void discard_lines(int64_t& line_count);
  void keep_lines(int64_t& line_count);
  void undo(int64_t& line_count);
  void mass_delete_from_file(int64_t& line_count);
  void delete_blank_lines(int64_t& line_count);
  void set_delete_file_name(int64_t& line_count);
  void merge(int64_t& line_count);
  void show_file_statistics(int64_t& line_count);
  void show_line_length(int64_t& line_count);
  void show_version(int64_t& line_count);
  void toggle_controls(int64_t& line_count);
  void toggle_eight_bit(int64_t& line_count);
  void toggle_utf8_page(int64_t& line_count);
  // Whether the text is UTF-8 holding characters beyond ASCII.
  bool text_is_utf8(int64_t line_count) const;
  bool lines_are_utf8(int64_t line_count) const;
  // Shows the page in UTF-8 or the PC's characters (UTF-8 only where the
  // display shows it), with the keyboard's code page to match; the longest
  // line is counted in the page's columns.
  void set_utf8_page(bool on, int64_t line_count);
  void toggle_line_numbers(int64_t& line_count);
  void cycle_marker_style(int64_t& line_count);
  void toggle_anchor(int64_t& line_count);
  void cycle_status_position(int64_t& line_count);
  void colour_setup(int64_t& line_count);
  void save_configuration(int64_t& line_count);
  void view_dos_screen(int64_t& line_count);
  void show_help(int64_t& line_count);
  void ask_to_leave(int64_t& line_count);
  void leave(int64_t& line_count);
  void suspend(int64_t& line_count);

  Machine& pc_;
  Screen& scr_;
  Settings& settings_;
  ViewState& view_;
  StatusLine& status_;
  Page& page_;
  LineStore& lines_;
  LoadScreen& load_screen_;
  Dialogs& dialogs_;
  FileChooser& chooser_;
  NameList& names_;
  const ConfigLocation& config_;
  Follower& follower_;
  bool look_now_ = false;      // more of the followed file waits to be read
  int32_t longest_bytes_ = 0;  // the longest line in bytes, while a page is UTF-8
  char name_[kNameBufferBytes] = {};
  int16_t keep_viewing_ = 1;
  TextGeometry laid_out_;  // the screen size the view was last laid out for
  // The line numbers' digits the sideways step was last set for.
  int16_t laid_out_digits_ = kMinNumberColumns;
  // Parallel to the table's steps, the last on top.
  std::vector<UndoView> undo_views_;
  // The view when the viewer returned for an append or another file.
  UndoView returned_view_;
  StatusProgress work_{pc_, scr_, settings_, status_, &page_};
  // The commands, and the find string and message buffer they share.
  FindState find_state_;
  Finder finder_{scr_, settings_, view_, lines_, dialogs_, find_state_};
  Trimmer trimmer_{pc_,    scr_,     settings_, view_,   status_,
                   lines_, dialogs_, chooser_,  finder_, find_state_};
  BlockExport export_{pc_, dialogs_, lines_, view_};
  InfoCommands info_{pc_, dialogs_, lines_, view_, find_state_.message_buffer};
  ColourPage colours_{scr_, settings_};
};

}  // namespace kivo

#endif  // KIVO_APP_VIEWER_H_
