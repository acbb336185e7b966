// designer/actions/points_edits.h — the Points dialog's logic: the draft it builds for a create
// default or a scene object (points and size, a textbox's padding and box, an underline's offset),
// the reading of typed, pasted and All values by field class, the size and point rules, the live
// push of padding onto an open textbox, OK and Cancel.
//
// Object targets carry the object's key after "obj:", "obj_border:" or "obj_ul:"; a bare name still
// resolves. The object openers keep a Cancel snapshot, so Cancel undoes what the live push changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "designer/actions/selection.h"
#include "designer/model/editor_settings.h"
#include "designer/model/geometry.h"

namespace morlo::actions {

using PointsDraft = decltype(Session::points_draft);
using model::Point2;

std::vector<Point2> pts_list_from_draft(const PointsDraft& d);
std::pair<double, double> bbox_size(const std::vector<Point2>& pts);
// A point draft: n, x0/y0 ... at whole pixels, and the bounding size.
void draft_xy_size(PointsDraft& d, const std::vector<Point2>& pts);
void sync_size_from_pts(PointsDraft& d);
void scale_pts_to_size(PointsDraft& d, double new_w, double new_h);
std::vector<Point2> regular_poly_pts(double cx, double cy, int sides, double radius);
std::vector<std::string> points_numeric_keys(const PointsDraft& d);
double points_all_value(const PointsDraft& d);
bool points_values_match(const PointsDraft& d);
// The size rule after a size edit, the point rule after a point edit.
void points_draft_after_edit(Session& session, std::string_view key);

void open_points(Session& session, model::EditorSettings& settings, std::string_view kind);
// force_kind: empty, "border_rect" or "underline".
void open_points_object(Session& session, EditorObject& object, std::string_view force_kind = {});
void apply_points(Session& session, model::EditorSettings& settings, EditorModel* model);
// Cancel, the close button and the backdrop: the object gets back what it had at the opening.
void cancel_points(Session& session, EditorModel* model);

// A typed value for one key of the draft (the modal field commit).
void commit_points_field(Session& session, EditorModel* model, std::string_view key, std::string_view text);
void points_set_all(Session& session, double value, EditorModel* model);
void live_apply_points_draft(EditorModel* model, Session& session);
bool paste_number_into_focus(EditorModel* model, const model::EditorSettings& settings, Session& session,
                             std::string_view focus);

// Channel c of the RGB draft (the selected fade stop follows); false for a channel outside 0..2.
bool set_rgb_channel(Session& session, int channel, double value);
void set_rgb_all(Session& session, double value);
// Gap i of the Layers draft (indices 0..10), the list first extended with 20; false outside.
bool set_layers_gap(Session& session, int index, double value);
void set_layers_gap_all(Session& session, double value);

}  // namespace morlo::actions
