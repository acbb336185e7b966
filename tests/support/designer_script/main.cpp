// tests/support/designer_script/main.cpp — morlo-designer-script: plays a script against a project
// and writes the changed project. Each step is echoed, followed by the console lines it caused and
// the dirty regions it left, which are then cleared as a host would after redrawing.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "common/json.h"
#include "designer/actions/conventions.h"
#include "designer/model/designer_paths.h"
#include "designer/model/project_document.h"
#include "designer/sprites/dirty.h"
#include "tests/support/designer_script/script.h"

namespace {

namespace fs = std::filesystem;

// Runs fn with standard output going to a temporary file and returns what was written.
template <class Fn>
std::string captured(Fn&& fn) {
  // Text buffered before the switch must reach the real output first, or it would land in the
  // temporary file.
  std::fflush(stdout);
  std::FILE* tmp = std::tmpfile();
  // Without a temporary file fn still runs, but its text goes straight to standard output and the
  // returned block lacks it.
  if (!tmp) {
    fn();
    return {};
  }
  const int saved = dup(fileno(stdout));
  dup2(fileno(tmp), fileno(stdout));
  fn();
  // This flush has to come before the old descriptor is put back, otherwise the last buffered
  // lines of fn would miss the file.
  std::fflush(stdout);
  dup2(saved, fileno(stdout));
  close(saved);
  std::string out;
  // The duplicated descriptor shares its file position with tmp, which now stands after the
  // written text, so reading has to start over from the front.
  std::rewind(tmp);
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, tmp)) > 0;) out.append(buf, n);
  std::fclose(tmp);
  return out;
}

fs::path fresh_temp_dir() {
  std::string pattern = (fs::temp_directory_path() / "morlo-designer-script-XXXXXX").string();
  // mkdtemp replaces the X's inside the string itself, so pattern holds the real folder name
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  return pattern;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Plays a designer script against a project"};
  std::string project, script, out, transcript, designer_dir;
  bool empty = false;
  auto* project_opt = app.add_option("--project", project, "project file to start from");
  auto* empty_opt = app.add_flag("--empty", empty, "start from an empty project (no states)");
  project_opt->excludes(empty_opt);
  bool layout = false;
  app.add_flag("--layout", layout, "print the host's fixed layout of boxes and stop");
  app.add_option("--script", script, "script file");
  app.add_option("--out", out, "where the changed project is written");
  app.add_option("--transcript", transcript, "also write the transcript here");
  app.add_option("--designer-dir", designer_dir, "the designer folder (default: a fresh temporary one)");
  CLI11_PARSE(app, argc, argv);
  // --layout runs no steps and writes no project, so it needs none of the files asked for here and
  // below.
  if (!layout && (script.empty() || out.empty())) {
    std::cerr << "--script and --out are needed\n";
    return 2;
  }
  if (project.empty() && !empty && !layout) {
    std::cerr << "one of --project FILE or --empty is needed\n";
    return 2;
  }

  try {
    morlo::model::set_designer_dir(designer_dir.empty() ? fresh_temp_dir() : fs::path(designer_dir));
    morlo::designer_script::Host host;
    host.out_path = out;
    if (!project.empty()) {
      std::ifstream in(project, std::ios::binary);
      if (!in) throw std::runtime_error("cannot read " + project);
      std::stringstream text;
      text << in.rdbuf();
      morlo::model::ProjectContent content = morlo::model::project_from_dict(morlo::model::parse_project_text(text.str()));
      host.model = std::move(content.model);
      host.settings = std::move(content.settings);
    } else {
      // An empty project has no states: the designer stands at the forest root.
      host.model.states.clear();
      host.model.state_path.clear();
      host.model.current_state_index = -1;
    }
    // The clock lives in host and is installed by pointer; the script's "wait" steps are what
    // advance it.
    morlo::actions::install_clock(&host.clock);
    if (layout) {
      // With panels off, host_turn stops after registering its own boxes, which are all that
      // layout_text prints.
      host.draw_panels = false;
      host.host_turn();
      std::cout << host.layout_text();
      return 0;
    }

    std::ifstream steps(script);
    if (!steps) throw std::runtime_error("cannot read " + script);
    std::string all;
    bool ok = true;
    // One turn before the first step, so that a script can start with a press and find boxes to
    // hit.
    host.host_turn();
    for (std::string line; std::getline(steps, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Only a # in the first column is skipped here. An indented comment is echoed, then splits
      // into no words and counts as a successful step.
      if (line.empty() || line[0] == '#') continue;
      std::string block = "> " + line + "\n";
      block += captured([&] {
        // run stands left of the &&, so steps after a failed one are still played while ok stays
        // false.
        ok = host.run(morlo::designer_script::split_words(line)) && ok;
        // The turn comes before the marks are read and cleared, because its redraws depend on the
        // marks the step left.
        host.host_turn();
      });
      const auto dirty = morlo::sprites::expand(host.session.dirty);
      std::vector<std::string> flags(dirty.begin(), dirty.end());
      if (!flags.empty()) block += "  dirty " + morlo::actions::format_list(flags) + "\n";
      morlo::sprites::clear_dirty(host.session);
      std::fwrite(block.data(), 1, block.size(), stdout);
      all += block;
    }
    morlo::actions::install_clock(nullptr);

    // A script with its own "save" step has already written the file, and changes made after that
    // step are not written again.
    if (!host.saved) host.save(out);
    if (!transcript.empty()) {
      const fs::path tp(transcript);
      if (tp.has_parent_path()) fs::create_directories(tp.parent_path());
      std::ofstream(tp) << all;
    }
    // The exit code is 1 when a step failed or an exception ended the run, and 2 when needed
    // options are missing.
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "morlo-designer-script: " << e.what() << "\n";
    return 1;
  }
}
