// Waiting for what the client's window shows instead of sleeping a fixed time: its position or size
// reaching the one it is driven to, or a picture of it that satisfies a check. On a busy machine
// the client takes its time; each wait gives up only after a generous hang guard, and returns the
// last value read so the test's own assertion says what came instead.
#pragma once

#include <chrono>
#include <functional>
#include <thread>
#include <utility>

#include "shell/tests/client_process_gpu_support.h"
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

}  // namespace morlo::shell::test
