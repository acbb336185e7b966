// designer/actions/field_apply.h — applies a typed text to one field of one object from the
// Selected-object rows: the field vocabulary by kind, each field's reading and clamp, and the
// geometry follow-up that keeps the object's derived values in step.
#pragma once

#include <string_view>

#include "designer/actions/selection.h"

namespace morlo::actions {

// The most columns a list shows.
inline constexpr int MAX_LIST_COLUMNS = 8;

// `reference` is an ObjectKey, ObjectRef or bare name; one that resolves to nothing changes nothing.
void apply_sel_field(EditorModel& model, std::string_view reference, std::string_view field, std::string_view raw);

// Sets a list's column count: columns filled up with "Col k" and cut, every row made n text cells.
void set_list_column_count(EditorObject& list, int n);

// A line's length, angle and centre from its ends, the ends and the angle then made whole.
void sync_line_whole(EditorObject& line);
// A triangle's derived values from its points, the points then made whole.
void sync_triangle_whole(EditorObject& triangle);

}  // namespace morlo::actions
