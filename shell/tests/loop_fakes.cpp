// See loop_fakes.h.
#include "shell/tests/loop_fakes.h"

namespace morlo::shell::test {

// Sets context.shell_dir to the build's shell folder before building the project path from it, and
// leaves the caller's context changed that way.
std::unique_ptr<runtime::PlayProject> load_played_project(runtime::ClientContext& context) {
  context.shell_dir = std::filesystem::path(MORLO_BINARY_DIR) / "shell";
  return runtime::load_client_model(context.shell_dir / "ui_scenes" / "client_ui.json", context,
                                    {.bake_background = false, .load_covers = false});
}

}  // namespace morlo::shell::test
