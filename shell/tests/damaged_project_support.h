// Start-up on a damaged played project: the generated project with lists nested far deeper than any
// reader allows spliced into its text at one place (every other byte as the build wrote it), and a
// program folder of a test's own whose client program plays such a project.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace morlo::shell::test {

inline constexpr std::size_t DAMAGE_LEVELS = 300'000;

struct DamagedProject {
  std::string name;  // for file names and traces
  std::string text;  // empty when the generated project could not be read or spliced
};

// The played project as the build generates it (empty when it cannot be read).
std::string generated_project();

// The generated project, damaged in the model itself (its whole value replaced), in a member of the
// first state ahead of its objects (so the "Client" object comes after it) and in a member of the
// "Client" object.
std::vector<DamagedProject> damaged_projects();
// The generated project with its settings, written after the model, nested that deep: the "Client"
// object reads whole before the damage.
DamagedProject damaged_after_client();

// A folder holding the built client program (a hard link where the file system allows, else a copy:
// the program finds its project beside its own file, not beside a link to it) and
// ui_scenes/client_ui.json with `project_text`; its per-user folder (LOCALAPPDATA) is inside it too.
class ProgramFolder {
 public:
  explicit ProgramFolder(const std::string& project_text);
  std::filesystem::path program() const { return dir_.path() / "morlo"; }
  std::filesystem::path project() const { return dir_.path() / "ui_scenes" / "client_ui.json"; }
  std::filesystem::path home() const { return dir_.path() / "home"; }
  std::filesystem::path start_log() const { return home() / "Morlo" / "logs" / "start_crash.log"; }
  // What the program needs to start signed out without reaching any server.
  std::map<std::string, std::string> env() const;

 private:
  morlo::testing::TempDir dir_;
};

// The failed start as the user meets it: exit code 1, the start-up log beginning "Morlo failed to
// start" and naming the nesting, the same words on the console (`console`, the program's output),
// and the project file (`project`) byte for byte `text`.
void expect_start_refused(int code, const std::string& console, const ProgramFolder& folder,
                          const std::filesystem::path& project, const std::string& text);

}  // namespace morlo::shell::test
