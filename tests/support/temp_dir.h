// tests/support/temp_dir.h — small fixtures for tests that touch files and the environment.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace morlo::testing {

// A fresh empty folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Sets (or, with nullopt, unsets) an environment variable for the object's life.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Writes text to a file, creating its folder.
void write_text(const std::filesystem::path& path, const std::string& text);
// The whole file, or an empty string when it cannot be read.
std::string read_text(const std::filesystem::path& path);

// The folder tests write pictures and reports into for a person to look at (inside the build tree).
std::filesystem::path test_output_dir();

}  // namespace morlo::testing
