// platform/file_dialog.cpp — the open-file dialog: an installed handler when there is one, else the
// system's dialog.
#include "platform/file_dialog.h"

#include <mutex>

namespace morlo::platform {
namespace {

std::mutex& handler_mutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

OpenFileHandler& handler() {
  static auto* installed = new OpenFileHandler;
  return *installed;
}

}  // namespace

void set_open_file_handler(OpenFileHandler replacement) {
  std::lock_guard lock(handler_mutex());
  handler() = std::move(replacement);
}

OpenFileResult open_file_dialog(const OpenFileDialog& dialog) {
  OpenFileHandler current;
  {
    std::lock_guard lock(handler_mutex());
    current = handler();
  }
  if (current) return current(dialog);
  return detail::show_system_open_dialog(dialog);
}

}  // namespace morlo::platform
