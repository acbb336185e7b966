// platform/linux/run_capture.h — a helper program run to its end with its answer read back, for the
// dialogs that answer on standard output (the open-file dialog).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace morlo::platform::detail {

struct CapturedRun {
  bool started = false;
  std::optional<int> exit_code{};  // absent when its end could not be had
  std::string output{};            // its standard output, whole
  std::string error{};             // why it could not be started
};

// Starts a program found on PATH with these arguments (no shell), its standard input the null
// device and its errors discarded, reads its standard output to the end and waits for it.
CapturedRun run_and_capture(const std::string& program, const std::vector<std::string>& args);

// Whether an X or Wayland display is named in the environment: dialog tools need one.
bool has_display();

}  // namespace morlo::platform::detail
