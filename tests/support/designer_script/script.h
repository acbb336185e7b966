// tests/support/designer_script/script.h — the scripted host: one model, settings, session, hit list
// and manual clock, and the steps a script may take on them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "designer/actions/conventions.h"
#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "designer/sprites/hitboxes.h"
#include "designer/sprites/session.h"

namespace morlo::designer_script {

// Splits a step into words; a double-quoted word may hold blanks, \" and \x1f.
std::vector<std::string> split_words(std::string_view line);

struct Host {
  model::EditorModel model;
  model::EditorSettings settings;
  sprites::Session session;
  sprites::HitList hits;
  actions::ManualClock clock;
  std::string out_path;  // where `save` writes the project
  bool saved = false;    // a `save` step ran, so the run's end leaves that file as it was

  // Registers the scene's boxes: the empty scene first, then each visible object, topmost last.
  void host_turn();
  void save(const std::string& path);
  // Runs one step; returns false (after printing why) for a step it does not know or cannot read.
  bool run(const std::vector<std::string>& words);
};

}  // namespace morlo::designer_script
