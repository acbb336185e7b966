// designer/actions/edit_commit.h — the one place where a typed value reaches its target: the table of
// edit targets (number slots; names of games, states, conditions, variables and objects; a scene
// textbox's text; selected-object fields; dialog drafts; Settings fields; Create parameters) and the
// commit that closes the inline edit and writes its text there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "designer/actions/selection.h"
#include "designer/model/editor_settings.h"

namespace morlo::actions {

// Closes the open edit and writes its text into its target; nothing without an open edit. A target
// that names nothing is closed with its text dropped and nothing marked.
void commit_edit(EditorModel& model, model::EditorSettings& settings, Session& session);

// Opens the live edit of a scene textbox's text, the caret under the click (at the end without one).
// Commits nothing: callers commit first.
void begin_scene_textbox_edit(Session& session, EditorObject& object, EditorModel* model = nullptr,
                              std::optional<double> click_x = std::nullopt);

// The first three entries of a colour; and a 0..255 triple stored as 0..1 into the settings'
// colour field of that name (false for a name that is no colour field). Offered to the host.
Rgb rgb01(const Rgb& color);
bool set_rgb01(model::EditorSettings& settings, std::string_view attr, const scene::Rgb255& rgb255);

}  // namespace morlo::actions
