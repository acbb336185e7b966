// designer/actions/layers_edits.h — the Layers dialog's logic: copying a colour-layer stack (of a
// create default, an object, a textbox's border or underline, or a list's title button) into the
// session's drafts, changing its count, writing it back on OK, and putting an object back on Cancel.
//
// Object targets carry the object's key; a bare name still resolves. An object target whose object
// is gone at OK writes nothing.
#pragma once

#include <optional>
#include <string_view>

#include "designer/actions/selection.h"
#include "designer/model/editor_settings.h"

namespace morlo::actions {

// A count read whole (halves to even), the default when unreadable, held to 1..12.
int safe_layer_count(std::optional<double> value, int fallback = 1);
ColorSpec copy_layer_entry(const ColorSpec& entry);

void open_layers(Session& session, model::EditorSettings& settings, std::string_view kind);
// shape_override: empty or one of "triangle", "rectangle", "textbox", "underline".
void open_layers_object(Session& session, EditorObject& object, model::EditorSettings& settings,
                        std::string_view shape_override = {});
// which: "rect" or "tri".
void open_layers_list_btn(Session& session, EditorObject& list, std::string_view which);

void resize_layers_draft(Session& session, std::optional<double> n);
void load_layers_draft(Session& session, model::EditorSettings& settings, std::string_view shape, EditorObject* object);
void apply_layers(Session& session, model::EditorSettings& settings, EditorModel* model);
void cancel_layers(Session& session, EditorModel* model);
void sync_object_layers(EditorObject& object, int n);

}  // namespace morlo::actions
