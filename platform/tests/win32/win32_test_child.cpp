// platform/tests/win32/win32_test_child.cpp — the program the Windows tests start. Its first argument
// picks a part:
//   exit CODE            ends with that exit code (0x... accepted)
//   echo OUT ARG...      writes its arguments as the C runtime and CommandLineToArgvW read them, its
//                        working folder and MORLO_ECHO to OUT (JSON)
//   lock PATH DIR        takes the FileLock on PATH, writes DIR/locked, waits for DIR/release
//   hold FILE DIR        opens FILE sharing reading only, writes DIR/holding, waits for DIR/release,
//                        closes it, then waits for DIR/quit
// Anything else makes it a stand-in client: it appends one JSON line (arguments, working folder, the
// version in the version.json beside it) to the file in MORLO_WIN32_CHILD_REPORT and waits until the
// file in MORLO_WIN32_CHILD_EXIT_FILE exists. Every wait ends after a minute, so a failed test leaves
// nothing running.
#include "platform/tests/win32/win32_test_support.h"
#include <shellapi.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/files.h"
#include "common/json.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

using morlo::win32_testing::utf8;
using morlo::win32_testing::utf8_path;

std::vector<std::string> wide_arguments() {
  std::vector<std::string> out;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return out;
  for (int i = 0; i < count; ++i) out.push_back(utf8(std::wstring(wide[i])));
  LocalFree(wide);
  return out;
}

void touch(const fs::path& path) { std::ofstream(path, std::ios::binary) << "x"; }

bool wait_for_file(const fs::path& path) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  std::error_code ec;
  while (!fs::exists(path, ec)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

int echo(int argc, char** argv, const std::vector<std::string>& args) {
  morlo::Json crt = morlo::Json::array();
  for (int i = 3; i < argc; ++i) crt.push_back(argv[i]);
  morlo::Json shell = morlo::Json::array();
  for (std::size_t i = 3; i < args.size(); ++i) shell.push_back(args[i]);
  const auto value = morlo::platform::get_env("MORLO_ECHO");
  morlo::write_json_atomic(utf8_path(args[2]), {{"crt", crt},
                                              {"shell", shell},
                                              {"cwd", utf8(fs::current_path())},
                                              {"env", value ? morlo::Json(*value) : morlo::Json(nullptr)}});
  return 0;
}

int client(const std::vector<std::string>& args) {
  const fs::path own_dir = morlo::platform::executable_path().parent_path();
  morlo::Json version = nullptr;
  const morlo::JsonFileRead read = morlo::read_json_file(own_dir / "version.json");
  if (read.ok && read.value.is_object() && read.value.contains("version")) version = read.value["version"];
  morlo::Json rest = morlo::Json::array();
  for (std::size_t i = 1; i < args.size(); ++i) rest.push_back(args[i]);
  if (const auto report = morlo::platform::get_env("MORLO_WIN32_CHILD_REPORT")) {
    const morlo::Json line = {{"args", rest}, {"cwd", utf8(fs::current_path())}, {"version", version}};
    std::ofstream(utf8_path(*report), std::ios::app | std::ios::binary) << morlo::dump_json(line, -1) << '\n';
  }
  if (const auto exit_file = morlo::platform::get_env("MORLO_WIN32_CHILD_EXIT_FILE")) wait_for_file(utf8_path(*exit_file));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = wide_arguments();
  const std::string part = args.size() > 1 ? args[1] : std::string();
  if (part == "exit" && args.size() > 2) {
    ExitProcess(static_cast<UINT>(std::strtoul(args[2].c_str(), nullptr, 0)));
  }
  if (part == "echo" && args.size() > 2) return echo(argc, argv, args);
  if (part == "lock" && args.size() > 3) {
    morlo::platform::FileLock lock(utf8_path(args[2]));
    if (!lock.held()) return 3;
    touch(utf8_path(args[3]) / "locked");
    return wait_for_file(utf8_path(args[3]) / "release") ? 0 : 4;
  }
  if (part == "hold" && args.size() > 3) {
    HANDLE file = CreateFileW(utf8_path(args[2]).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    touch(utf8_path(args[3]) / "holding");
    const bool released = wait_for_file(utf8_path(args[3]) / "release");
    CloseHandle(file);
    return released && wait_for_file(utf8_path(args[3]) / "quit") ? 0 : 4;
  }
  return client(args);
}
