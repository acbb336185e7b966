// platform/tests/win32/win32_test_support.h — small fixtures of the Windows tests: a temporary folder,
// scoped environment changes through the wide Win32 calls, whole-file reads and writes, the child
// program beside the test program, and waiting for an event with a generous hang guard.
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
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/platform.h"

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

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::ostringstream name;
      name << "morlo-win32-" << std::hex << rd() << rd();
      const fs::path candidate = fs::temp_directory_path() / name.str();
      std::error_code ec;
      if (fs::create_directory(candidate, ec)) {
        path_ = candidate;
        return;
      }
    }
    throw std::runtime_error("cannot make a temporary folder");
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Sets (or, with nullopt, removes) a variable of this process's environment, which the children it
// starts inherit, for the object's life.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)), old_(platform::get_env(name_)) {
    set(value);
  }
  ~ScopedEnv() { set(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void set(const std::optional<std::string>& value) {
    const std::wstring value_w = value ? wide(*value) : std::wstring();
    SetEnvironmentVariableW(wide(name_).c_str(), value ? value_w.c_str() : nullptr);
  }
  std::string name_;
  std::optional<std::string> old_;
};

inline void write_text(const fs::path& path, const std::string& text) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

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
