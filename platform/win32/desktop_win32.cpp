// platform/win32/desktop_win32.cpp — the error message box and the keyboard's repeat settings on
// Windows.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "platform/error_box.h"
#include "platform/platform.h"

namespace morlo::platform {

namespace detail {

std::wstring to_wide(const std::string& text);

void show_system_error_dialog(const std::string& title, const std::string& text) {
  MessageBoxW(nullptr, to_wide(text).c_str(), to_wide(title).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace detail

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
