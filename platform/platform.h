// platform/platform.h — the portable layer: the few things the client needs from the operating
// system, behind one header. platform/linux/ (X11, POSIX) and platform/win32/ implement it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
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
  std::filesystem::path program{};
  std::vector<std::string> args{};          // arguments after the program, passed as they are (no shell)
  std::filesystem::path working_dir{};      // empty: the caller's
  std::map<std::string, std::string> env{}; // the child's whole environment; empty: the caller's
  bool new_process_group = true;            // detached from the caller's console and signals
};

struct SpawnResult {
  bool ok = false;
  ProcessId pid = 0;
  std::string error{};
};

// Starts a program detached, never through a shell. A program path with a folder part that is
// relative is taken from the caller's working folder (not the child's); a bare name is looked up
// on the caller's PATH. On Linux the child's standard input is the null device and it shares
// standard output and error; on Windows a detached child has no console. No other handle crosses
// over, so a child never keeps this process's file locks alive. Windows batch files (".bat",
// ".cmd") are refused: the command interpreter re-reads their arguments past any quoting. A
// child's end is collected in the background, so process_alive turns false when it finishes.
SpawnResult spawn_detached(const SpawnOptions& options);
// Waits up to `timeout` for a process this program started with spawn_detached to end. Its exit
// code (128 + the signal number when a signal ended it on Linux; Windows codes such as 0xC0000005
// come out negative), or absent on time-out and, at once, for a process this program did not
// start (use process_alive for those).
std::optional<int> wait_for_exit(ProcessId pid, std::chrono::milliseconds timeout);

// The command line that hands `argv` (argv[0] the program) to a Windows program unchanged, quoted
// as the C runtime and CommandLineToArgvW split it: spaces, tabs and quotes inside an argument
// and backslashes before a quote survive. The program is quoted whole, as it may hold no quote.
inline std::string windows_command_line(const std::vector<std::string>& argv) {
  std::string line;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (i > 0) line += ' ';
    if (i == 0) {
      line += '"' + arg + '"';
      continue;
    }
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
      line += arg;
      continue;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (char c : arg) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      // Backslashes double only where a quote follows them.
      line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
      backslashes = 0;
      line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
  }
  return line;
}

// Opens an address in the system browser (xdg-open with an argument list on Linux, the shell's
// open on Windows). Only "http://" and "https://" addresses are opened: the shell's open of any
// other text can start a program. False when refused or when the opener could not be started.
// Callers narrow this further (the checkout opens only https pages).
bool open_url(const std::string& url);

// Replaces what open_url starts once an address has passed its check (tests install a recorder
// so that no browser opens); an empty opener restores the system's. Its answer is open_url's.
using UrlOpener = std::function<bool(const std::string& url)>;
void set_url_opener(UrlOpener opener);

// ---- Files shared between processes ---------------------------------------------------------

// An exclusive lock on "<path>.lock", held for the object's life; several windows of the client
// change the same files under it. Blocks until the lock is had. Two objects on one path exclude each
// other within one process too. The lock file's folder is made when missing; held() is false when
// the lock file cannot be opened at all (callers then go on unlocked or give up, as they choose).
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
// On Linux the dialog is modal too: the call returns when it is closed.
void show_error_box(const std::string& title, const std::string& text);

// Replaces what show_error_box does (tests install a recorder so that no dialog blocks them); an
// empty handler restores the system's box.
using ErrorBoxHandler = std::function<void(const std::string& title, const std::string& text)>;
void set_error_box_handler(ErrorBoxHandler handler);

// The system's open-file dialog: a title and the file-type choices, each a name and its patterns
// ("*.png"); "*.*" stands for every file. It blocks the caller until it closes.
struct FileTypeFilter {
  std::string name{};
  std::vector<std::string> patterns{};
};
struct OpenFileDialog {
  std::string title{};
  std::vector<FileTypeFilter> filters{};
};
enum class DialogOutcome { Chosen, Cancelled, Failed };
struct OpenFileResult {
  DialogOutcome outcome = DialogOutcome::Cancelled;
  std::filesystem::path path{};  // when chosen
  std::string error{};           // when failed
};
// GetOpenFileNameW on Windows; zenity on Linux (started with an argument list, never a shell),
// a missing zenity being a failure.
OpenFileResult open_file_dialog(const OpenFileDialog& dialog);

// Replaces the system's dialog (tests install one that answers at once); an empty handler
// restores it.
using OpenFileHandler = std::function<OpenFileResult(const OpenFileDialog& dialog)>;
void set_open_file_handler(OpenFileHandler handler);

// The keyboard's auto-repeat: delay before the first repeat and the interval between repeats.
struct KeyRepeat {
  int delay_ms = 500;
  int interval_ms = 33;
};
// X11's auto-repeat rate on Linux, read once per process as it needs a display connection (the
// defaults without a display); the system parameters on Windows, read at each call.
KeyRepeat keyboard_repeat();

// The Windows keyboard settings as timings: the delay setting 0..3 is 250 ms steps from 250 ms,
// the speed setting 0..31 runs from 2.5 to 30 repeats a second. Values outside are clamped.
inline KeyRepeat key_repeat_from_windows_settings(int delay_setting, unsigned speed_setting) {
  int delay = delay_setting < 0 ? 0 : (delay_setting > 3 ? 3 : delay_setting);
  unsigned speed = speed_setting > 31 ? 31 : speed_setting;
  double rate = 2.5 + static_cast<double>(speed) / 31.0 * 27.5;
  if (rate < 2.5) rate = 2.5;
  return KeyRepeat{.delay_ms = 250 + 250 * delay,
                   .interval_ms = static_cast<int>(1000.0 / rate + 0.5)};
}

}  // namespace morlo::platform
