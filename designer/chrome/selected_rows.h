// designer/chrome/selected_rows.h — the Create Object panel's rows for the current selection: the
// bind row, one style row per selected object with the chips of its variable gate, the Under row of
// an underlined textbox, a short generic row for every other kind, and the closing "(+N more
// selected)" line when the selection has more objects than row slots.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "designer/chrome/chrome_records.h"
#include "designer/chrome/create_grid.h"
#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "designer/scene/text_edit.h"

namespace morlo::chrome::detail {

struct SelectedEntry {
  std::string name;  // as the selection holds it
  model::EditorObject* object = nullptr;
  bool primary = false;
};

// The primary selection first (when it is found), then the multi-selection's names in ascending
// order, each object once; names that find no object are left out.
std::vector<SelectedEntry> selected_names_ordered(model::EditorModel& model, const ChromeState& state);

// Returns the row slots used: the bind row, the object rows, the Under rows and the closing line.
int draw_selected_object_rows(ChromeDrawLists& lists, model::EditorModel& model, const model::EditorSettings& settings,
                              const ChromeState& state, scene::TextEditController* edit, int start_row = 0,
                              int row_limit = 8);

// The Bind / link / unlink row, when the selection can be linked or is linked; 0 or 1 slot.
int draw_bind_row(ChromeDrawLists& lists, model::EditorModel& model, const ChromeState& state, int row_index);

void draw_one_selected_object_row(ChromeDrawLists& lists, model::EditorObject* object,
                                  const model::EditorSettings& settings, scene::TextEditController* edit,
                                  int row_index, bool primary, model::EditorModel* model,
                                  std::string_view color_focus);

// The direction from the midpoint of the longest side to the opposite corner, in [0, 360) with y up;
// absent when it cannot be computed.
std::optional<double> triangle_axis_angle(const model::EditorObject& o);

// The row's centre of a selected object, by kind.
std::array<double, 2> selected_row_center(const model::EditorObject& o);

void draw_var_gate_trailing(ChromeDrawLists& lists, model::EditorModel* model, const model::EditorObject& o,
                            int row_index);
void draw_var_gate_fields(ChromeDrawLists& lists, RowBuilder& b, model::EditorModel* model,
                          const model::EditorObject& o);
// The "Center" label and the "[x, y]" field of a generic row; returns the field.
Rect draw_center_xy_fields(ChromeDrawLists& lists, RowBuilder& b, scene::TextEditController* edit,
                           const model::EditorObject& o, double cx, double cy);

}  // namespace morlo::chrome::detail
