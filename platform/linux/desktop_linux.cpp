// platform/linux/desktop_linux.cpp — the error dialog and the keyboard's auto-repeat on Linux.
// libX11 is loaded at run time, so programs without a display (tools, the update helper) and
// builds without the X11 development files need nothing from it.
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#if __has_include(<X11/XKBlib.h>)
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#define MORLO_HAVE_XKB_HEADERS 1
#endif

#include "platform/error_box.h"
#include "platform/linux/run_capture.h"
#include "platform/platform.h"

namespace morlo::platform {
namespace fs = std::filesystem;

namespace detail {
bool run_and_wait(const std::string& program, const std::vector<std::string>& args);
}

namespace {

// The first executable file of this name on PATH.
std::optional<fs::path> find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string list(path);
  std::size_t start = 0;
  while (start <= list.size()) {
    auto end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string dir = list.substr(start, end - start);
    if (!dir.empty()) {
      fs::path candidate = fs::path(dir) / name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

// xmessage parses its message words as toolkit options, so the text goes through a file instead.
bool show_with_xmessage(const fs::path& program, const std::string& title, const std::string& text) {
  std::error_code ec;
  fs::path folder = fs::temp_directory_path(ec);
  if (ec) folder = "/tmp";
  std::string name = (folder / "morlo-message-XXXXXX").string();
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  std::string body = title + "\n\n" + text + "\n";
  bool written = ::write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size());
  ::close(fd);
  bool shown = written && detail::run_and_wait(program.string(), {"-center", "-title", title, "-buttons", "OK:0",
                                                                 "-default", "OK", "-file", name});
  ::unlink(name.c_str());
  return shown;
}

void show_system_dialog(const std::string& title, const std::string& text) {
  if (!detail::has_display()) return;
  if (auto zenity = find_on_path("zenity")) {
    if (detail::run_and_wait(zenity->string(), {"--error", "--no-markup", "--title=" + title, "--text=" + text})) return;
  }
  if (auto xmessage = find_on_path("xmessage")) show_with_xmessage(*xmessage, title, text);
}

KeyRepeat read_keyboard_repeat() {
  KeyRepeat repeat;
#ifdef MORLO_HAVE_XKB_HEADERS
  const char* display_name = std::getenv("DISPLAY");
  if (display_name == nullptr || *display_name == '\0') return repeat;
  void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (x11 == nullptr) return repeat;
  auto open_display = reinterpret_cast<decltype(&XOpenDisplay)>(::dlsym(x11, "XOpenDisplay"));
  auto close_display = reinterpret_cast<decltype(&XCloseDisplay)>(::dlsym(x11, "XCloseDisplay"));
  auto get_rate = reinterpret_cast<decltype(&XkbGetAutoRepeatRate)>(::dlsym(x11, "XkbGetAutoRepeatRate"));
  if (open_display != nullptr && close_display != nullptr && get_rate != nullptr) {
    if (Display* display = open_display(nullptr)) {
      unsigned int delay = 0;
      unsigned int interval = 0;
      if (get_rate(display, XkbUseCoreKbd, &delay, &interval) && delay > 0 && interval > 0) {
        repeat.delay_ms = static_cast<int>(delay);
        repeat.interval_ms = static_cast<int>(interval);
      }
      close_display(display);
    }
  }
  // libX11 stays loaded: unloading it after a display was opened is unsafe with its atexit hooks.
#endif
  return repeat;
}

}  // namespace

namespace detail {

bool has_display() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
}

void show_system_error_dialog(const std::string& title, const std::string& text) { show_system_dialog(title, text); }

}  // namespace detail

KeyRepeat keyboard_repeat() {
  static const KeyRepeat cached = read_keyboard_repeat();
  return cached;
}

}  // namespace morlo::platform
