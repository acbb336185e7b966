// tests/support/designer_script/script.h — the scripted host: one model, settings, session, hit list
// and manual clock, and the steps a script may take on them.
#pragma once

#include <memory>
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

// Splits a step into words; a double-quoted word may hold blanks, \" and \x1f; an unquoted word
// starting with # begins a comment that runs to the end of the line.
std::vector<std::string> split_words(std::string_view line);
// Word i as a number; raises std::invalid_argument when it is missing or no number.
double num(const std::vector<std::string>& words, size_t i);

struct Host {
  model::EditorModel model;
  model::EditorSettings settings;
  sprites::Session session;
  sprites::HitList hits;
  actions::ManualClock clock;
  std::string out_path;  // where `save` writes the project
  bool saved = false;    // a `save` step ran, so the run's end leaves that file as it was
  // The bottom strip as the host draws it, so presses find its rows.
  sprites::TextureBank bank;
  sprites::GlyphBank glyphs{bank};
  sprites::SpriteLists sprites_out;
  bool bottom_drawn = false;
  bool draw_panels = true;                     // the strip and dialogs are drawn by their drawers
  std::vector<sprites::HitBox> script_boxes;   // boxes a `box` step added, kept over host turns

  // Registers the host's own regions from its fixed layout (top bar, Create cells, the primary's
  // rows, number slots, paste and bind buttons, the scene's empty and object boxes, topmost last),
  // then redraws the strip when "states" is marked and the open dialog when "modal" is, so their
  // boxes lie on top. The first turn draws the strip whatever is marked.
  void host_turn();
  // The host's boxes, one "kind id x0 y0 x1 y1" line each.
  std::string layout_text() const;
  void save(const std::string& path);
  // Runs one step; returns false (after printing why) for a step it does not know or cannot read.
  bool run(const std::vector<std::string>& words);
  // The strip is redrawn after a step that marked it (and once at the start).
  void redraw_bottom_if_marked();
  // The bottom-strip steps; `handled` is false for a step that is not one of them.
  bool run_list_step(const std::vector<std::string>& words, bool& handled);
};

}  // namespace morlo::designer_script
