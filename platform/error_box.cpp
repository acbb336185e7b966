// platform/error_box.cpp — the error box: an installed handler when there is one, else standard error
// and the system's dialog.
#include "platform/error_box.h"

#include <cstdio>
#include <mutex>

#include "platform/platform.h"

namespace morlo::platform {
namespace {

std::mutex& handler_mutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

ErrorBoxHandler& handler() {
  static auto* installed = new ErrorBoxHandler;
  return *installed;
}

}  // namespace

void set_error_box_handler(ErrorBoxHandler replacement) {
  std::lock_guard lock(handler_mutex());
  handler() = std::move(replacement);
}

void show_error_box(const std::string& title, const std::string& text) {
  ErrorBoxHandler current;
  {
    std::lock_guard lock(handler_mutex());
    current = handler();
  }
  if (current) {
    current(title, text);
    return;
  }
  // A console, when there is one, gets the message too; a failed write is of no consequence.
  std::string line = title + ": " + text + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  detail::show_system_error_dialog(title, text);
}

}  // namespace morlo::platform
