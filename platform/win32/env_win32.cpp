// platform/win32/env_win32.cpp — environment, per-user folders and the program's own path on Windows.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
// The known-folder ids are defined here rather than taken from libuuid.
#include <initguid.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <system_error>

#include "platform/platform.h"

namespace morlo::platform {
namespace fs = std::filesystem;

namespace detail {
// Reads environment variables and locates per-user folders, font folders and the running
// executable, converting between UTF-8 and UTF-16 where strings cross the interface. Folder
// lookups try several sources in turn, and an empty variable counts as missing there, while
// get_env still reports it as an empty string.
std::wstring to_wide(const std::string& text);
std::string from_wide(const std::wstring& text);
}  // namespace detail

namespace {

std::optional<std::wstring> wide_env(const wchar_t* name) {
  // Clears any older error, so that a size of 0 is read as "not found" only when this call said
  // so.
  SetLastError(ERROR_SUCCESS);
  DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::wstring();
  }
  std::wstring value(size, L'\0');
  DWORD got = GetEnvironmentVariableW(name, value.data(), size);
  // The first call counts the terminator and the second does not: "abc" gives size 4, then got 3.
  // If the value grew in between, got is at least size and the result is empty.
  value.resize(got < size ? got : 0);
  return value;
}

std::optional<fs::path> non_empty_env_path(const wchar_t* name) {
  auto value = wide_env(name);
  if (!value || value->empty()) return std::nullopt;
  return fs::path(*value);
}

std::optional<fs::path> known_folder(REFKNOWNFOLDERID id) {
  PWSTR raw = nullptr;
  HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw);
  std::optional<fs::path> out;
  if (SUCCEEDED(hr) && raw != nullptr) out = fs::path(std::wstring(raw));
  // Needed on failure as well; the path was copied above, and freeing null does nothing.
  CoTaskMemFree(raw);
  return out;
}

}  // namespace

std::optional<std::string> get_env(const std::string& name) {
  auto value = wide_env(detail::to_wide(name).c_str());
  if (!value) return std::nullopt;
  return detail::from_wide(*value);
}

std::map<std::string, std::string> environment() {
  std::map<std::string, std::string> out;
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return out;
  // Entries lie end to end, each with its own terminator, and an empty one ends the block.
  for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
    std::wstring item(entry);
    // Entries such as "=C:=C:\work" are the shell's per-drive folders, not variables.
    auto eq = item.find(L'=');
    if (eq == std::wstring::npos || eq == 0) continue;
    // Splits at the first "=", so "A=b=c" gives "A" and "b=c". On a repeated name the first entry
    // stays.
    out.emplace(detail::from_wide(item.substr(0, eq)), detail::from_wide(item.substr(eq + 1)));
  }
  FreeEnvironmentStringsW(block);
  return out;
}

fs::path user_data_dir() {
  if (auto local = non_empty_env_path(L"LOCALAPPDATA")) return *local;
  if (auto folder = known_folder(FOLDERID_LocalAppData)) return *folder;
  return home_dir() / "AppData" / "Local";
}

fs::path home_dir() {
  // USERPROFILE wins over the system's answer, so a changed environment redirects this folder and
  // the fallbacks built on it.
  if (auto profile = non_empty_env_path(L"USERPROFILE")) return *profile;
  if (auto folder = known_folder(FOLDERID_Profile)) return *folder;
  return fs::path(L"C:\\");
}

fs::path desktop_dir() {
  if (auto folder = known_folder(FOLDERID_Desktop)) return *folder;
  return home_dir() / "Desktop";
}

std::vector<fs::path> system_font_dirs() {
  std::vector<fs::path> candidates;
  if (auto fonts = known_folder(FOLDERID_Fonts)) {
    candidates.push_back(*fonts);
  } else if (auto windir = non_empty_env_path(L"WINDIR")) {
    candidates.push_back(*windir / "Fonts");
  }
  // Fonts installed for one user only live in the user's own fonts folder.
  if (auto local = known_folder(FOLDERID_LocalAppData)) candidates.push_back(*local / "Microsoft" / "Windows" / "Fonts");
  std::vector<fs::path> out;
  for (const auto& dir : candidates) {
    std::error_code ec;
    // The error_code form makes an unreadable folder count as absent instead of throwing; the list
    // may end up empty.
    if (fs::is_directory(dir, ec)) out.push_back(dir);
  }
  return out;
}

fs::path executable_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    DWORD got = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (got == 0) return {};
    // A full buffer means the path was cut off, so only a shorter length is accepted. The size
    // doubles from 260 up to 33280, the first size past the limit below, and then an empty path is
    // returned.
    if (got < buffer.size()) {
      buffer.resize(got);
      return fs::path(buffer);
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace morlo::platform
