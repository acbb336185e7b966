// designer/sprites/session.cpp — the session operations and the whole-value and number-text rules.
#include "designer/sprites/session.h"

#include <charconv>
#include <cmath>

#include "common/loose.h"
#include "common/numbers.h"
#include "designer/model/object_ops.h"
#include "designer/sprites/dirty.h"

namespace morlo::sprites {

namespace {

// std::round and the modulo have no whole-number result for NaN or infinity, so the number rules
// below pass their input through here first and carry on with 0.
double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

// The decimal digits of a whole number of any size, "0" for either zero.
std::string whole_text(double whole) {
  // The comparison also catches -0.0, which to_chars would otherwise print with a minus sign.
  if (whole == 0.0) return "0";
  // The largest finite double has 309 digits before the point, so 400 characters hold any finite
  // value with its sign.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
  // to_chars writes no terminating zero, so the text is bounded by the returned end pointer.
  return std::string(buf, res.ptr);
}

double number_or_zero(const Json& value) {
  const std::optional<double> v = to_number(value);
  return v ? finite_or_zero(*v) : 0.0;
}

// An empty key counts as no key. The lookup runs on each call, so callers need not hold an object
// pointer across model changes.
model::EditorObject* resolve(const std::optional<std::string>& key, model::EditorModel& model) {
  if (!key || key->empty()) return nullptr;
  return model::get_object(model, *key);
}

}  // namespace

void mark(Session& session, std::initializer_list<std::string_view> flags) {
  for (std::string_view f : flags) {
    if (!f.empty()) session.dirty.emplace(f);
  }
  session.need_render = true;
}

void mark_render(Session& session) { session.need_render = true; }

void clear_dirty(Session& session) { session.dirty.clear(); }

// Resets the same four markers that mid_place tests, so mid_place is false afterwards. The armed
// tool stays, so is_placing can still be true. Like the other clear_ functions here, it requests
// no render; the caller does that through mark.
void clear_place(Session& session) {
  session.line_place_start.reset();
  session.rect_place_start.reset();
  session.list_place_start.reset();
  session.triangle_place_pts.clear();
}

void clear_drag(Session& session) {
  session.drag_active = false;
  session.drag_moved = false;
  session.drag_origins.clear();
  session.pending_deselect_key.clear();
}

void clear_rotate(Session& session) {
  session.rotate_active = false;
  session.rotate_moved = false;
  session.rotate_name.clear();
  session.rotate_snapshots.clear();
}

void clear_resize(Session& session) {
  session.resize_active = false;
  session.resize_moved = false;
  session.resize_name.clear();
  session.resize_corner = 0;
  session.resize_snapshots.clear();
}

void clear_marquee(Session& session) {
  session.marquee_active = false;
  session.marquee_additive = false;
}

// The indexes go back to -1, because 0 would read as the first column or row.
void clear_list_drag(Session& session) {
  session.list_drag_pending = false;
  session.list_drag_active = false;
  session.list_drag_col = -1;
  session.list_drag_kind.clear();
  session.list_drag_obj_kind.clear();
  session.list_drag_from = -1;
  session.list_drag_hover = -1;
}

// The backups go together with the drafts, so a caller that wants to restore from them must do so
// before this call. The closing mark also requests the render that makes the change visible.
void close_modal(Session& session) {
  session.modal.reset();
  session.modal_kind.clear();
  session.modal_title.clear();
  session.modal_field_focus.clear();
  session.points_draft.clear();
  session.layers_colors_draft.clear();
  session.layers_gaps_draft.clear();
  session.layers_colors_backup.clear();
  session.layers_gaps_backup.clear();
  session.layers_focus = 0;
  session.hitbox_actions_draft.clear();
  session.hitbox_actions_scroll = 0;
  mark(session, {MODAL});
}

double as_pos(double value) {
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  const double r = round_half_even(finite_or_zero(value));
  return r == 0.0 ? 0.0 : r;  // no "-0"
}
double as_pos(const Json& value) { return as_pos(number_or_zero(value)); }

double as_angle(double value) {
  // Rounding comes before the modulo, so 359.6 becomes 360 and then 0. The other way round it
  // would end as 360, outside the range. A negative angle wraps upwards, -90 to 270.
  const double r = floor_mod_real(round_half_even(finite_or_zero(value)), 360.0);
  return r == 0.0 || r >= 360.0 ? 0.0 : r;
}
double as_angle(const Json& value) { return as_angle(number_or_zero(value)); }

std::string fmt_num(double value) {
  const double v = finite_or_zero(value);
  const double whole = std::round(v);
  // 2.9999999 lies within the tolerance and shows as "3", while 2.5 falls through to the general
  // format and keeps its fraction.
  if (std::fabs(v - whole) <= 1e-6) return whole_text(whole);
  return format_general(v, 6);
}

// as_pos has already rounded halves to even, so the fixed format with no decimals has nothing left
// to round.
std::string fmt_pos(double value) { return whole_text(as_pos(value)); }
std::string fmt_pos(const Json& value) { return fmt_pos(number_or_zero(value)); }

std::string fmt_angle(double value) {
  return whole_text(as_angle(value)) + "\u00B0";
}
std::string fmt_angle(const Json& value) { return fmt_angle(number_or_zero(value)); }

// The triangle collects its points in a list, so one point is enough to count as under way; the
// other placements are known by their start value.
bool mid_place(const Session& session) {
  return session.line_place_start.has_value() || session.rect_place_start.has_value() ||
         session.list_place_start.has_value() || !session.triangle_place_pts.empty();
}

bool is_placing(const Session& session) { return session.selected_tool.has_value() || mid_place(session); }

model::EditorObject* hitbox_action_target_object(const Session& session, model::EditorModel& model) {
  return resolve(session.hitbox_action_target_obj, model);
}

model::EditorObject* play_list_scroll_object(const Session& session, model::EditorModel& model) {
  return resolve(session.play_list_scroll_obj, model);
}

}  // namespace morlo::sprites
