// designer/scene/resize_gizmo.cpp — object sizes, ratio lock, size snapping, corner handles and the
// corner drag.
#include "designer/scene/resize_gizmo.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <vector>

#include "common/loose.h"
#include "common/numbers.h"
#include "designer/scene/object_geometry.h"
#include "designer/scene/rotate_gizmo.h"
#include "designer/scene/textbox_draw.h"

namespace morlo::scene {

namespace {

// Measures objects, changes their size and draws and hit-tests their corner handles. A drag starts
// from a size_snapshot; each apply_corner_drag restores it, turns the pointer position into a
// width and height, and hands them to set_object_size, which applies ratio and snapping and writes
// the fields of the object's kind. Sizes are full extents around the object's centre, in its own
// unrotated frame, and are kept at 1 or more. A stored size of 0 mostly means unset and is
// replaced by a fallback.
constexpr double PI = std::numbers::pi;
// Corner signs in order around the box, so the corner opposite to i is (i + 2) % 4. Multiplied by
// half the size they give a corner's offset from the centre.
constexpr std::array<std::array<double, 2>, 4> CORNER_LOCAL = {{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};

bool is_kind(const EditorObject& o, std::string_view kind) { return o.kind == kind; }

bool has_corner_handles(const EditorObject& o) {
  return is_kind(o, model::KIND_RECTANGLE) || is_kind(o, model::KIND_TEXTBOX) || is_kind(o, model::KIND_LIST) ||
         is_kind(o, model::KIND_TEXTURE);
}

double or_default(double v, double fallback) { return v != 0 ? v : fallback; }

Point2 local_to_world(Point2 c, double r_deg, double lx, double ly) {
  const Point2 off = local_to_screen_offset(lx, ly, r_deg);
  return {c.x + off.x, c.y + off.y};
}

Point2 world_to_local(Point2 c, double r_deg, double wx, double wy) {
  return screen_to_local_offset(wx - c.x, wy - c.y, r_deg);
}

// With snapping, the result is a multiple of the step and never less than one step: at step 5,
// 12.5 becomes 10 (2.5 rounds to the even 2) and 2 becomes 5, not 0. Without it, only float noise
// within 1e-6 of a whole number is removed.
double snap_dim(double v, double step, bool on) {
  v = std::max(1.0, v);
  // Written as a negated comparison so that a NaN step also counts as no snapping.
  if (!on || !(step > 1e-9)) {
    const double whole = std::nearbyint(v);
    return std::fabs(v - whole) <= 1e-6 ? whole : v;
  }
  step = std::max(0.5, step);
  return std::max(step, round_half_even(v / step) * step);
}

double snap_step(const EditorObject& o) { return or_default(o.resize_snap_step, 5.0); }

std::optional<long long> stored_part(const EditorObject& o, std::string_view key) {
  const auto it = o.extras.find(key);
  if (it == o.extras.end()) return std::nullopt;
  return to_whole(it->second);
}

}  // namespace

// For a line the width is its length and the height its thickness; for a triangle both come from
// the bounds of its points. Takes a mutable object because measuring a textbox may repair its pads
// and its attached rectangle.
ObjectSize object_size(EditorObject& o) {
  ObjectSize s;
  if (is_kind(o, model::KIND_RECTANGLE) || is_kind(o, model::KIND_TEXTURE)) {
    s = {or_default(o.rect_w, 100.0), or_default(o.rect_h, 100.0)};
  } else if (is_kind(o, model::KIND_LIST)) {
    s = {o.list_w != 0 ? o.list_w : or_default(o.rect_w, 480.0), o.list_h != 0 ? o.list_h : or_default(o.rect_h, 560.0)};
  } else if (is_kind(o, model::KIND_TEXTBOX)) {
    try {
      repair_border_pads(o);
      const CenteredBox box = textbox_border_box(o);
      s = {box.w, box.h};
    } catch (const std::exception&) {
      // When the text cannot be measured, the stored box is used, then the rectangle, and a side
      // under 1 becomes 120 wide or 48 high.
      const double w = o.box_width != 0 ? o.box_width : o.rect_w;
      const double h = o.box_height != 0 ? o.box_height : o.rect_h;
      s = {w < 1 ? 120.0 : w, h < 1 ? 48.0 : h};
    }
  } else if (is_kind(o, model::KIND_LINE)) {
    s = {std::hypot(o.x1 - o.x0, o.y1 - o.y0), or_default(o.line_width, 2.0)};
  } else if (is_kind(o, model::KIND_TRIANGLE)) {
    const double x0 = std::min({o.tx0, o.tx1, o.tx2}), x1 = std::max({o.tx0, o.tx1, o.tx2});
    const double y0 = std::min({o.ty0, o.ty1, o.ty2}), y1 = std::max({o.ty0, o.ty1, o.ty2});
    s = {x1 - x0, y1 - y0};
  } else {
    s = {100.0, 100.0};
  }
  // The floor of 1 lets callers divide by either side.
  return {std::max(1.0, s.w), std::max(1.0, s.h)};
}

double object_rotation_deg(const EditorObject& o) { return o.rotation; }

CornerHandles corner_world_points(EditorObject& o, double knob_r) {
  CornerHandles out;
  // Kinds without corner handles get the untouched default result, so corner_hit and
  // draw_resize_handles have nothing to loop over for them.
  if (!has_corner_handles(o)) return out;
  const ObjectSize size = object_size(o);
  const Point2 c = object_center(o);
  const double r = object_rotation_deg(o);
  for (int i = 0; i < 4; ++i) {
    const auto& k = CORNER_LOCAL[static_cast<size_t>(i)];
    const Point2 p = local_to_world(c, r, k[0] * size.w / 2.0, k[1] * size.h / 2.0);
    out.handles[static_cast<size_t>(i)] = {i, p.x, p.y, knob_r};
  }
  out.count = 4;
  return out;
}

std::optional<int> corner_hit(EditorObject& o, double mx, double my, double pad) {
  const CornerHandles handles = corner_world_points(o);
  for (int i = 0; i < handles.count; ++i) {
    const CornerHandle& h = handles.handles[static_cast<size_t>(i)];
    // On a small object the handles can overlap; the lowest index wins.
    if (std::hypot(mx - h.x, my - h.y) <= h.r + pad) return h.index;
  }
  return std::nullopt;
}

double ensure_ratio_from_size(EditorObject& o) {
  // Also true for NaN. A usable stored ratio is kept even when the current size differs from it.
  if (!(o.resize_ratio >= 0.01)) {
    const ObjectSize s = object_size(o);
    o.resize_ratio = s.w / std::max(1.0, s.h);
  }
  return std::max(0.01, o.resize_ratio);
}

// Tries each denominator up to 64 and keeps the closest fraction. For 1.5 it starts at 2:1 with
// error 0.5, then finds 3:2 with error 0 and stops. The numerator is at least 1, so a ratio of
// 0.01 ends as 1:64.
std::pair<long long, long long> ratio_float_to_parts(std::optional<double> ratio) {
  double r = ratio.value_or(1.0);
  if (!(r >= 0.01)) r = 0.01;
  std::pair<long long, long long> best = {std::max(1LL, round_to_whole(r)), 1};
  double best_err = std::fabs(static_cast<double>(best.first) / static_cast<double>(best.second) - r);
  for (long long den = 1; den <= 64; ++den) {
    const long long num = std::max(1LL, round_to_whole(r * static_cast<double>(den)));
    const double err = std::fabs(static_cast<double>(num) / static_cast<double>(den) - r);
    const bool better = err < best_err - 1e-12;
    const bool simpler = std::fabs(err - best_err) <= 1e-12 && num + den < best.first + best.second;
    if (better || simpler) {
      best = {num, den};
      best_err = err;
      if (err < 1e-6) break;
    }
  }
  return best;
}

std::pair<long long, long long> ratio_int_parts(EditorObject& o) {
  const auto a = stored_part(o, RESIZE_RATIO_A);
  const auto b = stored_part(o, RESIZE_RATIO_B);
  // Stored parts are returned as they were entered, so 4:2 stays 4:2; going through the float
  // would give 2:1.
  if (a && b && *a >= 1 && *b >= 1) return {*a, *b};
  return ratio_float_to_parts(ensure_ratio_from_size(o));
}

// Writes the parts, the float ratio and the lock together so that they agree.
void set_ratio_parts(EditorObject& o, long long a, long long b) {
  a = std::max(1LL, a);
  b = std::max(1LL, b);
  o.extras[std::string(RESIZE_RATIO_A)] = a;
  o.extras[std::string(RESIZE_RATIO_B)] = b;
  o.resize_ratio = static_cast<double>(a) / static_cast<double>(b);
  o.resize_ratio_lock = true;
}

void set_object_size(EditorObject& o, double w, double h, const SetSizeOptions& options) {
  w = std::max(1.0, w);
  h = std::max(1.0, h);
  const bool lock = options.apply_ratio.value_or(o.resize_ratio_lock);
  const bool snap = options.apply_snap.value_or(o.resize_snap_on);
  const double step = snap_step(o);
  const bool height_drives = options.prefer == SizeDriver::Height;
  double ratio = 1.0;
  if (lock) {
    // Read before any size field changes, since a missing ratio is measured from the present size.
    ratio = ensure_ratio_from_size(o);
    if (height_drives) {
      w = std::max(1.0, h * ratio);
    } else {
      h = std::max(1.0, w / ratio);
    }
  }
  w = snap_dim(w, step, snap);
  h = snap_dim(h, step, snap);
  if (lock) {
    // Snapping may pull the sides apart: keep the shape within 5 % of the ratio.
    if (!height_drives) {
      // The follower is derived again from the snapped driver. At ratio 2 and step 5, a width of
      // 25 gives height 12.5, snapped to 10; 25 / 10 is 2.5, too far from 2, so the width is taken
      // back from the height and the result is 20 x 10.
      h = snap_dim(std::max(1.0, w / ratio), step, snap);
      if (std::fabs(w / h - ratio) > 0.05 * ratio) w = snap_dim(std::max(1.0, h * ratio), step, snap);
    } else {
      w = snap_dim(std::max(1.0, h * ratio), step, snap);
      if (std::fabs(w / h - ratio) > 0.05 * ratio) h = snap_dim(std::max(1.0, w / ratio), step, snap);
    }
  }

  if (has_corner_handles(o)) {
    // Size and centre must be read before the fields are written, because the fixed corner is
    // located on the old box.
    const ObjectSize old_size = object_size(o);
    Point2 centre = object_center(o);
    if (options.fixed_corner) {
      // Wraps any index into 0..3, negatives too: -1 becomes 3.
      const int f = ((*options.fixed_corner % 4) + 4) % 4;
      const auto& k = CORNER_LOCAL[static_cast<size_t>(f)];
      const double r = object_rotation_deg(o);
      const Point2 fixed = local_to_world(centre, r, k[0] * old_size.w / 2.0, k[1] * old_size.h / 2.0);
      const Point2 off = local_to_screen_offset(k[0] * w / 2.0, k[1] * h / 2.0, r);
      // Moves the centre so that the fixed corner stays where it was. An unrotated 100 x 50 box
      // centred at (0, 0) has corner 0 at (-50, -25); at 120 x 50 that corner's offset is (-60,
      // -25), so the centre becomes (10, 0).
      centre = {fixed.x - off.x, fixed.y - off.y};
    }
    if (is_kind(o, model::KIND_LIST)) {
      o.list_w = o.rect_w = w;
      o.list_h = o.rect_h = h;
      o.x = centre.x;
      o.y = centre.y;
    } else if (is_kind(o, model::KIND_TEXTBOX)) {
      // The explicit box and the attached rectangle get the same size, with or without a border.
      o.box_width = o.rect_w = w;
      o.box_height = o.rect_h = h;
      o.x = centre.x;
      o.y = centre.y;
      if (o.border) {
        try {
          model::rectangle_sync_from_center(o);
        } catch (const std::exception&) {
        }
      }
    } else {
      o.rect_w = w;
      o.rect_h = h;
      o.x = centre.x;
      o.y = centre.y;
      try {
        model::rectangle_sync_from_center(o);
      } catch (const std::exception&) {
      }
    }
  } else if (is_kind(o, model::KIND_LINE)) {
    const Point2 c = object_center(o);
    const double dx = o.x1 - o.x0, dy = o.y1 - o.y0;
    const double len = std::hypot(dx, dy);
    // A line keeps its direction and grows evenly both ways from its centre. One with no length
    // has no direction to grow in, so it collapses to the centre and only its thickness changes.
    if (len > 1e-9) {
      const double ux = dx / len, uy = dy / len;
      o.x0 = c.x - ux * w / 2.0;
      o.y0 = c.y - uy * w / 2.0;
      o.x1 = c.x + ux * w / 2.0;
      o.y1 = c.y + uy * w / 2.0;
    } else {
      o.x0 = o.x1 = c.x;
      o.y0 = o.y1 = c.y;
    }
    o.line_width = std::max(1.0, h);
    try {
      model::line_sync_from_endpoints(o);
    } catch (const std::exception&) {
    }
  } else if (is_kind(o, model::KIND_TRIANGLE)) {
    const ObjectSize old_size = object_size(o);
    const Point2 c = object_center(o);
    // object_size never returns less than 1, so neither division can be by zero. Going from 40 to
    // 60 wide gives 1.5, and a point 20 left of the centre ends 30 left of it.
    const double fx = w / old_size.w, fy = h / old_size.h;
    const auto scale = [&](double& px, double& py) {
      px = c.x + (px - c.x) * fx;
      py = c.y + (py - c.y) * fy;
    };
    scale(o.tx0, o.ty0);
    scale(o.tx1, o.ty1);
    scale(o.tx2, o.ty2);
    try {
      model::triangle_sync_from_points(o);
    } catch (const std::exception&) {
    }
  } else {
    return;  // other kinds have no size to set
  }
  if (lock) o.resize_ratio = w / h;
}

SizeSnapshot size_snapshot(EditorObject& o) {
  SizeSnapshot s;
  s.kind = o.kind;
  // Measured first, since this may adjust a textbox's fields that are copied below.
  const ObjectSize size = object_size(o);
  s.w = size.w;
  s.h = size.h;
  const Point2 c = object_center(o);
  s.cx = c.x;
  s.cy = c.y;
  s.rotation = o.rotation;
  s.x = o.x;
  s.y = o.y;
  s.x0 = o.x0, s.y0 = o.y0, s.x1 = o.x1, s.y1 = o.y1;
  s.line_width = or_default(o.line_width, 2.0);
  s.tx0 = o.tx0, s.ty0 = o.ty0, s.tx1 = o.tx1, s.ty1 = o.ty1, s.tx2 = o.tx2, s.ty2 = o.ty2;
  s.rect_w = o.rect_w;
  s.rect_h = o.rect_h;
  s.list_w = o.list_w;
  s.list_h = o.list_h;
  // Copied raw, so a textbox without an explicit box gets its 0 back on restore.
  s.box_width = o.box_width;
  s.box_height = o.box_height;
  if (is_kind(o, model::KIND_LIST)) {
    s.list_w = or_default(o.list_w, size.w);
    s.list_h = or_default(o.list_h, size.h);
  } else if (is_kind(o, model::KIND_TEXTBOX)) {
    s.rect_w = or_default(o.rect_w, size.w);
    s.rect_h = or_default(o.rect_h, size.h);
  }
  return s;
}

void restore_size_snapshot(EditorObject& o, const SizeSnapshot& snap) {
  // A snapshot without a kind is applied by the object's own kind.
  const std::string_view kind = snap.kind.empty() ? std::string_view(o.kind) : std::string_view(snap.kind);
  try {
    if (kind == model::KIND_LINE) {
      o.x0 = snap.x0, o.y0 = snap.y0, o.x1 = snap.x1, o.y1 = snap.y1;
      o.line_width = snap.line_width;
      model::line_sync_from_endpoints(o);
    } else if (kind == model::KIND_TRIANGLE) {
      o.tx0 = snap.tx0, o.ty0 = snap.ty0, o.tx1 = snap.tx1, o.ty1 = snap.ty1, o.tx2 = snap.tx2, o.ty2 = snap.ty2;
      model::triangle_sync_from_points(o);
    } else if (kind == model::KIND_RECTANGLE) {
      o.x = snap.x, o.y = snap.y;
      o.rect_w = or_default(snap.rect_w, snap.w);
      o.rect_h = or_default(snap.rect_h, snap.h);
      o.rotation = snap.rotation;
      model::rectangle_sync_from_center(o);
    } else if (kind == model::KIND_LIST) {
      o.x = snap.x, o.y = snap.y;
      o.list_w = o.rect_w = or_default(snap.list_w, snap.w);
      o.list_h = o.rect_h = or_default(snap.list_h, snap.h);
    } else {
      o.x = snap.x, o.y = snap.y;
      o.box_width = snap.box_width;
      o.box_height = snap.box_height;
      o.rect_w = snap.rect_w;
      o.rect_h = snap.rect_h;
      o.rotation = snap.rotation;
      if (o.border) model::rectangle_sync_from_center(o);
    }
  } catch (const std::exception&) {
    // A failing sync leaves the restored fields as they are.
  }
}

// Starting from the snapshot each time makes the result depend on the pointer alone, so pointer
// moves do not add up.
void apply_corner_drag(EditorObject& o, int corner_index, double mx, double my, const SizeSnapshot& start) {
  restore_size_snapshot(o, start);
  const ObjectSize s0 = object_size(o);
  const Point2 c = object_center(o);
  const double r = object_rotation_deg(o);
  const int dragged = ((corner_index % 4) + 4) % 4;
  const int fixed = (dragged + 2) % 4;
  const auto& k = CORNER_LOCAL[static_cast<size_t>(fixed)];
  const Point2 f = local_to_world(c, r, k[0] * s0.w / 2.0, k[1] * s0.h / 2.0);
  // Measured in the object's own frame, so a turned object keeps its turn.
  const Point2 mid = {(f.x + mx) / 2.0, (f.y + my) / 2.0};
  // Turns the diagonal from the fixed corner to the pointer into the object's frame; its extents
  // are the new size. Unrotated, a fixed corner at (-50, -25) and the pointer at (70, 25) give 120
  // x 50.
  const Point2 lm = world_to_local(mid, r, mx, my);
  const Point2 lf = world_to_local(mid, r, f.x, f.y);
  // The absolute value means that a pointer dragged past the fixed corner makes the box grow again
  // on its original side; it does not flip.
  const double w = std::max(1.0, std::fabs(lm.x - lf.x));
  const double h = std::max(1.0, std::fabs(lm.y - lf.y));
  SizeDriver prefer = SizeDriver::Width;
  if (o.resize_ratio_lock) {
    // Under a ratio lock, the side that changed more relative to its start drives, and a tie goes
    // to the width. From 100 x 50 to 110 x 60 the changes are 0.1 and 0.2, so the height drives.
    const double dw = std::fabs(w - s0.w) / std::max(1.0, s0.w);
    const double dh = std::fabs(h - s0.h) / std::max(1.0, s0.h);
    if (dh > dw) prefer = SizeDriver::Height;
  }
  set_object_size(o, w, h, {.fixed_corner = fixed, .prefer = prefer});
}

void draw_resize_handles(engine::DrawApi& renderer, EditorObject& o) {
  const CornerHandles handles = corner_world_points(o);
  const auto disc = [&](double cx, double cy, double radius, const engine::Color& color) {
    try {
      std::vector<engine::Vec3> points(16);
      for (int i = 0; i < 16; ++i) {
        const double a = 2.0 * PI * i / 16.0;
        points[static_cast<size_t>(i)] = {cx + radius * std::cos(a), cy + radius * std::sin(a), 0};
      }
      renderer.draw_polygon({.color = color, .fill = true, .points = std::move(points)});
    } catch (const std::exception&) {
      // If the polygon cannot be drawn, a square of the same extent stands in; if that fails too,
      // the disc is skipped and the others still get their turn.
      try {
        renderer.draw_rectangle({.color = color, .fill = true, .corner_0 = engine::Vec3{cx - radius, cy - radius, 0},
                                 .corner_3 = engine::Vec3{cx + radius, cy + radius, 0}});
      } catch (const std::exception&) {
      }
    }
  };
  for (int i = 0; i < handles.count; ++i) {
    const CornerHandle& h = handles.handles[static_cast<size_t>(i)];
    // The outer disc has the radius corner_hit tests before its extra pad. The smaller centre disc
    // is drawn second so that it lies on top.
    disc(h.x, h.y, h.r, RESIZE_HANDLE_COLOR);
    disc(h.x, h.y, h.r * 0.4, RESIZE_HANDLE_CENTER_COLOR);
  }
}

}  // namespace morlo::scene
