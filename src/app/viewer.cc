#include "app/viewer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/screen_reports.h"
#include "app/view_commands.h"
#include "config/config_file.h"
#include "host/keys.h"

namespace kivo {

MarkerMode Viewer::marker_mode() const {
  return MarkerMode{settings_.marker_style(), settings_.marker_anchor()};
}

bool Viewer::current_may_be_marked(int16_t line_count) const {
  // A file line or the end-of-file line; a row past the end holds nothing.
  const int16_t current = view_.current_line();
  return current >= 0 && current <= line_count && current < kTableEntries &&
         lines_.line(current) != nullptr;
}

TextGeometry Viewer::screen_size() const {
  return TextGeometry{scr_.bios_screen_columns(), scr_.bios_screen_rows()};
}

void Viewer::redraw(int16_t line_count) {
  const TextGeometry now = screen_size();
  const int16_t current = view_.current_line();
  status_.draw_status(nullptr, line_count);
  if (now != laid_out_) {
    // The screen changed size: the current line stays under the marker,
    // which the status line has brought into the page, and the sideways
    // step follows the width.
    view_.top_line = static_cast<int16_t>(std::max(current - view_.marker_row, 0));
    const bool numbered = view_.jump_width == jump_width_for(laid_out_.cols, true);
    view_.jump_width = jump_width_for(now.cols, numbered);
    laid_out_ = now;
  }
  if (line_count < view_.marker_row) view_.marker_row = line_count;
  page_.draw_page(lines_.from(view_.top_line), view_.column_offset, view_.top_line);
  scr_.bios_set_cursor(scr_.park_row(), 0);
}

void Viewer::view_dos_screen() {
  scr_.scr_pop();
  dialogs_.wait_key(nullptr);
  report_screen_status(pc_, scr_.scr_push());
}

int16_t Viewer::confirm_exit() {
  return dialogs_.dlg_ask(10, texts::kExitQuestion, texts::kYesNo) == 'y' ? 0 : 1;
}

void Viewer::show_version() {
  scr_.set_text_attr(settings_.dialog_attr());
  dialogs_.dlg_frame(0);
  scr_.scr_goto(1, 5);
  scr_.hprintf("%s", texts::kVersionTitle);
  dialogs_.dlg_title(kTitleContinue, 2);
  dialogs_.wait_key(nullptr);
}

void Viewer::merge(int16_t& line_count) {
  const char* name = chooser_.pick_file(names_.names, names_.count, names_.pick_position);
  if (name == nullptr) return;
  // The chooser's storage is reused by the next pick list.
  const std::string chosen = name;
  line_count =
      load_screen_.settle(lines_.merge_file(chosen.c_str(), view_.current_line(), line_count),
                          false);
}

void Viewer::mass_delete(int16_t& line_count, const char* file_name) {
  line_count = static_cast<int16_t>(line_count - trimmer_.mass_delete(file_name));
  view_.top_line = corrected_top_line(view_.top_line, line_count, view_.marker_row);
  find_state_.find_string[0] = '\0';
}

uint8_t Viewer::next_command_key(int16_t line_count) {
  // While the viewer waits for a key, a resized screen is laid out at once.
  while (pc_.wait_for_input() == kInputScreenChanged) redraw(line_count);
  return pc_.dos_read_key();
}

uint16_t Viewer::view_file(const char* name, int16_t& line_count) {
  std::strncpy(name_, name, sizeof name_ - 1);
  laid_out_ = screen_size();
  view_.top_line = 0;
  view_.column_offset = 0;
  view_.jump_width = jump_width_for(laid_out_.cols, false);
  keep_viewing_ = 1;
  if (view_.marker_row > line_count) view_.marker_row = line_count;
  status_.draw_status(name_, line_count);
  page_.invalidate();
  page_.draw_page(lines_.from(view_.top_line), view_.column_offset, view_.top_line);

  while (keep_viewing_ != 0) {
    uint8_t key = next_command_key(line_count);
    if (key >= 'A' && key <= 'Z') key = static_cast<uint8_t>(key + 32);
    if (key == 0) {
      extended_key(line_count);
    } else {
      switch (key) {
        case kTabChar:
          scr_.toggle_show_controls();
          break;
        case kEnterChar:
          view_.column_offset = 0;
          break;
        case '!':
          view_dos_screen();
          break;
        case '#':
          settings_.set_line_numbers(settings_.line_numbers() != 0 ? 0 : 1);
          view_.jump_width = jump_width_for(laid_out_.cols, settings_.line_numbers() != 0);
          break;
        case '8':
          scr_.toggle_show_eight_bit();
          break;
        case kEscChar:
          keep_viewing_ = confirm_exit();
          break;
        case '?':
        case 'h':
          dialogs_.show_help();
          break;
        case 'a':
          return kAppendFile;
        case 'c':
          return kChooseFile;
        case 'f':
          finder_.find_command(0);
          break;
        case 'd':
          info_.show_file_statistics(name_, line_count);
          break;
        case 'g':
          info_.goto_line(info_.ask_line_number(), line_count);
          break;
        case 'l':
          info_.show_line_length(view_.current_line());
          break;
        case 'm':
          merge(line_count);
          break;
        case 'r':
          finder_.find_command(1);
          break;
        case 's':
          finder_.toggle_case_sense();
          break;
        case 'v':
          show_version();
          break;
        default:
          break;
      }
      if (!keeps_page(false, key)) page_.invalidate();
    }
    redraw(line_count);
  }
  return kLeaveViewer;
}

void Viewer::extended_key(int16_t& line_count) {
  const uint8_t code = pc_.dos_read_key();
  switch (code) {
    case ext::kAltW:
      trimmer_.delete_blank_lines(line_count);
      view_.top_line = corrected_top_line(view_.top_line, line_count, view_.marker_row);
      break;
    case ext::kAltD:
      mass_delete(line_count, nullptr);
      break;
    case ext::kAltF:
      trimmer_.set_delete_file_name();
      break;
    case ext::kAltL:
    case ext::kDel:
      if (trimmer_.delete_current_line() == 1) --line_count;
      break;
    case ext::kAltX:
      keep_viewing_ = 0;
      break;
    case ext::kAltB:
      view_.top_line = view_.mark_start;
      trimmer_.delete_block(line_count);
      view_.mark_start = view_.mark_stop = 0;
      break;
    case ext::kAltM:
      if (line_count >= 2) mass_delete(line_count, settings_.delete_file_name());
      break;
    case ext::kF1:
      export_.export_block(line_count);
      break;
    case ext::kF2:
      if (config_.path_usable) {
        // A save that fails keeps the settings in force and says nothing.
        static_cast<void>(save_settings(pc_, config_.config_path, settings_, view_.marker_row));
      }
      break;
    case ext::kF3:
      colours_.colour_setup();
      break;
    case ext::kF5:
      settings_.set_marker_style(next_marker_style(settings_.marker_style()));
      break;
    case ext::kF6:
      settings_.set_status_position(static_cast<uint8_t>((settings_.status_position() + 1) % 3));
      break;
    case ext::kF7:
      if (current_may_be_marked(line_count)) view_.mark_start = view_.current_line();
      break;
    case ext::kF8:
      if (current_may_be_marked(line_count)) view_.mark_stop = view_.current_line();
      break;
    case ext::kHome:
      go_home(view_);
      break;
    case ext::kUp:
      move_up(view_, marker_mode());
      break;
    case ext::kPgUp:
      page_up(view_, page_step(laid_out_.rows));
      break;
    case ext::kLeft:
      move_left(view_);
      break;
    case ext::kRight:
      move_right(view_);
      break;
    case ext::kEnd:
      go_end(view_, line_count);
      break;
    case ext::kDown:
      move_down(view_, line_count, marker_mode());
      break;
    case ext::kPgDn:
      page_down(view_, line_count, page_step(laid_out_.rows));
      break;
    case ext::kAltF5:
      settings_.toggle_marker_anchor();
      break;
    case ext::kCtrlLeft:
      jump_left(view_);
      break;
    case ext::kCtrlRight:
      jump_right(view_);
      break;
    case ext::kCtrlEnd:
      go_to_mark(view_, view_.mark_stop, settings_.marker_anchor());
      break;
    case ext::kCtrlHome:
      go_to_mark(view_, view_.mark_start, settings_.marker_anchor());
      break;
    default:
      break;
  }
  if (!keeps_page(true, code)) page_.invalidate();
}

}  // namespace kivo
