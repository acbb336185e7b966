// tests/support/designer_script/script.h — the scripted host: one model, settings, session, hit list
// and manual clock, and the steps a script may take on them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "designer/actions/conventions.h"
#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "designer/sprites/glyphs.h"
#include "designer/sprites/hitboxes.h"
#include "designer/sprites/session.h"
#include "designer/sprites/sprites.h"

namespace morlo::designer_script {

// Splits a step into words; a double-quoted word may hold blanks, \" and \x1f.
std::vector<std::string> split_words(std::string_view line);
// Word i as a number; raises std::invalid_argument when it is missing or no number.
double num(const std::vector<std::string>& words, size_t i);

struct Host {
  model::EditorModel model;
  model::EditorSettings settings;
  sprites::Session session;
  sprites::HitList hits;
  actions::ManualClock clock;
  // The bottom strip as the host draws it, so presses find its rows.
  sprites::TextureBank bank;
  sprites::GlyphBank glyphs{bank};
  sprites::SpriteLists sprites_out;
  bool bottom_drawn = false;

  // Registers the scene's boxes: the empty scene first, then each visible object, topmost last.
  void host_turn();
  // Runs one step; returns false (after printing why) for a step it does not know or cannot read.
  bool run(const std::vector<std::string>& words);
  // The strip is redrawn after a step that marked it (and once at the start).
  void redraw_bottom_if_marked();
  // The bottom-strip steps; `handled` is false for a step that is not one of them.
  bool run_list_step(const std::vector<std::string>& words, bool& handled);
};

}  // namespace morlo::designer_script
