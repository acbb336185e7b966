// platform/win32/process_win32.cpp — child processes on Windows: detached starts through
// CreateProcessW (never the command interpreter), their ends, and opening web addresses.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "common/log.h"
#include "platform/platform.h"
#include "platform/url_opening.h"

namespace morlo::platform {
namespace fs = std::filesystem;

namespace detail {
std::wstring to_wide(const std::string& text);
std::string from_wide(const std::wstring& text);
std::string error_text(unsigned long code);
}  // namespace detail

namespace {

// Children started here. The process handle is kept until the child's end is seen, so its id
// cannot be handed to another process meanwhile and its exit code stays readable.
struct ChildRegistry {
  struct Child {
    HANDLE process = nullptr;
    bool finished = false;
    std::optional<int> exit_code{};
  };
  std::mutex mutex;
  std::unordered_map<DWORD, Child> children;
};

ChildRegistry& registry() {
  static auto* instance = new ChildRegistry;
  return *instance;
}

// Under the registry's lock: notes the child's end when its handle is signalled within `wait`.
void check_child(ChildRegistry::Child& child, DWORD wait) {
  if (child.finished || child.process == nullptr) return;
  if (WaitForSingleObject(child.process, wait) != WAIT_OBJECT_0) return;
  DWORD code = 0;
  if (GetExitCodeProcess(child.process, &code)) child.exit_code = static_cast<int>(code);
  CloseHandle(child.process);
  child.process = nullptr;
  child.finished = true;
}

bool valid_id(ProcessId pid) { return pid > 0 && pid <= static_cast<ProcessId>(0xFFFFFFFFu); }

std::wstring lower(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// A bare program name is looked up on PATH only (not the working folder), with ".exe" added when
// it has no extension.
std::optional<fs::path> find_on_path(const fs::path& name) {
  auto path_value = get_env("PATH");
  if (!path_value) return std::nullopt;
  std::wstring list = detail::to_wide(*path_value);
  std::size_t start = 0;
  while (start <= list.size()) {
    auto end = list.find(L';', start);
    if (end == std::wstring::npos) end = list.size();
    std::wstring dir = list.substr(start, end - start);
    if (!dir.empty()) {
      fs::path candidate = fs::path(dir) / name;
      if (!name.has_extension()) candidate += L".exe";
      std::error_code ec;
      if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

// "NAME=value\0...\0\0", sorted by name without regard to case as CreateProcess expects.
std::wstring environment_block(const std::map<std::string, std::string>& env) {
  std::vector<std::pair<std::wstring, std::wstring>> items;
  for (const auto& [name, value] : env) items.emplace_back(detail::to_wide(name), detail::to_wide(value));
  std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
    return CompareStringOrdinal(a.first.c_str(), -1, b.first.c_str(), -1, TRUE) == CSTR_LESS_THAN;
  });
  std::wstring block;
  for (const auto& [name, value] : items) {
    block += name;
    block += L'=';
    block += value;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

}  // namespace

ProcessId current_process_id() { return static_cast<ProcessId>(GetCurrentProcessId()); }

bool process_alive(ProcessId pid) {
  if (!valid_id(pid)) return false;
  auto id = static_cast<DWORD>(pid);
  {
    std::lock_guard lock(registry().mutex);
    auto found = registry().children.find(id);
    if (found != registry().children.end()) {
      check_child(found->second, 0);
      return !found->second.finished;
    }
  }
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id);
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;  // exists, but not ours to open
  bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

SpawnResult spawn_detached(const SpawnOptions& options) {
  SpawnResult result;
  std::string shown = detail::from_wide(options.program.wstring());
  if (options.program.empty()) {
    result.error = "no program given";
    return result;
  }
  if (!options.working_dir.empty()) {
    std::error_code ec;
    if (!fs::is_directory(options.working_dir, ec)) {
      result.error = "working folder not found: " + detail::from_wide(options.working_dir.wstring());
      return result;
    }
  }
  fs::path program = options.program;
  if (!program.has_parent_path()) {
    auto found = find_on_path(program);
    if (!found) {
      result.error = "cannot start " + shown + ": not found on PATH";
      return result;
    }
    program = *found;
  } else if (program.is_relative()) {
    std::error_code ec;
    program = fs::absolute(program, ec);
  }
  // Batch files run through the command interpreter, which re-reads the arguments with rules no
  // quoting survives; nothing here starts one.
  std::wstring extension = lower(program.extension().wstring());
  if (extension == L".bat" || extension == L".cmd") {
    result.error = "cannot start " + shown + ": batch files are not started";
    return result;
  }

  std::vector<std::string> argv = {detail::from_wide(program.wstring())};
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  std::wstring command_line = detail::to_wide(windows_command_line(argv));
  std::wstring application = program.wstring();
  std::wstring folder = options.working_dir.empty() ? std::wstring() : options.working_dir.wstring();
  std::wstring env_block = options.env.empty() ? std::wstring() : environment_block(options.env);

  DWORD flags = CREATE_UNICODE_ENVIRONMENT;
  if (options.new_process_group) flags |= CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  BOOL started = CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr,
                                FALSE,  // no handle crosses over, so no lock or pipe stays held by the child
                                flags, env_block.empty() ? nullptr : env_block.data(),
                                folder.empty() ? nullptr : folder.c_str(), &startup, &info);
  if (!started) {
    result.error = "cannot start " + shown + ": " + detail::error_text(GetLastError());
    return result;
  }
  CloseHandle(info.hThread);
  {
    std::lock_guard lock(registry().mutex);
    auto& child = registry().children[info.dwProcessId];
    if (child.process != nullptr) CloseHandle(child.process);
    child = ChildRegistry::Child{.process = info.hProcess};
  }
  result.ok = true;
  result.pid = static_cast<ProcessId>(info.dwProcessId);
  return result;
}

std::optional<int> wait_for_exit(ProcessId pid, std::chrono::milliseconds timeout) {
  if (!valid_id(pid)) return std::nullopt;
  auto id = static_cast<DWORD>(pid);
  HANDLE process = nullptr;
  {
    std::lock_guard lock(registry().mutex);
    auto found = registry().children.find(id);
    if (found == registry().children.end()) return std::nullopt;
    check_child(found->second, 0);
    if (found->second.finished) return found->second.exit_code;
    // Wait on a copy of the handle so the registry is not locked meanwhile.
    if (!DuplicateHandle(GetCurrentProcess(), found->second.process, GetCurrentProcess(), &process, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
      return std::nullopt;
    }
  }
  auto ms = timeout.count() < 0 ? 0 : std::min<long long>(timeout.count(), INFINITE - 1);
  WaitForSingleObject(process, static_cast<DWORD>(ms));
  CloseHandle(process);
  std::lock_guard lock(registry().mutex);
  auto found = registry().children.find(id);
  if (found == registry().children.end()) return std::nullopt;
  check_child(found->second, 0);
  if (!found->second.finished) return std::nullopt;
  return found->second.exit_code;
}

bool open_url(const std::string& url) {
  if (!detail::is_web_address(url)) {
    log_line("platform", "refused to open an address that is not http or https");
    return false;
  }
  if (auto answer = detail::open_with_installed_opener(url)) return *answer;
  std::wstring wide = detail::to_wide(url);
  auto code = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (code <= 32) {
    log_line("platform", "cannot open the address: shell error " + std::to_string(code));
    return false;
  }
  return true;
}

}  // namespace morlo::platform
