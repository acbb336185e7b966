// designer/scene/object_geometry.h — the geometric questions asked about one object: the ink and
// content size of a textbox, the box of a textbox and of its attached border rectangle, the
// axis-aligned bounds of any kind, centres of objects and groups, marquee selection, and the pose
// snapshot and snapped move that drags, nudges and pastes use. Also re-derives an object's dependent
// fields after an edit.
//
// object_aabb and textbox_border_box are the one definition of an object's hit box: picking, the
// marquee, the selection chrome and the client's hit tests all use them. A bordered textbox carries a
// rectangle (its rect_* fields) that this unit keeps at least as large as the text; asking for the
// box of such a textbox brings that rectangle up to date as a side effect.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "designer/model/geometry.h"
#include "designer/model/records.h"

namespace morlo::scene {

using model::EditorObject;
using model::Point2;

struct Size2 {
  double w = 0;
  double h = 0;
  bool operator==(const Size2&) const = default;
};

// A box by its centre and size.
struct CenteredBox {
  double cx = 0, cy = 0, w = 0, h = 0;
  bool operator==(const CenteredBox&) const = default;
};

// Axis-aligned bounds, x0 <= x1 and y0 <= y1.
struct Aabb {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const Aabb&) const = default;
};

// The run-time mark (in EditorObject::extras) that tells the object bake an object must be baked again.
inline constexpr std::string_view BAKE_DIRTY_MARK = "_bake_dirty";

// The text's ink without pads, at least 1 x 1.
Size2 textbox_ink_size(const EditorObject& o);
// Ink plus pads (a negative pad counts 0), at least 1 x 1.
Size2 textbox_content_size(const EditorObject& o);

// Fits a bordered textbox's attached rectangle to its content, growing or shrinking; nothing without a border.
void apply_textbox_border_padding(EditorObject& o);

enum class BoxFit {
  KeepExplicitBox,  // an explicit box (say, from the resize gizmo) stays while it holds the content
  FitContent,       // the box follows the content exactly
};

// Keeps a bordered textbox's attached rectangle co-centred and at least as large as the content.
void sync_textbox_attached_rect(EditorObject& o, BoxFit fit = BoxFit::KeepExplicitBox);

// Re-derives dependent fields after any edit (FitContent after the text, font, weight or pads
// changed) and marks the object for the bake. Failures are printed and swallowed; null does nothing.
void refresh_object_geometry(EditorObject* o, BoxFit fit = BoxFit::KeepExplicitBox);

// The hit and selection box of a textbox, centred as the GPU places it.
CenteredBox textbox_border_box(EditorObject& o);

// The hit box of any kind; rotation is ignored.
Aabb object_aabb(EditorObject& o);

// A line's midpoint, a triangle's centroid, else the position.
Point2 object_center_xy(const EditorObject& o);

// The union of the bounds of the given objects (null entries skipped); absent when none contributed.
std::optional<Aabb> group_aabb(std::span<EditorObject* const> objects);
// The middle of that union: the anchor of a pasted group.
std::optional<Point2> group_aabb_center(std::span<EditorObject* const> objects);

// The box must be ordered (rx0 <= rx1, ry0 <= ry1). True when the closed bounds and the closed box
// intersect, so a touching edge selects.
bool marquee_selects_object(double rx0, double ry0, double rx1, double ry1, EditorObject& o);
// The same test on bounds already measured.
inline bool box_meets_rect(const Aabb& b, double rx0, double ry0, double rx1, double ry1) {
  return b.x0 <= rx1 && b.x1 >= rx0 && b.y0 <= ry1 && b.y1 >= ry0;
}

// A whole design pixel, halves to even; a value that is no number snaps to 0.
double snap_position(double value);
// A whole degree, halves to even, in 0..359; a value that is no number snaps to 0.
double snap_angle(double degrees);

// The pose a drag or nudge starts from. Which members count depends on `kind`:
//   "line": x0, y0, x1, y1; "triangle": tx0..ty2; "rectangle": x, y, rect_w, rect_h, rotation;
//   "list": x, y, list_w, list_h; any other kind: x, y, rotation.
struct PoseSnapshot {
  std::string kind;
  double x = 0, y = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double tx0 = 0, ty0 = 0, tx1 = 0, ty1 = 0, tx2 = 0, ty2 = 0;
  // Absent: the object's own value is kept when the snapshot is applied.
  std::optional<double> rotation, rect_w, rect_h, list_w, list_h;
};

PoseSnapshot object_pos_snapshot(const EditorObject& o);
// Places the object at its snapshot moved by (dx, dy), positions snapped to whole pixels.
void apply_object_delta(EditorObject& o, const PoseSnapshot& snap, double dx, double dy);

}  // namespace morlo::scene
