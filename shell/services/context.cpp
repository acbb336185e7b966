// shell/services/context.cpp — the real collaborators of the services: clock, random source,
// environment, folders and file operations.
#include "shell/services/context.h"

#include <chrono>
#include <system_error>

#include <sodium.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "common/files.h"
#include "common/log.h"
#include "platform/platform.h"

namespace morlo::services {
namespace fs = std::filesystem;

namespace {

void ensure_sodium() {
  // The static initialiser runs once, and threads arriving at the same time wait for it, so each
  // caller continues only after sodium_init has returned.
  static const int ready = sodium_init();
  (void)ready;  // 1 (already initialised) and 0 are both fine; -1 would leave randombytes unusable
}

class PlatformLock : public FileOps::Lock {
 public:
  explicit PlatformLock(const fs::path& path) : lock_(path) {}

 private:
  platform::FileLock lock_;
};

}  // namespace

// This is wall time, not a steady clock, so it can jump when the system time is changed; deadlines
// computed from it move accordingly.
double SystemClock::now() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

double ManualClock::now() {
  std::lock_guard guard(mutex_);
  return now_;
}

void ManualClock::set(double seconds) {
  std::lock_guard guard(mutex_);
  now_ = seconds;
}

// The addition happens under one lock, so simultaneous advances add up and a poll thread never
// reads a half-written value.
void ManualClock::advance(double seconds) {
  std::lock_guard guard(mutex_);
  now_ += seconds;
}

std::uint32_t RandomSource::uniform(std::uint32_t upper) {
  // Also keeps 0 away from the modulo below, which would divide by zero. An upper of 1 needs no
  // random bytes.
  if (upper < 2) return 0;
  // Reject the top slice that would make some values more likely than others.
  const std::uint32_t limit = static_cast<std::uint32_t>(-upper) % upper;
  // For upper 10, limit is 2^32 mod 10 = 6, so draws of 0 to 5 are repeated. The 4294967290 values
  // left divide evenly by 10, which gives each result the same chance.
  for (;;) {
    std::uint32_t value = 0;
    fill(&value, sizeof value);
    if (value >= limit) return value % upper;
  }
}

std::string RandomSource::hex(std::size_t count) {
  std::string bytes(count, '\0');
  fill(bytes.data(), bytes.size());
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(count * 2);
  // Reading the bytes as unsigned keeps the shifted index between 0 and 15; a negative char would
  // index before the table. Byte 0x3f becomes "3" and then "f".
  for (unsigned char byte : bytes) {
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 15]);
  }
  return out;
}

void SystemRandom::fill(void* bytes, std::size_t count) {
  ensure_sodium();
  randombytes_buf(bytes, count);
}

std::optional<std::string> ProcessEnvironment::get(const std::string& name) const {
  return platform::get_env(name);
}

std::optional<std::string> MapEnvironment::get(const std::string& name) const {
  std::lock_guard guard(mutex_);
  auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

void MapEnvironment::set(const std::string& name, std::optional<std::string> value) {
  std::lock_guard guard(mutex_);
  // An absent value removes the variable, whereas an empty string keeps it set, and get tells the
  // two apart.
  if (value) {
    values_[name] = *value;
  } else {
    values_.erase(name);
  }
}

fs::path Paths::state_dir() const { return installed ? user_root / "user" : shell_dir; }

Paths installed_paths(const fs::path& install_dir) {
  return Paths{.shell_dir = install_dir,
               .user_root = platform::user_data_dir() / "Morlo",
               .install_dir = install_dir,
               .installed = true};
}

Paths source_run_paths(const fs::path& shell_dir) {
  return Paths{.shell_dir = shell_dir,
               .user_root = platform::user_data_dir() / "Morlo",
               .install_dir = {},
               .installed = false};
}

Paths detect_paths(const fs::path& executable, const fs::path& source_shell_dir) {
  std::error_code ec;
  fs::path program_dir = executable.parent_path();
  // The marker file is tested first, so it wins even when a source folder is given. The error_code
  // forms turn a failed look-up into "no" instead of an exception.
  if (fs::exists(program_dir / "ui_scenes" / "client_ui.json", ec)) return installed_paths(program_dir);
  if (!source_shell_dir.empty() && fs::is_directory(source_shell_dir, ec)) return source_run_paths(source_shell_dir);
  return installed_paths(program_dir);
}

std::optional<std::string> FileOps::read(const fs::path& path) { return morlo::read_file(path); }

void FileOps::write_atomic(const fs::path& path, std::string_view bytes) {
  morlo::write_file_atomic(path, bytes);
}

std::optional<FileStamp> FileOps::stamp(const fs::path& path) {
#ifndef _WIN32
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  // Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2000000005. The cast
  // comes before the multiplication so that it is done in 64 bits.
  return FileStamp{.mtime_ns = static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000LL +
                               info.st_mtim.tv_nsec,
                   .inode = static_cast<unsigned long long>(info.st_ino),
                   .size = static_cast<long long>(info.st_size)};
#else
  std::error_code ec;
  auto time = fs::last_write_time(path, ec);
  if (ec) return std::nullopt;
  auto size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  // With the inode fixed at 0, only time and size tell versions apart here. The time is the file
  // clock's raw tick count, so it is fit for comparing stamps, not for use as a date.
  return FileStamp{.mtime_ns = static_cast<long long>(time.time_since_epoch().count()),
                   .inode = 0,
                   .size = static_cast<long long>(size)};
#endif
}

std::unique_ptr<FileOps::Lock> FileOps::lock(const fs::path& path) {
  std::error_code ec;
  // The lock file sits beside the target, so its folder must exist first. An error in creating it
  // is not reported here.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  return std::make_unique<PlatformLock>(path);
}

std::optional<fs::path> FileOps::move_aside(const fs::path& path) { return morlo::move_aside(path); }

Context system_context(Paths paths) {
  auto random = std::make_shared<SystemRandom>();
#ifdef _WIN32
  std::shared_ptr<TokenVault> vault = std::make_shared<DpapiVault>();
#else
  // Reads paths.user_root before paths is moved into the context below; the order must stay. The
  // vault and the context share one random source.
  std::shared_ptr<TokenVault> vault = std::make_shared<KeyFileVault>(paths.user_root / "token.key", random);
#endif
  return Context{.clock = std::make_shared<SystemClock>(),
                 .random = random,
                 .env = std::make_shared<ProcessEnvironment>(),
                 .paths = std::move(paths),
                 .http = std::make_shared<CurlHttpClient>(),
                 .files = std::make_shared<FileOps>(),
                 .vault = vault};
}

void log_services(std::string_view message) { morlo::log_line("services", message); }

}  // namespace morlo::services
