#include "app/file_reports.h"

#include "dos/dos.h"

namespace kivo {
namespace {

constexpr std::string_view kCut = "...";
constexpr std::string_view kBeforeReason = ": ";

}  // namespace

std::string fitted_report(std::string_view lead, std::string_view name, std::string_view reason,
                          size_t width) {
  const size_t fixed = lead.size() + kBeforeReason.size() + reason.size();
  std::string text(lead);
  if (fixed + name.size() <= width) {
    text += name;
  } else if (fixed + kCut.size() < width) {
    // The name's end tells most: its own part, after the directories.
    text += kCut;
    text += name.substr(name.size() - (width - fixed - kCut.size()));
  } else {
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  text += kBeforeReason;
  text += reason;
  return text.substr(0, width);
}

void report_in_box(Dialogs& dialogs, int16_t row, std::string_view lead, std::string_view name,
                   int error) {
  const std::string text = fitted_report(lead, name, error_text(error));
  dialogs.dlg_message(0, row, text.c_str());
  dialogs.dlg_title(kTitleContinue, static_cast<int16_t>(row + 2));
  dialogs.wait_key(nullptr);
}

}  // namespace kivo
