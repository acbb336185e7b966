// designer/interaction/tests/script_runner.h — runs the scripted designer host on a project written
// by a test, with the transcript and the written project kept in test_output/scripts/.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace morlo::interaction::testing {

inline std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ScriptRun {
  std::filesystem::path project, out, transcript;
  bool ok = false;
};

// The paths of a run named `name`: its project file (for the test to write), its output and transcript.
inline ScriptRun script_paths(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(MORLO_TEST_OUTPUT_DIR) / "scripts";
  std::filesystem::create_directories(dir);
  return {dir / (name + "_project.json"), dir / (name + "_out.json"), dir / (name + "_transcript.txt")};
}

// Plays the script (a path below the source tree) on run.project; ok when the host exited with 0.
// A designer folder, when given, is the one the host reads its files from (else a fresh one).
inline void play_script(ScriptRun& run, const std::string& script, const std::filesystem::path& designer_dir = {}) {
  const std::filesystem::path path = std::filesystem::path(MORLO_SOURCE_DIR) / script;
  std::string cmd = std::string("\"") + MORLO_DESIGNER_SCRIPT_PATH + "\" --project \"" + run.project.string() +
                    "\" --script \"" + path.string() + "\" --out \"" + run.out.string() + "\" --transcript \"" +
                    run.transcript.string() + "\"";
  if (!designer_dir.empty()) cmd += " --designer-dir \"" + designer_dir.string() + "\"";
  cmd += " > /dev/null";
  run.ok = std::system(cmd.c_str()) == 0;
}

}  // namespace morlo::interaction::testing
