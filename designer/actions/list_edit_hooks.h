// designer/actions/list_edit_hooks.h — the two steps of the bottom lists that the typed-edit
// operations own: committing the open inline edit (every list handler does so before it acts, and
// renames land there) and opening the RGB dialog on a colour with its fade seeded (the RGBs column's
// Add). Those operations install their entries here, so the lists call them without a second copy.
#pragma once

#include <functional>
#include <string_view>

#include "common/color_spec.h"
#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "designer/sprites/session.h"

namespace morlo::actions {

struct ListEditHooks {
  // Closes the open edit and writes its text to its target.
  std::function<void(model::EditorModel&, model::EditorSettings&, sprites::Session&)> commit_edit;
  // Opens the RGB dialog under `target` (also its kind) with `title`, drafted and faded from `color`.
  std::function<void(sprites::Session&, const ColorSpec& color, std::string_view target, std::string_view title)>
      open_rgb;
};

ListEditHooks& list_edit_hooks();

// Commits the open edit, when one is open and a committer is installed.
void commit_open_edit(model::EditorModel& model, model::EditorSettings& settings, sprites::Session& session);

}  // namespace morlo::actions
