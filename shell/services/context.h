// shell/services/context.h — the collaborators every platform service is given: clock, random
// source, environment, folders, HTTP client, file operations and the API-token vault. They are
// objects rather than globals so that one process can run two profiles side by side (tests do)
// and so that tests can put a manual clock, a fixed environment or a failing file system in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morlo::services {

// ---- Time -----------------------------------------------------------------------------------

// Wall-clock time as seconds since the Unix epoch, with a fraction.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() = 0;
};

class SystemClock : public Clock {
 public:
  double now() override;
};

// A clock that stands still until told to move; for cool-downs, polls and expiries in tests.
class ManualClock : public Clock {
 public:
  explicit ManualClock(double start = 1'700'000'000.0) : now_(start) {}
  double now() override;
  void set(double seconds);
  void advance(double seconds);

 private:
  std::mutex mutex_;
  double now_;
};

// ---- Randomness -----------------------------------------------------------------------------

// A source of unpredictable bytes (ids, codes, salts, nonces, keys).
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void fill(void* bytes, std::size_t count) = 0;
  // Uniform in [0, upper) without modulo bias; 0 when upper is 0.
  std::uint32_t uniform(std::uint32_t upper);
  // `count` random bytes as lower-case hex digits (two per byte).
  std::string hex(std::size_t count);
};

// The operating system's secure generator (libsodium's randombytes).
class SystemRandom : public RandomSource {
 public:
  void fill(void* bytes, std::size_t count) override;
};

// ---- Environment ----------------------------------------------------------------------------

class Environment {
 public:
  virtual ~Environment() = default;
  // The variable's value, or absent when it is not set.
  virtual std::optional<std::string> get(const std::string& name) const = 0;
};

// This process's environment, read afresh on every call.
class ProcessEnvironment : public Environment {
 public:
  std::optional<std::string> get(const std::string& name) const override;
};

// A fixed set of variables, for tests; nothing else is visible.
class MapEnvironment : public Environment {
 public:
  MapEnvironment() = default;
  explicit MapEnvironment(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  std::optional<std::string> get(const std::string& name) const override;
  void set(const std::string& name, std::optional<std::string> value);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> values_;
};

// ---- Folders --------------------------------------------------------------------------------

// Where the client's files are. An installed build keeps per-user files under the per-user
// folder and finds its settings files beside the program; a run from the source tree keeps
// everything in the shell folder.
struct Paths {
  // The client's shell folder: the shared simulation files, api_config.json, invite codes,
  // referral partners. In an installed build this is the installation folder.
  std::filesystem::path shell_dir = {};
  // The per-user "Morlo" folder (state folder parent, key file, logs, games).
  std::filesystem::path user_root = {};
  // The folder of the client's executable; only meaningful in an installed build.
  std::filesystem::path install_dir = {};
  bool installed = false;

  // The folder every profile's state file lives in.
  std::filesystem::path state_dir() const;
};

// An installed build: settings beside the program, per-user files under platform::user_data_dir().
Paths installed_paths(const std::filesystem::path& install_dir);
// A run from the source tree: everything in the shell folder; per-user files still under the
// per-user folder.
Paths source_run_paths(const std::filesystem::path& shell_dir);

// Tells the two run modes apart: an installed build carries its played project
// ("ui_scenes/client_ui.json") beside the program; otherwise, when the source tree's shell folder
// is given and exists, this is a run from the source tree; failing both, an installed build.
Paths detect_paths(const std::filesystem::path& executable, const std::filesystem::path& source_shell_dir);

// ---- HTTP -----------------------------------------------------------------------------------

struct HttpRequest {
  std::string method = "GET";  // sent in capitals
  std::string url = {};
  std::vector<std::pair<std::string, std::string>> headers = {};
  std::optional<std::string> body = {};  // present (even empty) means a request body is sent
  double timeout_seconds = 20;      // for connecting and for each wait for data
  bool follow_redirects = true;
  // When set, the response body goes here piece by piece instead of into `body`; returning false
  // stops the transfer (the response then counts as a transport failure).
  std::function<bool(std::string_view chunk)> on_body_chunk = {};
};

struct HttpResponse {
  bool transport_ok = false;  // false: no HTTP answer (connection, name, TLS, time-out, cut off)
  int status = 0;
  std::string reason = {};         // the status line's reason phrase, or the standard one
  std::string body = {};
  std::string error = {};          // short description when transport_ok is false
  std::map<std::string, std::string> headers = {};  // names in lower case; the last value wins
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual HttpResponse send(const HttpRequest& request) = 0;
};

// HTTP and HTTPS through libcurl; safe to use from several threads at once.
class CurlHttpClient : public HttpClient {
 public:
  CurlHttpClient();
  HttpResponse send(const HttpRequest& request) override;
};

// False for an address holding a control character (NUL included) or a blank. libcurl reads an
// address as a C string and stops at the first NUL, so such an address can name one host to the
// address checks and another to the transfer; every address is refused by this before any check.
bool is_clean_url(std::string_view url);
// The address as it may appear in a message: control characters and blanks shown as %XX.
std::string shown_url(std::string_view url);

// The standard reason phrase of a status ("Not Found"), or "Unknown" for an unusual one.
std::string standard_reason(int status);

// ---- Files ----------------------------------------------------------------------------------

// What identifies one version of a file on disk. Every document is replaced by a rename, so a new
// write shows as a new file even when the clock's granularity hides the change in time.
struct FileStamp {
  long long mtime_ns = 0;
  unsigned long long inode = 0;
  long long size = 0;
  bool operator==(const FileStamp&) const = default;
};

class FileOps {
 public:
  // Held for the life of the object; other windows of the client wait for it.
  class Lock {
   public:
    virtual ~Lock() = default;
  };

  virtual ~FileOps() = default;
  virtual std::optional<std::string> read(const std::filesystem::path& path);
  // A temporary file beside the target, then a rename; throws std::runtime_error on failure.
  virtual void write_atomic(const std::filesystem::path& path, std::string_view bytes);
  // Absent when the file does not exist or cannot be examined.
  virtual std::optional<FileStamp> stamp(const std::filesystem::path& path);
  // An exclusive lock shared by every process on "<path>.lock".
  virtual std::unique_ptr<Lock> lock(const std::filesystem::path& path);
  // Moves a damaged file aside; the new path, or absent.
  virtual std::optional<std::filesystem::path> move_aside(const std::filesystem::path& path);
};

// ---- Secrets at rest ------------------------------------------------------------------------

// Protects the API token kept in a state file. Protected text is recognisable, so a plain token
// written by an earlier version is told apart and protected at the next save.
class TokenVault {
 public:
  virtual ~TokenVault() = default;
  virtual bool is_protected(std::string_view stored) const = 0;
  // Absent when the secret cannot be protected (no key available); the caller then keeps it
  // out of the file rather than writing it in the clear.
  virtual std::optional<std::string> protect(std::string_view secret) = 0;
  // Absent when the text cannot be unlocked (another user's key, damaged text).
  virtual std::optional<std::string> unprotect(std::string_view stored) = 0;
};

// libsodium secretbox with a random per-user key in a file only the user may read (0600).
class KeyFileVault : public TokenVault {
 public:
  KeyFileVault(std::filesystem::path key_file, std::shared_ptr<RandomSource> random);
  bool is_protected(std::string_view stored) const override;
  std::optional<std::string> protect(std::string_view secret) override;
  std::optional<std::string> unprotect(std::string_view stored) override;
  const std::filesystem::path& key_file() const { return key_file_; }

 private:
  std::optional<std::string> key(bool create);
  std::filesystem::path key_file_;
  std::shared_ptr<RandomSource> random_;
  std::mutex mutex_;
  std::optional<std::string> key_;
};

#ifdef _WIN32
// The system's per-user data protection (DPAPI); what Windows builds use.
class DpapiVault : public TokenVault {
 public:
  bool is_protected(std::string_view stored) const override;
  std::optional<std::string> protect(std::string_view secret) override;
  std::optional<std::string> unprotect(std::string_view stored) override;
};
#endif

// ---- The bundle -----------------------------------------------------------------------------

struct Context {
  std::shared_ptr<Clock> clock = {};
  std::shared_ptr<RandomSource> random = {};
  std::shared_ptr<Environment> env = {};
  Paths paths = {};
  std::shared_ptr<HttpClient> http = {};
  std::shared_ptr<FileOps> files = {};
  std::shared_ptr<TokenVault> vault = {};
};

// The real collaborators for the given folders: system clock and random source, this process's
// environment, libcurl, the real file system, and the token vault: DPAPI on Windows, elsewhere a key
// file "token.key" in paths.user_root.
Context system_context(Paths paths);

// Console lines of the services ("[services] ..."), flushed at once.
void log_services(std::string_view message);

}  // namespace morlo::services
