#include "app/file_reports.h"

#include "dos/dos.h"
#include "dos/long_names.h"
#include "host/unicode.h"

namespace kivo {
namespace {

constexpr std::string_view kCut = "...";
constexpr std::string_view kBeforeReason = ": ";

}  // namespace

std::string fitted_report(std::string_view lead, std::string_view name, std::string_view reason,
                          size_t width, bool utf8) {
  const size_t fixed = lead.size() + kBeforeReason.size() + reason.size();
  const size_t name_columns = utf8 ? utf8_columns(name) : name.size();
  std::string text(lead);
  if (fixed + name_columns <= width) {
    text += name;
  } else if (fixed + kCut.size() < width) {
    // The name's end tells most: its own part, after the directories.
    const size_t keep = width - fixed - kCut.size();
    text += kCut;
    text += utf8 ? last_columns(name, keep) : std::string(name.substr(name.size() - keep));
  } else {
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  text += kBeforeReason;
  text += reason;
  // A UTF-8 name is fitted already; what else is over is ASCII.
  if (utf8 && utf8_columns(text) <= width) return text;
  return text.substr(0, width);
}

void report_in_box(Dialogs& dialogs, int16_t row, std::string_view lead, std::string_view name,
                   int error) {
  // On a display that shows UTF-8 the name is the host's, as its characters.
  if (names_in_utf8(dialogs.pc()) && !name.empty()) {
    const std::string host_name = long_name(dialogs.pc(), name, true);
    dialogs.dlg_message_utf8(
        0, row, fitted_report(lead, host_name, error_text(error), kBoxTextChars, true));
  } else {
    dialogs.dlg_message(0, row, fitted_report(lead, name, error_text(error)).c_str());
  }
  dialogs.dlg_title(kTitleContinue, static_cast<int16_t>(row + 2));
  dialogs.wait_key(nullptr);
}

}  // namespace kivo
