// designer/model/designer_paths.cpp — the designer's folder and the fixed names inside it.
#include "designer/model/designer_paths.h"

#include <system_error>
#include <utility>

#include "platform/platform.h"

namespace morlo::model {

namespace fs = std::filesystem;

namespace {

// Every path here hangs off one folder, the one a host has set or else the executable's own, and
// is built afresh on each call, so set_designer_dir also moves the paths asked for later.
std::optional<fs::path>& chosen_dir() {
  static std::optional<fs::path> dir;
  return dir;
}

}  // namespace

fs::path designer_dir() {
  if (chosen_dir()) return *chosen_dir();
  return platform::executable_path().parent_path();
}

void set_designer_dir(fs::path dir) { chosen_dir() = std::move(dir); }

fs::path default_save_path() { return designer_dir() / "editor_save.json"; }

fs::path games_root() { return designer_dir() / "games"; }

std::optional<fs::path> legacy_scene_file() {
  std::error_code ec;
  // The error_code overloads make a missing folder end the loop instead of throwing.
  for (fs::directory_iterator it(designer_dir(), ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().stem() == "scene_objects" && it->is_regular_file(ec)) return it->path();
  }
  return std::nullopt;
}

}  // namespace morlo::model
