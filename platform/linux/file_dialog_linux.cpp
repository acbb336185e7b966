// platform/linux/file_dialog_linux.cpp — the open-file dialog on Linux: zenity, which prints the
// chosen file and exits 0, or exits 1 when the user cancels.
#include <string>
#include <vector>

#include "platform/file_dialog.h"
#include "platform/linux/run_capture.h"

namespace morlo::platform::detail {

OpenFileResult show_system_open_dialog(const OpenFileDialog& dialog) {
  std::vector<std::string> args = {"--file-selection", "--title=" + dialog.title};
  for (const FileTypeFilter& filter : dialog.filters) {
    std::string arg = "--file-filter=" + filter.name + " |";
    // "*.*" means every file to Windows; here a name needs no dot.
    for (const std::string& pattern : filter.patterns) arg += " " + (pattern == "*.*" ? std::string("*") : pattern);
    args.push_back(arg);
  }
  OpenFileResult result;
  // Without a display zenity ends as a cancelled dialog does, which would hide the failure.
  if (!has_display()) {
    result.outcome = DialogOutcome::Failed;
    result.error = "no display for the file dialog";
    return result;
  }
  CapturedRun run = run_and_capture("zenity", args);
  if (!run.started) {
    result.outcome = DialogOutcome::Failed;
    result.error = run.error;
    return result;
  }
  std::string path = run.output;
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  if (run.exit_code == 0 && !path.empty()) {
    result.outcome = DialogOutcome::Chosen;
    result.path = path;
  } else if (run.exit_code == 1 || run.exit_code == 0) {
    result.outcome = DialogOutcome::Cancelled;
  } else {
    result.outcome = DialogOutcome::Failed;
    result.error = run.exit_code ? "zenity ended with code " + std::to_string(*run.exit_code) : "zenity's end was lost";
  }
  return result;
}

}  // namespace morlo::platform::detail
