// shell/update_helper/helper.h — the update hand-off: wait for the client to exit, copy the staged
// files over the installation (rolling back to the previous files when a copy fails), log each
// step, start the client again and clean up. Everything it acts on arrives as arguments; it never
// runs a shell or any text taken from an update manifest.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace morlo::update_helper {

struct HelperArgs {
  std::filesystem::path install_dir = {};
  std::filesystem::path staging_dir = {};
  std::filesystem::path log_path = {};
  // Written when the copy failed and was rolled back, so that the next start of the client can
  // say so. Empty: none.
  std::filesystem::path failure_file = {};
  platform::ProcessId pid = 0;
  // The client's program, a plain file name inside the installation.
  std::string client_name = {};
  std::chrono::milliseconds poll_interval{1000};
  int retries = 8;
  std::chrono::milliseconds retry_wait{1000};
};

struct ParsedArgs {
  std::optional<HelperArgs> args = {};
  std::string error = {};
};

// Reads "--install DIR --staging DIR --pid N --log FILE --client NAME [--failure-file FILE]
// [--poll-ms N] [--retries N] [--retry-wait-ms N]".
ParsedArgs parse_args(const std::vector<std::string>& argv);

struct CopyOutcome {
  bool ok = false;
  int files = 0;
  std::string error = {};
  // True when a failed copy was undone completely.
  bool rolled_back = false;
};

struct CopyOptions {
  int retries = 8;
  std::chrono::milliseconds retry_wait{1000};
  // Called with each entry's path (relative to the staging folder) before it is copied; lets a
  // test stand in for a virus scanner or another program touching the installation meanwhile.
  std::function<void(const std::filesystem::path&)> before_entry{};
};

// Copies every folder and file of `staging` over `install`. Each file it replaces is first moved
// into `backup`; when any step fails after its retries, the files copied so far are taken out
// again, the moved ones put back and the new folders removed, so the installation is as before.
// `backup` is removed on success, and after a failure only when every moved file went back: a
// previous file that could not be put back stays in `backup`, and the error says where.
CopyOutcome install_staged(const std::filesystem::path& staging, const std::filesystem::path& install,
                           const std::filesystem::path& backup, const CopyOptions& options);

// The folder the replaced files are kept in while copying: beside the staging folder.
std::filesystem::path backup_dir_for(const std::filesystem::path& staging);

// Appends one bare line to the log, creating its folder; failures are ignored.
void append_log(const std::filesystem::path& log_path, const std::string& line);

// The whole hand-off; the process's exit code (0 done, 1 copy failed: undone, or see the error in the log).
int run_helper(const HelperArgs& args);

}  // namespace morlo::update_helper
