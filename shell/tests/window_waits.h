// Waiting for what the client's window shows instead of sleeping a fixed time: its position or size
// reaching the one it is driven to, or a picture of it that satisfies a check. On a busy machine
// the client takes its time; each wait gives up only after a generous hang guard, and returns the
// last value read so the test's own assertion says what came instead.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "shell/tests/client_process_gpu_support.h"
#include "tests/support/png_writer.h"
#include "tests/support/x11_capture.h"

namespace morlo::shell::test {

inline std::pair<int, int> wait_for_window_value(Display* d, Window w, std::pair<int, int> (*read)(Display*, Window),
                                                 std::pair<int, int> wanted, std::chrono::milliseconds hang_guard) {
  const auto until = std::chrono::steady_clock::now() + hang_guard;
  std::pair<int, int> seen = read(d, w);
  while (seen != wanted && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    seen = read(d, w);
  }
  return seen;
}

inline std::pair<int, int> wait_for_origin(Display* d, Window w, std::pair<int, int> wanted,
                                           std::chrono::milliseconds hang_guard = std::chrono::seconds(30)) {
  return wait_for_window_value(d, w, window_origin, wanted, hang_guard);
}

inline std::pair<int, int> wait_for_size(Display* d, Window w, std::pair<int, int> wanted,
                                         std::chrono::milliseconds hang_guard = std::chrono::seconds(30)) {
  return wait_for_window_value(d, w, window_size, wanted, hang_guard);
}

// Reads the window back from the screen until `shown` holds for the picture (a frame drawn, say).
inline morlo::testing::CaptureResult wait_for_picture(
    Window w, const std::function<bool(const morlo::testing::CapturedImage&)>& shown,
    std::chrono::milliseconds hang_guard = std::chrono::seconds(30)) {
  const auto until = std::chrono::steady_clock::now() + hang_guard;
  while (true) {
    morlo::testing::CaptureResult shot = morlo::testing::capture_x11_window(w, morlo::testing::CaptureSource::Screen);
    if ((shot.ok && shown(shot.image)) || std::chrono::steady_clock::now() >= until) return shot;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// True once a page is drawn: the band of the tabs (the sign-in page's header and window buttons
// signed out) holds several colours, while the window's first frame, shown before the project is
// ready, is the Client colour alone.
inline bool page_drawn(const morlo::testing::CapturedImage& img) {
  if (img.width < 16 || img.height < 48) return false;
  int changes = 0;
  for (int x = 0; x + 4 < img.width; x += 4) {
    const auto a = img.pixel(x, 40), b = img.pixel(x + 4, 40);
    changes += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 20;
  }
  return changes > 3;
}

// Waits until the client's window shows a drawn page.
inline morlo::testing::CaptureResult wait_for_page(Window w) { return wait_for_picture(w, page_drawn); }

// Writes what the window showed as `name`.png in `folder` (for a person to look at) and hands the
// picture back; a failed read is the caller's to report.
inline morlo::testing::CapturedImage keep_picture(const std::filesystem::path& folder, const std::string& name,
                                                  const morlo::testing::CaptureResult& captured) {
  if (captured.ok)
    morlo::testing::write_png(folder / (name + ".png"), captured.image.width, captured.image.height,
                              captured.image.rgba);
  return captured.image;
}

// An X server of the test's own, in DISPLAY while the test runs (1920 x 1080, as the shared one).
// The client's window is large, moves, resizes and can take the whole screen: on the shared server
// it would cover the windows that display tests running beside it read back.
struct OwnXServer {
  pid_t pid = -1;
  std::optional<std::string> old_display;

  OwnXServer() {
    namespace fs = std::filesystem;
    if (const char* old = std::getenv("DISPLAY")) old_display = old;
    for (int n = 600 + static_cast<int>(getpid() % 400); n < 1400; ++n) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      const std::string name = ":" + std::to_string(n);
      pid = fork();
      if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1), dup2(null, 2);
        execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
      }
      // The server is up once its socket is there (a hang guard of 20 s, not a bound).
      for (int i = 0; i < 1000 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      setenv("DISPLAY", name.c_str(), 1);
      return;
    }
  }
  ~OwnXServer() {
    if (old_display) setenv("DISPLAY", old_display->c_str(), 1);
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  OwnXServer(const OwnXServer&) = delete;
  OwnXServer& operator=(const OwnXServer&) = delete;
};

// The client's window, pressed at points of the designed view: the view starts at design (50, 60)
// and is drawn 1:1 in the 1400 x 1000 window. The test's world opens and closes `d` (after its own
// X server is up, and before that server goes).
struct ClientView {
  static constexpr int DESIGN_X0 = 50, DESIGN_Y0 = 60;
  Display* d = nullptr;
  Window win = 0;
  int wx = 0, wy = 0;

  // The window of the client on `profile`, mapped and showing its first page (the very first frame
  // is the Client colour alone); false when none came.
  bool open_window(const std::string& profile) {
    using namespace std::chrono_literals;
    win = wait_for_window(d, "Vantor (Client \xE2\x80\x94 " + profile + ")", 30s);
    if (!win || !morlo::testing::wait_until_mapped(win, 5000ms)) return false;
    wait_for_page(win);
    std::tie(wx, wy) = window_origin(d, win);
    return true;
  }
  // A press at a point of the designed view, and time for the next frames.
  void press(int design_x, int design_y) {
    click(d, wx + design_x - DESIGN_X0, wy + design_y - DESIGN_Y0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
};

}  // namespace morlo::shell::test
