// shell/update_helper/main.cpp — entry of morlo-update-helper, started detached by the client's
// updater. Exit codes: 0 update installed, 1 copy failed (undone, or with the files it could
// not put back left in the backup folder), 2 bad arguments.
#include <cstdio>
#include <string>
#include <vector>

#include "shell/update_helper/helper.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

// The arguments as UTF-8; on Windows read from the wide command line, because the narrow one
// loses every character outside the user's code page (user folders often have such names).
std::vector<std::string> utf8_arguments(int argc, char** argv) {
  std::vector<std::string> out;
#ifdef _WIN32
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr) {
    for (int i = 1; i < count; ++i) {
      const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
      std::string text(size > 0 ? static_cast<std::size_t>(size - 1) : 0, '\0');
      if (size > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), size, nullptr, nullptr);
      out.push_back(std::move(text));
    }
    LocalFree(wide);
    return out;
  }
#endif
  for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const morlo::update_helper::ParsedArgs parsed = morlo::update_helper::parse_args(utf8_arguments(argc, argv));
  if (!parsed.args) {
    std::fprintf(stderr, "morlo-update-helper: %s\n", parsed.error.c_str());
    return 2;
  }
  return morlo::update_helper::run_helper(*parsed.args);
}
