// platform/platform.h — the portable layer: the few things the client needs from the operating
// system, behind one header. platform/linux/ (X11, POSIX) and platform/win32/ implement it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace morlo::platform {

// ---- Environment and folders ----------------------------------------------------------------

std::optional<std::string> get_env(const std::string& name);
// The whole environment of this process, name to value.
std::map<std::string, std::string> environment();

// The per-user data folder the client keeps its files under ("Morlo" is appended by callers):
// LOCALAPPDATA when it is set (on every platform, so tests can isolate themselves); otherwise
// %LOCALAPPDATA% on Windows and $XDG_DATA_HOME or ~/.local/share on Linux.
std::filesystem::path user_data_dir();
// The user's home folder and its Desktop folder.
std::filesystem::path home_dir();
std::filesystem::path desktop_dir();
// The folders system fonts live in: the Windows fonts folder, or on Linux /usr/share/fonts,
// /usr/local/share/fonts and the user's font folders (those that exist).
std::vector<std::filesystem::path> system_font_dirs();
// The running program's own file.
std::filesystem::path executable_path();

// ---- Processes ------------------------------------------------------------------------------

using ProcessId = std::int64_t;

ProcessId current_process_id();
// True while the process with this id exists (and is not a finished child awaiting collection).
bool process_alive(ProcessId pid);

struct SpawnOptions {
  std::filesystem::path program;
  std::vector<std::string> args;            // arguments after the program, passed as they are (no shell)
  std::filesystem::path working_dir;        // empty: the caller's
  std::map<std::string, std::string> env;   // the child's whole environment; empty: the caller's
  bool new_process_group = true;            // detached from the caller's console and signals
};

struct SpawnResult {
  bool ok = false;
  ProcessId pid = 0;
  std::string error;
};

// Starts a program detached, never through a shell.
SpawnResult spawn_detached(const SpawnOptions& options);
// Waits up to `timeout` for a process this program started to end; its exit code, or absent.
std::optional<int> wait_for_exit(ProcessId pid, std::chrono::milliseconds timeout);

// Opens an address in the system browser (xdg-open with an argument list on Linux, the shell's
// open on Windows). False when it could not be started.
bool open_url(const std::string& url);

// ---- Files shared between processes ---------------------------------------------------------

// An exclusive lock on "<path>.lock", held for the object's life; several windows of the client
// change the same files under it. Blocks until the lock is had.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return handle_ != invalid_handle(); }

 private:
  static std::intptr_t invalid_handle() { return -1; }
  std::intptr_t handle_ = -1;
};

// ---- Desktop --------------------------------------------------------------------------------

// Shows a modal error message (a message box on Windows; on Linux the message goes to standard
// error and, when a display is there, to a small dialog when one of the usual tools is installed).
void show_error_box(const std::string& title, const std::string& text);

// The keyboard's auto-repeat: delay before the first repeat and the interval between repeats.
struct KeyRepeat {
  int delay_ms = 500;
  int interval_ms = 33;
};
KeyRepeat keyboard_repeat();

}  // namespace morlo::platform
