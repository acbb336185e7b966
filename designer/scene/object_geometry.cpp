// designer/scene/object_geometry.cpp — textbox boxes, object bounds, centres, marquee, snapshots and moves.
#include "designer/scene/object_geometry.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "common/numbers.h"
#include "common/utf8.h"
#include "designer/model/layer_colors.h"
#include "designer/scene/list_layout.h"
#include "designer/scene/scene_log.h"
#include "shared_engine/text_batch.h"

namespace morlo::scene {
namespace {

// Stands in for a missing font size both when the text is measured and when its size is estimated.
constexpr double DEFAULT_TEXTBOX_FONT_SIZE = 28.0;
// Replaces only a negative or non-finite pad; an explicit pad of 0 is valid and stays 0.
constexpr double REPAIRED_PAD = 20.0;

// A field that is 0 (the typed form of "absent") or no number falls back to the default.
double or_default(double value, double fallback) { return std::isfinite(value) && value != 0 ? value : fallback; }

// Unlike or_default, this keeps 0 as a real value; negative, NaN and infinite inputs all become 0.
double nonneg(double value) { return std::isfinite(value) ? std::max(0.0, value) : 0.0; }

// The view points into the object's own string, so it must not outlive the object or a change to
// font_type.
std::string_view font_of(const EditorObject& o) {
  return o.font_type.empty() ? std::string_view("arial") : std::string_view(o.font_type);
}

// Must run before the text is measured: measuring counts a pad of -5 as 0, while the repaired pad
// counts as 20, so a later repair would make the next box larger than this one.
void repair_pads(EditorObject& o) {
  for (double* pad : {&o.pad_top, &o.pad_bottom, &o.pad_left, &o.pad_right}) {
    if (!std::isfinite(*pad) || *pad < 0) *pad = REPAIRED_PAD;
  }
}

// Written as a negated comparison so that NaN is repaired too. With rect_width 0, a border_width
// of 0 gives 2, one of 0.3 gives 1, and one of 4 gives 4.
void repair_stroke(EditorObject& o) {
  if (!(o.rect_width >= 0.5)) {
    const double border = or_default(o.border_width, 2.0);
    o.rect_width = std::max(1.0, border);
  }
  // From here on rect_width is the authority and border_width its copy, so a usable rect_width
  // overrides a differing border_width.
  o.border_width = o.rect_width;
}

// Brings the layer colours, layer gaps and corners in line with the current centre and size. If a
// step throws, the corners are still worked out by hand from x, y, rect_w and rect_h, so callers
// must set the size first.
void sync_rectangle(EditorObject& o) {
  try {
    model::ensure_rect_layer_colors(o);
    model::ensure_rect_layer_gaps(o);
    model::rectangle_sync_from_center(o);
  } catch (const std::exception&) {
    o.rect_x0 = o.x - o.rect_w / 2;
    o.rect_y0 = o.y - o.rect_h / 2;
    o.rect_x1 = o.x + o.rect_w / 2;
    o.rect_y1 = o.y + o.rect_h / 2;
  }
}

// Writes the size to both pairs of fields, so the result also becomes the explicit box that the
// next KeepExplicitBox pass reads. Neither side drops below 1.
void set_box(EditorObject& o, double w, double h) {
  o.rect_w = std::max(1.0, w);
  o.rect_h = std::max(1.0, h);
  o.box_width = o.rect_w;
  o.box_height = o.rect_h;
}

Aabb centered(double cx, double cy, double w, double h) { return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2}; }

bool finite(const Aabb& b) {
  return std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1);
}

void ignore_failures(void (*sync)(EditorObject&), EditorObject& o) {
  try {
    sync(o);
  } catch (const std::exception&) {
    // The sync routines only refresh derived fields; the pose itself is already placed.
  }
}

}  // namespace

// ---- textbox sizes ------------------------------------------------------------------------------------

Size2 textbox_ink_size(const EditorObject& o) {
  const double size = or_default(o.font_size, DEFAULT_TEXTBOX_FONT_SIZE);
  try {
    // Pads and box size are passed as 0 so that the result is the text alone; textbox_content_size
    // adds the pads once afterwards.
    const engine::BorderBox box = engine::measure_textbox_border_box(
        o.text, {.font_type = font_of(o),
                 .font_size = size,
                 .bold = o.bold,
                 .position = {o.x, o.y, 0},
                 .pad_top = 0,
                 .pad_bottom = 0,
                 .pad_left = 0,
                 .pad_right = 0,
                 .box_width = 0,
                 .box_height = 0,
                 .y_down = true,
                 .anchor = "center"});
    if (std::isfinite(box.width) && std::isfinite(box.height)) {
      return {std::max(1.0, box.width), std::max(1.0, box.height)};
    }
  } catch (const std::exception&) {
    // the estimate below
  }
  // Estimate for when measuring throws or gives a non-finite size. Ten characters at size 28 give
  // 10 * 28 * 0.55 + 16 = 170 wide and 28 * 1.4 + 8 = 47.2 high; empty text gets the minimum width
  // of 40.
  const double chars = static_cast<double>(utf8_length(o.text));
  return {std::max(40.0, chars * size * 0.55 + 16), std::max(24.0, size * 1.4 + 8)};
}

Size2 textbox_content_size(const EditorObject& o) {
  const Size2 ink = textbox_ink_size(o);
  return {std::max(1.0, ink.w + nonneg(o.pad_left) + nonneg(o.pad_right)),
          std::max(1.0, ink.h + nonneg(o.pad_top) + nonneg(o.pad_bottom))};
}

// Shrinks or grows the box to the text plus pads, overwriting any explicit box size. Without a
// border nothing is changed.
void apply_textbox_border_padding(EditorObject& o) {
  if (!o.border) return;
  repair_pads(o);
  const Size2 content = textbox_content_size(o);
  set_box(o, content.w, content.h);
  repair_stroke(o);
  sync_rectangle(o);
}

void sync_textbox_attached_rect(EditorObject& o, BoxFit fit) {
  if (!o.border) return;
  if (fit == BoxFit::FitContent) {
    apply_textbox_border_padding(o);
    return;
  }
  // Pads are put right before measuring, so the first measurement gives the same box as every later one.
  repair_pads(o);
  const double bw = nonneg(o.box_width);
  const double bh = nonneg(o.box_height);
  const Size2 content = textbox_content_size(o);
  // The explicit box counts only when both sides are at least 1; 300 x 0 is treated as no box at
  // all. It acts as a minimum: a width of 200 stays 200 for content of 120, becomes 240 for
  // content of 240, and then stays 240 when the text shrinks again.
  if (bw >= 1 && bh >= 1) {
    set_box(o, std::max(content.w, bw), std::max(content.h, bh));
  } else {
    set_box(o, content.w, content.h);
  }
  repair_stroke(o);
  sync_rectangle(o);
}

void refresh_object_geometry(EditorObject* o, BoxFit fit) {
  if (o == nullptr) return;
  try {
    // Set before any geometry work, so the bake counts as stale even when a sync below throws and
    // is only logged.
    o->extras[std::string(BAKE_DIRTY_MARK)] = true;
    if (o->kind == model::KIND_TEXTBOX) {
      if (o->border) sync_textbox_attached_rect(*o, fit);
    } else if (o->kind == model::KIND_LIST) {
      list_metrics(*o);
    } else if (o->kind == model::KIND_RECTANGLE || o->kind == model::KIND_TEXTURE) {
      model::rectangle_sync_from_center(*o);
    } else if (o->kind == model::KIND_TRIANGLE) {
      model::triangle_sync_from_points(*o);
    } else if (o->kind == model::KIND_LINE) {
      model::line_sync_from_endpoints(*o);
    }
  } catch (const std::exception& e) {
    scene_log("geom", "refresh " + (o->name.empty() ? std::string("?") : o->name) + ": " + e.what());
  }
}

// ---- boxes and bounds ------------------------------------------------------------------------------------

CenteredBox textbox_border_box(EditorObject& o) {
  // With a border, asking for the box also repairs pads and stroke and may enlarge the stored box.
  // That is why this function and its callers take a non-const object.
  if (o.border) {
    sync_textbox_attached_rect(o, BoxFit::KeepExplicitBox);
    return {o.x, o.y, std::max(1.0, o.rect_w), std::max(1.0, o.rect_h)};
  }
  try {
    // Without a border, pads and box size go straight to the measurement and nothing is written
    // back. The centre is taken from the result too, so it need not equal x, y.
    const engine::BorderBox box = engine::measure_textbox_border_box(
        o.text, {.font_type = font_of(o),
                 .font_size = or_default(o.font_size, DEFAULT_TEXTBOX_FONT_SIZE),
                 .bold = o.bold,
                 .position = {o.x, o.y, 0},
                 .pad_top = o.pad_top,
                 .pad_bottom = o.pad_bottom,
                 .pad_left = o.pad_left,
                 .pad_right = o.pad_right,
                 .box_width = o.box_width,
                 .box_height = o.box_height,
                 .y_down = true,
                 .anchor = "center"});
    if (std::isfinite(box.center_x) && std::isfinite(box.center_y) && std::isfinite(box.width) &&
        std::isfinite(box.height)) {
      return {box.center_x, box.center_y, std::max(1.0, box.width), std::max(1.0, box.height)};
    }
  } catch (const std::exception&) {
    // the content size below
  }
  const Size2 content = textbox_content_size(o);
  return {o.x, o.y, content.w, content.h};
}

// Gives the bounds used for grouping and marquee selection. Rotation is not applied here: kinds
// placed by a centre get the box of their unrotated size. For a bordered textbox the call can
// change the object through textbox_border_box.
Aabb object_aabb(EditorObject& o) {
  if (o.kind == model::KIND_LINE) {
    const double lw = std::isfinite(o.line_width) ? o.line_width : 2.0;
    // Half the stroke plus 3, but at least 4, so a perfectly horizontal or vertical line still has
    // an area to hit. A width of 2 grows the box by 4, a width of 10 by 8.
    const double grow = std::max(4.0, lw * 0.5 + 3);
    return {std::min(o.x0, o.x1) - grow, std::min(o.y0, o.y1) - grow, std::max(o.x0, o.x1) + grow,
            std::max(o.y0, o.y1) + grow};
  }
  if (o.kind == model::KIND_TRIANGLE) {
    return {std::min({o.tx0, o.tx1, o.tx2}), std::min({o.ty0, o.ty1, o.ty2}), std::max({o.tx0, o.tx1, o.tx2}),
            std::max({o.ty0, o.ty1, o.ty2})};
  }
  if (o.kind == model::KIND_RECTANGLE || o.kind == model::KIND_TEXTURE) {
    return centered(o.x, o.y, o.rect_w, o.rect_h);
  }
  if (o.kind == model::KIND_LIST) {
    // The list's own size comes first, then the rectangle size, then the default, with 40 as the
    // lower limit.
    const double w = std::max(40.0, or_default(o.list_w, or_default(o.rect_w, 480.0)));
    const double h = std::max(40.0, or_default(o.list_h, or_default(o.rect_h, 560.0)));
    return centered(o.x, o.y, w, h);
  }
  if (o.kind == model::KIND_TEXTBOX) {
    const CenteredBox box = textbox_border_box(o);
    return centered(box.cx, box.cy, box.w, box.h);
  }
  // Any other kind gets a box from its stored size; with nothing set that is 120 x 52, the height
  // being 40 + 12.
  const double fs = or_default(o.font_size, 40.0);
  const double w = std::max(40.0, or_default(o.box_width, 120.0));
  const double h = std::max(24.0, or_default(o.box_height, fs + 12));
  return centered(o.x, o.y, w, h);
}

Point2 object_center_xy(const EditorObject& o) {
  if (o.kind == model::KIND_LINE) return {(o.x0 + o.x1) / 2, (o.y0 + o.y1) / 2};
  // This is the mean of the corners, not the middle of the bounds: for (0,0), (6,0), (0,6) it
  // gives (2,2), whereas group_aabb_center gives (3,3).
  if (o.kind == model::KIND_TRIANGLE) return {(o.tx0 + o.tx1 + o.tx2) / 3, (o.ty0 + o.ty1 + o.ty2) / 3};
  return {o.x, o.y};
}

// Null objects, objects whose bounds throw and objects with non-finite bounds are skipped, so one
// broken object does not spoil the group. The result is empty when none remain.
std::optional<Aabb> group_aabb(std::span<EditorObject* const> objects) {
  std::optional<Aabb> out;
  for (EditorObject* o : objects) {
    if (o == nullptr) continue;
    Aabb b;
    try {
      b = object_aabb(*o);
    } catch (const std::exception&) {
      continue;
    }
    // A NaN or infinite edge must be kept out, since it could carry through the min and max steps
    // into the whole union.
    if (!finite(b)) continue;
    if (!out) {
      out = b;
    } else {
      out->x0 = std::min(out->x0, b.x0);
      out->y0 = std::min(out->y0, b.y0);
      out->x1 = std::max(out->x1, b.x1);
      out->y1 = std::max(out->y1, b.y1);
    }
  }
  return out;
}

// The middle of the joint box, not the average of the object centres, so many small objects on one
// side do not pull it over.
std::optional<Point2> group_aabb_center(std::span<EditorObject* const> objects) {
  const auto box = group_aabb(objects);
  if (!box) return std::nullopt;
  return Point2{(box->x0 + box->x1) / 2, (box->y0 + box->y1) / 2};
}

// Unlike group_aabb, this lets an exception from the bounds reach the caller.
bool marquee_selects_object(double rx0, double ry0, double rx1, double ry1, EditorObject& o) {
  return box_meets_rect(object_aabb(o), rx0, ry0, rx1, ry1);
}

// ---- snapping, snapshots and moves --------------------------------------------------------------------------

double snap_position(double value) {
  if (!std::isfinite(value)) return 0.0;
  // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
  return round_half_even(value) + 0.0;  // + 0.0 turns -0 into 0
}

double snap_angle(double degrees) {
  if (!std::isfinite(degrees)) return 0.0;
  // Rounding comes before wrapping so the result stays below 360: 359.6 rounds to 360 and wraps to
  // 0. An angle of -90 becomes 270.
  return floor_mod_real(round_half_even(degrees), 360.0) + 0.0;
}

// Records only the fields that apply_object_delta needs for the kind; the rest keep their
// defaults. Take it before a move starts and reuse it for every step.
PoseSnapshot object_pos_snapshot(const EditorObject& o) {
  PoseSnapshot s;
  s.kind = o.kind;
  const double rotation = std::isfinite(o.rotation) ? o.rotation : 0.0;
  if (o.kind == model::KIND_LINE) {
    s.x0 = o.x0;
    s.y0 = o.y0;
    s.x1 = o.x1;
    s.y1 = o.y1;
  } else if (o.kind == model::KIND_TRIANGLE) {
    s.tx0 = o.tx0;
    s.ty0 = o.ty0;
    s.tx1 = o.tx1;
    s.ty1 = o.ty1;
    s.tx2 = o.tx2;
    s.ty2 = o.ty2;
  } else if (o.kind == model::KIND_RECTANGLE) {
    s.x = o.x;
    s.y = o.y;
    s.rect_w = o.rect_w;
    s.rect_h = o.rect_h;
    s.rotation = rotation;
  } else if (o.kind == model::KIND_LIST) {
    s.x = o.x;
    s.y = o.y;
    // The default is resolved here, so a list without a stored size gets a concrete one when the
    // snapshot is applied.
    s.list_w = or_default(o.list_w, 480.0);
    s.list_h = or_default(o.list_h, 560.0);
  } else {
    s.x = o.x;
    s.y = o.y;
    s.rotation = rotation;
  }
  return s;
}

// Places the object at snapshot plus total offset, not at its current position plus a step.
// Rounding therefore does not build up over a drag: from x = 10, offsets of 0.4 and then 0.8 give
// 10 and then 11. Callers must pass the offset since the snapshot.
void apply_object_delta(EditorObject& o, const PoseSnapshot& snap, double dx, double dy) {
  // The snapshot's kind decides which fields are read, because only those were filled in; the
  // object's kind serves when the snapshot names none.
  const std::string_view kind = snap.kind.empty() ? std::string_view(o.kind) : std::string_view(snap.kind);
  if (kind == model::KIND_LINE) {
    o.x0 = snap_position(snap.x0 + dx);
    o.y0 = snap_position(snap.y0 + dy);
    o.x1 = snap_position(snap.x1 + dx);
    o.y1 = snap_position(snap.y1 + dy);
    ignore_failures(model::line_sync_from_endpoints, o);
  } else if (kind == model::KIND_TRIANGLE) {
    o.tx0 = snap_position(snap.tx0 + dx);
    o.ty0 = snap_position(snap.ty0 + dy);
    o.tx1 = snap_position(snap.tx1 + dx);
    o.ty1 = snap_position(snap.ty1 + dy);
    o.tx2 = snap_position(snap.tx2 + dx);
    o.ty2 = snap_position(snap.ty2 + dy);
    ignore_failures(model::triangle_sync_from_points, o);
  } else if (kind == model::KIND_RECTANGLE) {
    o.x = snap_position(snap.x + dx);
    o.y = snap_position(snap.y + dy);
    // Size comes back from the snapshot as well, so a size change made since then is undone by the
    // move.
    o.rect_w = snap.rect_w.value_or(o.rect_w);
    o.rect_h = snap.rect_h.value_or(o.rect_h);
    o.rotation = snap_angle(snap.rotation.value_or(o.rotation));
    ignore_failures(model::rectangle_sync_from_center, o);
  } else if (kind == model::KIND_LIST) {
    o.x = snap_position(snap.x + dx);
    o.y = snap_position(snap.y + dy);
    o.list_w = snap.list_w.value_or(or_default(o.list_w, 480.0));
    o.list_h = snap.list_h.value_or(or_default(o.list_h, 560.0));
    // Keeps the rectangle size equal to the list size, as object_aabb falls back on it.
    o.rect_w = o.list_w;
    o.rect_h = o.list_h;
  } else {
    o.x = snap_position(snap.x + dx);
    o.y = snap_position(snap.y + dy);
    o.rotation = snap_angle(o.rotation);
    // Moves the corners of the attached rectangle along with the new centre; the text is not
    // measured again.
    if (o.kind == model::KIND_TEXTBOX && o.border) ignore_failures(model::rectangle_sync_from_center, o);
  }
}

}  // namespace morlo::scene
