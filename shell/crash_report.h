// shell/crash_report.h — the client's last word on a failure nothing else caught: a log file under
// the per-user folder, the report on stderr and a message box.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace morlo::shell {

inline constexpr std::string_view START_FAILED_TITLE = "Morlo failed to start";

bool looks_like_vulkan(std::string_view text);
// user_data_dir()/Morlo/logs, or ./Morlo/logs when the per-user folder cannot be had.
std::filesystem::path crash_log_dir();
// The message body: the trimmed detail ("Unknown error" when empty), the driver hint in front when
// the failure is about the graphics stack, cut to 1400 characters, the log line, cut to 1800.
std::string crash_body(std::string_view title, std::string_view detail, std::string_view log_line);

// Writes start_crash.log in `log_dir`, prints the report to stderr and shows the error box. Never
// raises.
void report_fatal(std::string_view title, std::string_view detail, const std::filesystem::path& log_dir);
void report_fatal(std::string_view title, std::string_view detail);

// Makes report_fatal the handler of every failure nothing catches (std::terminate).
void install_sys_hooks();

}  // namespace morlo::shell
