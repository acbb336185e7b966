// platform/tests/win32/win32_test_support.h — small fixtures of the Windows tests: the temporary folder,
// environment and file helpers of tests/support (temp_dir_win32.cpp makes them Windows programs'),
// UTF-8 and wide text, the child program beside the test program, and waiting for an event with a
// generous hang guard.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "tests/support/temp_dir.h"

namespace morlo::win32_testing {

namespace fs = std::filesystem;

inline std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

inline fs::path utf8_path(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

inline std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

using morlo::testing::read_text;
using morlo::testing::ScopedEnv;
using morlo::testing::TempDir;
using morlo::testing::write_text;

// The child program (win32_test_child.cpp), built beside every test program.
inline fs::path child_program() { return platform::executable_path().parent_path() / "morlo_win32_test_child.exe"; }

// Polls until `done` holds; false only when the hang guard ran out first.
template <typename Done>
bool wait_until(Done done, std::chrono::seconds guard = std::chrono::seconds(60)) {
  const auto until = std::chrono::steady_clock::now() + guard;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

inline platform::ProcessId start_child(const std::vector<std::string>& args, const fs::path& working_dir = {}) {
  const platform::SpawnResult started =
      platform::spawn_detached({.program = child_program(), .args = args, .working_dir = working_dir});
  if (!started.ok) throw std::runtime_error("cannot start the child: " + started.error);
  return started.pid;
}

}  // namespace morlo::win32_testing
