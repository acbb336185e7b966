// shell/crash_report.cpp — see crash_report.h.
#include "shell/crash_report.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>

#include "platform/platform.h"

namespace morlo::shell {

namespace {

// Turns a fatal failure into a log file, a stderr message and an error box. Once
// install_sys_hooks() has run, an uncaught exception reaches terminate_handler, which extracts its
// text and calls report_fatal. That logs the whole trimmed detail, then has crash_body build the
// shortened text for display. Logging and the box each swallow their own exceptions, so one
// failing does not stop the rest.
std::string_view trim(std::string_view s) {
  auto ws = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

// Cuts to `n` characters, never inside a UTF-8 sequence.
std::string cut(std::string s, std::size_t n) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Continuation bytes (10xxxxxx) are not counted, so a cut falls only where a character starts.
    // With "aéb" and n = 2, the b at byte 3 finds chars == 2, and the three bytes of "aé" remain.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (chars == n) {
      s.resize(i);
      return s;
    }
    ++chars;
  }
  return s;
}

#ifdef _WIN32
constexpr std::string_view VULKAN_HINT =
    "Morlo needs a Vulkan graphics driver.\nUpdate Windows and your GPU driver (Intel / NVIDIA / AMD or the "
    "laptop maker), then try again.\n\n";
#else
constexpr std::string_view VULKAN_HINT =
    "Morlo needs a Vulkan graphics driver.\nInstall your distribution's Vulkan driver for your GPU (Mesa for "
    "Intel and AMD, or the NVIDIA driver) and the Vulkan loader, then try again.\n\n";
#endif

void terminate_handler() {
  std::string detail = "Unknown error";
  if (auto current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      detail = e.what();
    } catch (...) {
    }
  }
  report_fatal(START_FAILED_TITLE, detail);
  // Ends the process without running static destructors or atexit handlers.
  std::_Exit(1);
}

}  // namespace

bool looks_like_vulkan(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  constexpr std::array<std::string_view, 5> marks = {"vulkan", "vkcreate", "vkenumerate", "vulkan-1", "libvulkan"};
  return std::any_of(marks.begin(), marks.end(), [&](std::string_view m) { return lower.find(m) != std::string::npos; });
}

std::filesystem::path crash_log_dir() {
  std::filesystem::path base;
  try {
    base = platform::user_data_dir();
  } catch (...) {
  }
  // A failed or empty lookup falls back to Morlo/logs under the working directory.
  if (base.empty()) base = ".";
  return base / "Morlo" / "logs";
}

std::string crash_body(std::string_view title, std::string_view detail_in, std::string_view log_line) {
  std::string detail(trim(detail_in));
  if (detail.empty()) detail = "Unknown error";
  std::string joined = std::string(title) + "\n" + detail;
  std::string body = looks_like_vulkan(joined) ? std::string(VULKAN_HINT) + detail : detail;
  // Cutting before the log line is added keeps the path visible: a 3000-character detail shrinks
  // to 1400, leaving 400 characters for the path within the final 1800.
  body = cut(std::move(body), 1400);
  body += log_line;
  return cut(std::move(body), 1800);
}

void report_fatal(std::string_view title, std::string_view detail_in, const std::filesystem::path& log_dir) {
  try {
    std::string detail(trim(detail_in));
    if (detail.empty()) detail = "Unknown error";
    std::string log_line;
    try {
      std::filesystem::create_directories(log_dir);
      const auto file = log_dir / "start_crash.log";
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << title << "\n\n" << detail << "\n";
      out.close();
      // Checked after close(), so a failed final flush counts too, and the message names the log
      // only if it was written.
      if (out) log_line = "\n\nLog: " + file.string();
    } catch (...) {
    }
    const std::string body = crash_body(title, detail, log_line);
    // The title is a string_view and may lack a terminating null, hence the explicit length.
    std::fprintf(stderr, "%.*s\n%s\n", static_cast<int>(title.size()), title.data(), body.c_str());
    std::fflush(stderr);
    try {
      platform::show_error_box(std::string(title), body);
    } catch (...) {
    }
  } catch (...) {
  }
}

void report_fatal(std::string_view title, std::string_view detail) { report_fatal(title, detail, crash_log_dir()); }

void install_sys_hooks() { std::set_terminate(&terminate_handler); }

}  // namespace morlo::shell
