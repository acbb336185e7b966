// shell/runtime/project_copy.cpp — the source run's refresh of the local copy of the played project
// from the designer's live save: the save must load before it replaces the copy, and the copy is
// replaced in one step, so a truncated or damaged save never costs the good copy.
#include <system_error>

#include "common/files.h"
#include "common/log.h"
#include "shell/runtime/client_bake.h"
#include "shell/runtime/play_project.h"

namespace morlo::runtime {

namespace {
bool is_regular(const std::filesystem::path& p) {
  std::error_code ec;
  return !p.empty() && std::filesystem::is_regular_file(p, ec);
}
}  // namespace

std::filesystem::path sync_local_copy(const ProjectPaths& paths, std::optional<std::filesystem::path> src) {
  const std::filesystem::path from = src ? *src : (is_regular(paths.live) ? paths.live : paths.local);
  std::filesystem::create_directories(paths.local.parent_path());
  std::error_code ec;
  if (!is_regular(from) || std::filesystem::equivalent(from, paths.local, ec)) return paths.local;
  const auto written = std::filesystem::last_write_time(from);
  const std::optional<std::string> text = read_file(from);
  if (!text) throw std::runtime_error("cannot read " + from.string());
  try {
    check_client_project_text(*text);
  } catch (const std::exception& e) {
    // The caller's load of the refused save reports why, and the local copy stays as it was.
    log_line("client", "designer save not copied (" + from.string() + "): " + e.what());
    return from;
  }
  write_file_atomic(paths.local, *text);
  std::filesystem::last_write_time(paths.local, written);
  return paths.local;
}

}  // namespace morlo::runtime
