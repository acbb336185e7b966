// designer/actions/list_drag.h — reordering the bottom strip's rows and swatches by dragging them:
// a press arms the drag, the pointer moves the insert gap once it has gone 6 px, the release moves
// the item there. Also the reveal of a freshly made row (scrolled into view, its rename opened),
// which Add, paste and placement share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "designer/actions/selection.h"
#include "designer/model/editor_settings.h"
#include "designer/sprites/hitboxes.h"

namespace morlo::actions {

using model::EditorSettings;

void begin_list_drag(Session& session, int column, std::string_view kind, int index, double mx, double my,
                     std::string_view object_kinds = {});
// Arms a drag for a list_row or rgb_swatch hit; other hits arm nothing. True when armed.
bool arm_list_drag_from_hit(EditorModel& model, EditorSettings& settings, Session& session,
                            const sprites::HitBox& hit, double mx, double my);
// On pointer motion with the button held; true when the lists need a redraw.
bool update_list_drag(Session& session, double mx, double my);
// On release; true when a reorder happened.
bool end_list_drag(EditorModel& model, EditorSettings& settings, Session& session);

// The insert-before gap for a pointer over the rows recorded for a column; `own` when nothing
// decides (no rows recorded, or the pointer between rows).
int list_drag_gap(const std::vector<scene::ListRowEntry>& entries, double mx, double my, int own);

// Every object of the current state gets layer = its place in the state's objects + 1.
void sync_object_layers_from_list(EditorModel& model);
bool reorder_rgb_palette(EditorSettings& settings, int from, int to);

void reveal_bottom_new_row(Session& session, int column, int index, int item_count,
                           std::optional<std::string_view> rename_target = std::nullopt,
                           std::string_view rename_text = {});
void reveal_new_object_in_bottom(EditorModel& model, Session& session, const EditorObject& object);

}  // namespace morlo::actions
