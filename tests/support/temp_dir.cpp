// tests/support/temp_dir.cpp — temporary folders and environment overrides for tests.
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace morlo::testing {
namespace fs = std::filesystem;

// Gives tests throwaway folders, temporary environment changes and whole-file text helpers. The
// constructors make a change and the destructors undo it, so two overrides of one variable must
// end in the reverse order of their creation. The environment belongs to the whole process, so no
// other thread may read or change it while an override starts or ends.
TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ostringstream name;
    name << "morlo-test-" << std::hex << rd() << rd();
    fs::path candidate = fs::temp_directory_path() / name.str();
    std::error_code ec;
    // False means either that the name is taken or that creation failed; both lead to another
    // random name, up to 100 tries.
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  // Copied at once, because the setenv or unsetenv below may invalidate the pointer getenv
  // returned.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  if (value) {
    ::setenv(name_.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    ::setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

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
  fs::path dir = MORLO_TEST_OUTPUT_DIR;
  fs::create_directories(dir);
  return dir;
}

}  // namespace morlo::testing
