// platform/tests/win32/temp_dir_win32.cpp — the fixtures of tests/support/temp_dir.h for Windows
// programs, so the libraries' own tests run under Wine too: environment changes go through the wide
// Win32 calls, which is where the portable layer reads them.
#include "tests/support/temp_dir.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/tests/win32/win32_test_support.h"

namespace morlo::testing {
namespace fs = std::filesystem;

// Temporary folders and environment changes here last as long as the object that made them: the
// constructor makes the change and the destructor undoes it. A folder name is drawn at random
// until one is newly created, and after 100 failed tries the constructor throws. The text helpers
// work in binary, so line endings stay as given.
TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ostringstream name;
    name << "morlo-test-" << std::hex << rd() << rd();
    const fs::path candidate = fs::temp_directory_path() / name.str();
    std::error_code ec;
    // False for a folder that already exists, so no folder is shared with another test or deleted
    // for it later.
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps a file still held open from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

namespace {
void set_variable(const std::string& name, const std::optional<std::string>& value) {
  const std::wstring wide_value = value ? win32_testing::wide(*value) : std::wstring();
  // A null pointer removes the variable, while an empty string is passed on as a value.
  SetEnvironmentVariableW(win32_testing::wide(name).c_str(), value ? wide_value.c_str() : nullptr);
}
}  // namespace

// The old value is read before the change; name_ must be declared before old_, which is
// initialised from it.
ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value)
    : name_(std::move(name)), old_(platform::get_env(name_)) {
  set_variable(name_, value);
}

ScopedEnv::~ScopedEnv() { set_variable(name_, old_); }

void write_text(const fs::path& path, const std::string& text) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

fs::path test_output_dir() {
  const fs::path dir = platform::executable_path().parent_path() / "test_output";
  fs::create_directories(dir);
  return dir;
}

}  // namespace morlo::testing
