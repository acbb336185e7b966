// platform/win32/desktop_win32.cpp — the error message box and the keyboard's repeat settings on
// Windows.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdio>
#include <mutex>

#include "platform/platform.h"

namespace morlo::platform {

namespace detail {
std::wstring to_wide(const std::string& text);
}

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
  MessageBoxW(nullptr, detail::to_wide(text).c_str(), detail::to_wide(title).c_str(), MB_OK | MB_ICONERROR);
}

KeyRepeat keyboard_repeat() {
  KeyRepeat repeat;  // each setting that cannot be read keeps its default
  int delay_setting = 0;
  if (SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay_setting, 0)) {
    repeat.delay_ms = key_repeat_from_windows_settings(delay_setting, 31).delay_ms;
  }
  DWORD speed_setting = 0;
  if (SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed_setting, 0)) {
    repeat.interval_ms = key_repeat_from_windows_settings(0, speed_setting).interval_ms;
  }
  return repeat;
}

}  // namespace morlo::platform
