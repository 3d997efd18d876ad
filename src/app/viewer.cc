#include "app/viewer.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "app/file_reports.h"
#include "app/screen_reports.h"
#include "app/view_commands.h"
#include "config/config_file.h"
#include "host/unicode.h"

namespace kivo {
namespace {

constexpr int16_t kSaveReportRow = 10;
// How often a followed file is looked at while no key comes; input the
// machine copies wakes the viewer at once.
constexpr int kFollowLookMs = 200;
constexpr int16_t kUndoReportRow = 10;

}  // namespace

MarkerMode Viewer::marker_mode() const {
  return MarkerMode{settings_.marker_style(), settings_.marker_anchor()};
}

bool Viewer::current_may_be_marked(int64_t line_count) const {
  // A file line or the end-of-file line; a row past the end holds nothing.
  const int64_t current = view_.current_line();
  return current >= 0 && current <= line_count && lines_.line(current) != nullptr;
}

TextGeometry Viewer::screen_size() const {
  return TextGeometry{scr_.bios_screen_columns(), scr_.bios_screen_rows()};
}

void Viewer::redraw(int64_t line_count) {
  const TextGeometry now = screen_size();
  const int64_t current = view_.current_line();
  status_.draw_status(nullptr, line_count);
  const int16_t digits = view_.status_layout.number_columns;
  if (now != laid_out_ || digits != laid_out_digits_) {
    // The screen changed size: the current line stays under the marker,
    // which the status line has brought into the page. The sideways step
    // follows the width and the line numbers' digits.
    if (now != laid_out_) {
      view_.top_line = std::max<int64_t>(current - view_.marker_row, 0);
    }
    const bool numbered =
        view_.jump_width == jump_width_for(laid_out_.cols, true, laid_out_digits_);
    view_.jump_width = jump_width_for(now.cols, numbered, digits);
    laid_out_ = now;
    laid_out_digits_ = digits;
  }
  if (line_count < view_.marker_row) view_.marker_row = static_cast<int16_t>(line_count);
  page_.draw_page(lines_.from(view_.top_line), view_.column_offset, view_.top_line);
  scr_.bios_set_cursor(scr_.park_row(), 0);
}

void Viewer::view_dos_screen(int64_t&) {
  scr_.scr_pop();
  dialogs_.wait_key(nullptr);
  report_screen_status(pc_, scr_.scr_push());
}

int16_t Viewer::confirm_exit() {
  // The result goes straight into keep_viewing_, so any answer other than 'y' keeps the loop
  // running.
  return dialogs_.dlg_ask(10, texts::kExitQuestion, texts::kYesNo) == 'y' ? 0 : 1;
}

void Viewer::show_version(int64_t&) {
  scr_.set_text_attr(settings_.dialog_attr());
  dialogs_.dlg_frame(0);
  scr_.scr_goto(1, 5);
  scr_.hprintf("%s", texts::kVersionTitle);
  dialogs_.dlg_title(kTitleContinue, 2);
  dialogs_.wait_key(nullptr);
}

void Viewer::merge(int64_t& line_count) {
  const char* name = chooser_.pick_file(names_.names, names_.count, names_.pick_position);
  if (name == nullptr) return;
  // The chooser's storage is reused by the next pick list.
  const std::string chosen = name;
  load_screen_.settle_requested(lines_.merge_file(chosen.c_str(), view_.current_line(), line_count),
                                chosen.c_str(), line_count);
}

UndoView Viewer::undo_view(int64_t line_count) const {
  return UndoView{view_.top_line,   view_.marker_row, view_.column_offset,
                  view_.mark_start, view_.mark_stop,  line_count};
}

void Viewer::note_steps(UndoView before, int64_t line_count) {
  const size_t steps = lines_.undo_steps();
  if (undo_views_.size() > steps) undo_views_.resize(steps);
  before.after_count = line_count;
  while (undo_views_.size() < steps) undo_views_.push_back(before);
}

void Viewer::mass_delete(int64_t& line_count, const char* file_name) {
  line_count -= trimmer_.mass_delete(file_name);
  view_.top_line = corrected_top_line(view_.top_line, line_count, view_.marker_row);
  find_state_.find_string[0] = '\0';
}

bool Viewer::shows_end(int64_t line_count) const {
  const int rows = view_.page_last_row - view_.page_first_row + 1;
  return view_.top_line > 0 && line_count < view_.top_line + rows;
}

void Viewer::follow_arrivals(int64_t& line_count) {
  const bool at_end = shows_end(line_count);
  const FollowReport report = follower_.look(line_count);
  look_now_ = report.more;
  if (report.change == FollowChange::kReplaced) status_.notice = texts::kFollowReplaced;
  if (report.change == FollowChange::kCut) status_.notice = texts::kFollowCut;
  if (!report.grew && report.added.lines == 0 && report.change == FollowChange::kNone) return;
  if (at_end) go_end(view_, line_count);
  page_.invalidate();  // the rows below the last line have changed
  redraw(line_count);
  if (report.added.status != LoadStatus::kComplete) {
    load_screen_.settle(report.added, false);
    redraw(line_count);
  }
}

CommandKey Viewer::next_command_key(int64_t& line_count) {
  // While the viewer waits for a key, a resized screen is laid out at once,
  // and a followed file's new lines are shown as they arrive.
  for (;;) {
    const int why = follower_.active() ? pc_.wait_for_input(look_now_ ? 0 : kFollowLookMs)
                                       : pc_.wait_for_input();
    if (why == kInputKey) break;
    if (why == kInputScreenChanged) {
      redraw(line_count);
    } else {
      follow_arrivals(line_count);
    }
  }
  status_.notice = nullptr;  // a notice stands until the next key
  const uint8_t key = pc_.dos_read_key();
  if (key == 0) return CommandKey{pc_.dos_read_key(), true};
  return CommandKey{key >= 'A' && key <= 'Z' ? static_cast<uint8_t>(key + 32) : key, false};
}

uint16_t Viewer::view_file(const char* name, int64_t& line_count) {
  std::strncpy(name_, name, sizeof name_ - 1);
  laid_out_ = screen_size();
  view_.top_line = 0;
  view_.column_offset = 0;
  view_.jump_width = jump_width_for(laid_out_.cols, false);
  set_utf8_page(pc_.display_code_page() == kCodePageUtf8 && text_is_utf8(line_count), line_count);
  keep_viewing_ = 1;
  if (view_.marker_row > line_count) view_.marker_row = line_count;
  // An append is a step with the view from before it; another file ended
  // the history.
  note_steps(returned_view_, line_count);
  status_.draw_status(name_, line_count);
  page_.invalidate();
  page_.draw_page(lines_.from(view_.top_line), view_.column_offset, view_.top_line);
  look_now_ = true;  // what came while the file loaded

  while (keep_viewing_ != 0) {
    const Command& command = command_for(next_command_key(line_count));
    const UndoView before = undo_view(line_count);
    if (command.after == AfterKey::kReturnKey) {
      returned_view_ = before;
      return command.key.code;
    }
    if (command.run != nullptr) (this->*command.run)(line_count);
    note_steps(before, line_count);
    if (command.after == AfterKey::kPageLost) page_.invalidate();
    redraw(line_count);
  }
  return kLeaveViewer;
}

// --- The commands ----------------------------------------------------------------

void Viewer::line_up(int64_t&) {
  move_up(view_, marker_mode());
}

void Viewer::line_down(int64_t& line_count) {
  move_down(view_, line_count, marker_mode());
}

void Viewer::previous_page(int64_t&) {
  page_up(view_, page_step(laid_out_.rows));
}

void Viewer::next_page(int64_t& line_count) {
  page_down(view_, line_count, page_step(laid_out_.rows));
}

void Viewer::top_of_file(int64_t&) {
  go_home(view_);
}

void Viewer::end_of_file(int64_t& line_count) {
  go_end(view_, line_count);
}

void Viewer::to_block_start(int64_t&) {
  go_to_mark(view_, view_.mark_start, settings_.marker_anchor());
}

void Viewer::to_block_stop(int64_t&) {
  go_to_mark(view_, view_.mark_stop, settings_.marker_anchor());
}

void Viewer::column_left(int64_t&) {
  move_left(view_);
}

void Viewer::column_right(int64_t&) {
  move_right(view_);
}

void Viewer::columns_left(int64_t&) {
  jump_left(view_);
}

void Viewer::columns_right(int64_t&) {
  jump_right(view_);
}

void Viewer::first_column(int64_t&) {
  view_.column_offset = 0;
}

void Viewer::go_to_line(int64_t& line_count) {
  info_.goto_line(info_.ask_line_number(line_count), line_count);
}

void Viewer::find_text(int64_t&) {
  finder_.find_command(0);
}

void Viewer::find_again(int64_t&) {
  finder_.find_command(1);
}

void Viewer::toggle_case_sense(int64_t&) {
  finder_.toggle_case_sense();
}

void Viewer::mark_block_start(int64_t& line_count) {
  if (current_may_be_marked(line_count)) view_.mark_start = view_.current_line();
}

void Viewer::mark_block_stop(int64_t& line_count) {
  if (current_may_be_marked(line_count)) view_.mark_stop = view_.current_line();
}

void Viewer::export_block(int64_t& line_count) {
  export_.export_block(line_count);
}

void Viewer::delete_block(int64_t& line_count) {
  view_.top_line = view_.mark_start;
  trimmer_.delete_block(line_count);
  view_.mark_start = view_.mark_stop = 0;
}

void Viewer::delete_line(int64_t& line_count) {
  if (trimmer_.delete_current_line() == 1) --line_count;
}

void Viewer::discard_lines(int64_t& line_count) {
  mass_delete(line_count, nullptr);
}

void Viewer::keep_lines(int64_t& line_count) {
  line_count -= trimmer_.keep_only();
  view_.top_line = corrected_top_line(view_.top_line, line_count, view_.marker_row);
  find_state_.find_string[0] = '\0';
}

void Viewer::undo(int64_t& line_count) {
  if (undo_views_.empty() || !lines_.undo()) {
    dialogs_.dlg_message(1, kUndoReportRow, texts::kNothingToUndo);
    return;
  }
  const UndoView& v = undo_views_.back();
  view_.top_line = v.top_line;
  view_.marker_row = v.marker_row;
  view_.column_offset = v.column_offset;
  view_.mark_start = v.mark_start;
  view_.mark_stop = v.mark_stop;
  line_count = v.line_count + (line_count - v.after_count);
  undo_views_.pop_back();
}

void Viewer::mass_delete_from_file(int64_t& line_count) {
  if (line_count >= 2) mass_delete(line_count, settings_.delete_file_name());
}

void Viewer::delete_blank_lines(int64_t& line_count) {
  trimmer_.delete_blank_lines(line_count);
  view_.top_line = corrected_top_line(view_.top_line, line_count, view_.marker_row);
}

void Viewer::set_delete_file_name(int64_t&) {
  trimmer_.set_delete_file_name();
}

void Viewer::show_file_statistics(int64_t& line_count) {
  info_.show_file_statistics(name_, line_count);
}

void Viewer::show_line_length(int64_t&) {
  info_.show_line_length(view_.current_line());
}

void Viewer::toggle_controls(int64_t&) {
  scr_.toggle_show_controls();
}

void Viewer::toggle_eight_bit(int64_t&) {
  scr_.toggle_show_eight_bit();
}

void Viewer::toggle_utf8_page(int64_t& line_count) {
  set_utf8_page(!view_.utf8_page, line_count);
}

namespace {

// Checks the lines it is shown as UTF-8, a run of lines at a time where
// the table offers runs, and never matches, so that a search walk shows it
// every line.
class Utf8Checker final : public LineMatcher {
 public:
  bool holds(std::string_view line) override { return !take(check_utf8(line)); }
  std::optional<size_t> find_in_run(std::string_view run) override {
    return take(check_utf8(run)) ? kNoMatch : 0;
  }
  bool non_ascii = false;

 private:
  bool take(const Utf8Check& check) {
    non_ascii = non_ascii || check.non_ascii;
    return check.valid;
  }
};

// The most columns a line the walk shows it takes, never matching. A line
// takes no more columns than it has bytes, so that only a line longer in
// bytes than the longest so far is measured.
class WidestLine final : public LineMatcher {
 public:
  explicit WidestLine(bool utf8) : utf8_(utf8) {}
  bool holds(std::string_view line) override {
    if (line.size() > longest)
      longest = utf8_ ? std::max(longest, utf8_columns(line)) : line.size();
    return false;
  }
  size_t longest = 0;

 private:
  bool utf8_;
};

}  // namespace

bool Viewer::text_is_utf8(int64_t line_count) const {
  // An ASCII text is told at once, without a walk over its lines.
  if (!lines_.may_hold_high_bytes()) return false;
  // Runs of lines are checked whole; only where that finds a fault (bytes
  // that are no UTF-8, or a character parted between the pieces of a long
  // line) are the lines checked one by one.
  Utf8Checker runs;
  if (lines_.search(0, 1, runs) < 0) return runs.non_ascii;
  return lines_are_utf8(line_count);
}

bool Viewer::lines_are_utf8(int64_t line_count) const {
  bool beyond_ascii = false;
  // A line longer than a read is in pieces, each ended by a line feed of
  // its own, which may part a character: a piece's unfinished last
  // character is checked with the continuation bytes that start the next.
  std::string carry;
  std::string joined;  // reused, for a line that begins with a carried character
  for (int64_t i = 0; i < line_count; ++i) {
    const char* line = lines_.line(i);
    if (line == nullptr) continue;
    std::string_view text(line, *lines_.line_length(i));
    if (!carry.empty()) {
      joined.assign(carry).append(text);
      text = joined;
      carry.clear();
    }
    const char* next = i + 1 < line_count ? lines_.line(i + 1) : nullptr;
    if (next != nullptr && (static_cast<uint8_t>(next[0]) & 0xC0) == 0x80 && text.size() > 1 &&
        text.back() == '\n') {
      size_t start = text.size() - 1;
      while (start > 0 && (static_cast<uint8_t>(text[start - 1]) & 0xC0) == 0x80) --start;
      if (start > 0 && static_cast<uint8_t>(text[start - 1]) >= 0xC0) {
        carry = std::string(text.substr(start - 1, text.size() - start));
        text = text.substr(0, start - 1);
      }
    }
    const Utf8Check check = check_utf8(text);
    if (!check.valid) return false;
    beyond_ascii = beyond_ascii || check.non_ascii || !carry.empty();
  }
  return beyond_ascii;
}

void Viewer::set_utf8_page(bool on, int64_t line_count) {
  if (!on || !pc_.dos_set_code_page(kCodePageUtf8)) {
    on = false;
    pc_.dos_set_code_page(kCodePage437);
  }
  const bool was = view_.utf8_page;
  view_.utf8_page = on;
  if (!on && !was) return;
  // The longest line of the text now in the table in the page's columns
  // (another file may have come since the page last changed); the byte
  // lengths of the run are kept aside for a page of the PC's characters.
  WidestLine widest(on);
  if (line_count > 0) (void)lines_.search(0, 1, widest);
  size_t longest = widest.longest;
  if (on && !was) longest_bytes_ = view_.longest_line;
  if (!on) longest = std::max(longest, static_cast<size_t>(longest_bytes_));
  view_.longest_line = static_cast<int32_t>(std::min<size_t>(longest, INT32_MAX));
  if (view_.column_offset > view_.longest_line) view_.column_offset = 0;
}

void Viewer::toggle_line_numbers(int64_t&) {
  settings_.set_line_numbers(settings_.line_numbers() != 0 ? 0 : 1);
  view_.jump_width =
      jump_width_for(laid_out_.cols, settings_.line_numbers() != 0, laid_out_digits_);
}

void Viewer::cycle_marker_style(int64_t&) {
  settings_.set_marker_style(next_marker_style(settings_.marker_style()));
}

void Viewer::toggle_anchor(int64_t&) {
  settings_.toggle_marker_anchor();
}

void Viewer::cycle_status_position(int64_t&) {
  settings_.set_status_position(static_cast<uint8_t>((settings_.status_position() + 1) % 3));
}

void Viewer::colour_setup(int64_t&) {
  colours_.colour_setup();
}

void Viewer::save_configuration(int64_t&) {
  // A save that fails keeps the settings in force and says why; one that
  // succeeds says nothing.
  int error = 0;
  if (save_settings(pc_, config_.config_path.c_str(), settings_, view_.marker_row, &error) !=
      SettingsSave::kSaved) {
    report_in_box(dialogs_, kSaveReportRow, texts::kSettingsNotSaved, "", error);
  }
}

void Viewer::show_help(int64_t&) {
  dialogs_.show_help(help_page(page_step(laid_out_.rows), view_.jump_width));
}

void Viewer::suspend(int64_t&) {
  pc_.suspend_program();
}

void Viewer::ask_to_leave(int64_t&) {
  keep_viewing_ = confirm_exit();
}

void Viewer::leave(int64_t&) {
  keep_viewing_ = 0;
}

}  // namespace kivo
