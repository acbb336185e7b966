// common/files.cpp — atomic document writes and the move-aside of files that fail to parse.
#include "common/files.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <windows.h>

#include <thread>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace morlo {
namespace fs = std::filesystem;

namespace {

// Taken while the library loads, before any service runs: a temporary file older than this
// cannot belong to a write of this process.
const fs::file_time_type PROCESS_START = fs::file_time_type::clock::now();

// Guards private_folders(); hold it for every access to that set. As a function-local static it is
// built on first use, in a thread-safe way.
std::mutex& private_folders_mutex() {
  static std::mutex mutex;
  return mutex;
}
// Holds folder_key results, so look-ups must go through folder_key too. Entries are added and
// never taken out.
std::set<fs::path>& private_folders() {
  static std::set<fs::path> folders;
  return folders;
}
fs::path folder_key(const fs::path& folder) {
  std::error_code ec;
  fs::path absolute = fs::absolute(folder, ec);
  // The trailing separator makes "data" and "data/" the same key, and "data/../data" falls
  // together with them. Symbolic links are not resolved, so a link and its target count as two
  // folders. If no absolute path can be had, the path as given is used.
  return (ec ? folder : absolute).lexically_normal() / "";
}
// Not consulted on Windows, whose per-user folders are private already.
[[maybe_unused]] bool in_private_folder(const fs::path& path) {
  // A bare file name has no parent and stands for the current folder. Only the direct parent is
  // looked up, so a subfolder of a private folder does not count as private.
  const fs::path key = folder_key(path.parent_path().empty() ? fs::path(".") : path.parent_path());
  std::lock_guard guard(private_folders_mutex());
  return private_folders().count(key) != 0;
}

bool is_hex(std::string_view s) {
  // An empty field between two dashes must not pass as a number.
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}
bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}
// "<file>.tmp-<hex>-<counter>-<clock>", the name unique_suffix gives.
bool is_temporary_name(std::string_view name) {
  // Searched from the end, since the document's own name may contain ".tmp-". A match at position
  // 0 is refused because no document name would precede it.
  const std::size_t at = name.rfind(".tmp-");
  if (at == std::string_view::npos || at == 0) return false;
  std::string_view rest = name.substr(at + 5);
  const std::size_t a = rest.find('-');
  if (a == std::string_view::npos) return false;
  const std::size_t b = rest.find('-', a + 1);
  if (b == std::string_view::npos) return false;
  return is_hex(rest.substr(0, a)) && is_digits(rest.substr(a + 1, b - a - 1)) && is_digits(rest.substr(b + 1));
}

std::string unique_suffix() {
  // Keeps threads of this process apart, as fetch_add gives each call its own number.
  static std::atomic<unsigned> counter{0};
  // Drawn once per process, to keep apart processes that write into the same folder.
  static const unsigned long long seed = [] {
    std::random_device rd;
    return (static_cast<unsigned long long>(rd()) << 32) ^ rd();
  }();
  std::ostringstream out;
  out << std::hex << seed << '-' << counter.fetch_add(1) << '-'
      << std::chrono::steady_clock::now().time_since_epoch().count();
  return out.str();
}

}  // namespace

std::optional<std::string> read_file(const fs::path& path) {
#ifdef _WIN32
  // Shared for deletion too, so that a writer can rename a new document over this one while it is
  // read: the reader keeps the old bytes and the writer is not refused.
  HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string out;
  char chunk[64 * 1024];
  bool ok = true;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
      ok = false;
      break;
    }
    // A successful read of zero bytes marks the end of the file, so an empty file gives an empty
    // text and not nullopt.
    if (got == 0) break;
    out.append(chunk, got);
  }
  CloseHandle(file);
  // Bytes read before a failure are dropped, so that a caller never takes a partial document for a
  // whole one.
  if (!ok) return std::nullopt;
  return out;
#else
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  // For an empty file this sets the fail bit on `buffer`, not on `in`, so the result is still an
  // empty text.
  buffer << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(buffer).str();
#endif
}

// Writes the bytes to a temporary file and then renames it over `path`, so a reader finds the old
// document or the new one, never a mixture. Failures raise std::runtime_error, and the old
// document stays in place.
void write_file_atomic(const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  fs::path folder = path.parent_path();
  // An error here is not reported at once; if the folder is really absent, opening the temporary
  // file fails and raises.
  if (!folder.empty()) fs::create_directories(folder, ec);
  // Placed beside the target, because a rename cannot cross file systems.
  fs::path temp = path;
  temp += ".tmp-" + unique_suffix();
#ifndef _WIN32
  // Created with its final mode: a reader that opened it early would keep its access after a chmod.
  const mode_t mode = in_private_folder(path) ? 0600 : 0666;
  // O_EXCL refuses a name that already exists instead of writing into that file. The umask still
  // narrows the mode given here.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) throw std::runtime_error("cannot write " + temp.string());
  bool written = true;
  // write may accept fewer bytes than asked, so `done` advances by what was taken. An interrupted
  // call took nothing and is simply repeated.
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // Comes before the rename, so that after a crash the document's name does not point at data that
  // had not reached the disk.
  if (written) ::fsync(fd);
  // close can report a write error that was held back until then, so its result counts as well.
  if (::close(fd) != 0) written = false;
  if (!written) {
    fs::remove(temp, ec);
    throw std::runtime_error("cannot write " + temp.string());
  }
#else
  {
    // The enclosing block closes the stream before the move below; Windows would refuse to rename
    // the file while it is open here.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + temp.string());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Pushes out buffered bytes so that the check below sees a write error such as a full disk.
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temp, ec);
      throw std::runtime_error("cannot write " + temp.string());
    }
  }
#endif
#ifdef _WIN32
  // Windows refuses a replace while another writer's replace of the same file is under way or a
  // reader opened it without sharing deletion; such a refusal passes within moments.
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(temp.wstring().c_str(), path.wstring().c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      ec.clear();
      break;
    }
    const DWORD error = GetLastError();
    ec = std::error_code(static_cast<int>(error), std::system_category());
    // Other errors end the loop at once. These two are retried up to 200 times at 10 ms each, so a
    // lasting refusal is reported after about two seconds.
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt >= 200) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
#else
  fs::rename(temp, path, ec);
#endif
  if (ec) {
    // A separate code, so that the clean-up does not overwrite the reason quoted in the message.
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw std::runtime_error("cannot replace " + path.string() + ": " + ec.message());
  }
}

void create_private_folder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
#ifndef _WIN32
  // Sets owner-only access even when the folder existed before. Parent folders created on the way
  // keep their default mode.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
#endif
}

// Makes later write_file_atomic calls for files directly in `folder` create them with mode 0600
// outside Windows. It neither creates the folder nor changes files already there, so call it
// before the first write.
void keep_folder_private(const fs::path& folder) {
  const fs::path key = folder_key(folder);
  std::lock_guard guard(private_folders_mutex());
  private_folders().insert(key);
}

std::size_t remove_stale_temporaries(const fs::path& folder) {
  std::size_t removed = 0;
  std::error_code ec;
  // The error-code forms end the walk quietly when the folder is missing or unreadable; the count
  // so far is returned.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from `ec` so that trouble with one entry does not stop the walk.
    std::error_code check;
    if (!it->is_regular_file(check) || !is_temporary_name(it->path().filename().string())) continue;
    const fs::file_time_type written = fs::last_write_time(it->path(), check);
    // A file written since this process started may belong to a write still under way, so it
    // stays, as does one whose time cannot be read.
    if (check || written >= PROCESS_START) continue;
    if (fs::remove(it->path(), check)) ++removed;
  }
  return removed;
}

void write_json_atomic(const fs::path& path, const Json& value, int indent) {
  std::string text = dump_json(value, indent);
  if (indent >= 0) text += '\n';
  write_file_atomic(path, text);
}

JsonFileRead read_json_file(const fs::path& path) {
  JsonFileRead out;
  std::error_code ec;
  // An absent file returns the untouched result with no error text, which lets callers tell it
  // from a file that exists but cannot be read or parsed.
  if (!fs::exists(path, ec)) return out;
  out.exists = true;
  auto bytes = read_file(path);
  if (!bytes) {
    out.error = "cannot read " + path.string();
    return out;
  }
  auto parsed = parse_json(*bytes);
  out.ok = parsed.ok;
  out.value = std::move(parsed.value);
  out.error = std::move(parsed.error);
  return out;
}

std::tm local_time(std::time_t when) {
  std::tm local{};
#ifdef _WIN32
  // The variants that fill a caller's buffer are used because std::localtime returns shared
  // storage that another thread could overwrite.
  localtime_s(&local, &when);
#else
  localtime_r(&when, &local);
#endif
  return local;
}

// Renames within the same folder, which frees the original name and keeps the content. nullopt
// means either that there was nothing to move or that the rename failed.
std::optional<fs::path> move_aside(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  const std::tm local = local_time(std::time(nullptr));
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  fs::path target = path;
  target += std::string(".corrupt-") + stamp;
  // Two moves within one second would share a stamp, so the later ones get "-2", "-3" and so on.
  // The name is rebuilt from `path` each time to keep the numbers from piling up.
  for (int n = 2; fs::exists(target, ec); ++n) {
    target = path;
    target += std::string(".corrupt-") + stamp + "-" + std::to_string(n);
  }
  fs::rename(path, target, ec);
  if (ec) return std::nullopt;
  return target;
}

}  // namespace morlo
