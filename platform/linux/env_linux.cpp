// platform/linux/env_linux.cpp — environment, per-user folders and the program's own path on Linux.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/platform.h"

extern char** environ;

namespace morlo::platform {
namespace fs = std::filesystem;

namespace {

// An environment variable that is set and not empty: an empty value means "not configured" for
// every folder variable this file reads.
std::optional<std::string> non_empty_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// The XDG base folder variables only count when absolute; relative values are to be ignored.
std::optional<fs::path> absolute_env_dir(const char* name) {
  auto value = non_empty_env(name);
  if (!value) return std::nullopt;
  fs::path path(*value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

fs::path config_home() {
  if (auto dir = absolute_env_dir("XDG_CONFIG_HOME")) return *dir;
  return home_dir() / ".config";
}

fs::path xdg_data_home() {
  if (auto dir = absolute_env_dir("XDG_DATA_HOME")) return *dir;
  return home_dir() / ".local" / "share";
}

// Reads XDG_DESKTOP_DIR from user-dirs.dirs: a line such as XDG_DESKTOP_DIR="$HOME/Desktop".
// Only "$HOME/..." and absolute values are honoured, as the format allows nothing else.
std::optional<fs::path> desktop_from_user_dirs() {
  std::ifstream in(config_home() / "user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DESKTOP_DIR=";
  while (std::getline(in, line)) {
    auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) {
      std::string rest = value.substr(5);
      if (!rest.empty() && rest.front() != '/') continue;
      while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
      return rest.empty() ? home_dir() : home_dir() / rest;
    }
    if (!value.empty() && value.front() == '/') return fs::path(value);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> get_env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::map<std::string, std::string> environment() {
  std::map<std::string, std::string> out;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string item(*entry);
    auto eq = item.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    out.emplace(item.substr(0, eq), item.substr(eq + 1));
  }
  return out;
}

fs::path user_data_dir() {
  if (auto local = non_empty_env("LOCALAPPDATA")) return fs::path(*local);
  return xdg_data_home();
}

fs::path home_dir() {
  if (auto home = non_empty_env("HOME")) return fs::path(*home);
  // A service started without HOME still has an entry in the user database.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && *found->pw_dir != '\0') {
    return fs::path(found->pw_dir);
  }
  return fs::path("/");
}

fs::path desktop_dir() {
  if (auto dir = absolute_env_dir("XDG_DESKTOP_DIR")) return *dir;
  if (auto dir = desktop_from_user_dirs()) return *dir;
  return home_dir() / "Desktop";
}

std::vector<fs::path> system_font_dirs() {
  std::vector<fs::path> candidates = {"/usr/share/fonts", "/usr/local/share/fonts", xdg_data_home() / "fonts",
                                      home_dir() / ".fonts"};
  std::vector<fs::path> out;
  for (const auto& dir : candidates) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    bool seen = false;
    for (const auto& kept : out) seen = seen || kept == dir;
    if (!seen) out.push_back(dir);
  }
  return out;
}

fs::path executable_path() {
  std::error_code ec;
  fs::path path = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return path;
  return {};
}

}  // namespace morlo::platform
