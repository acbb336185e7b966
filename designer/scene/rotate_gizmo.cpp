// designer/scene/rotate_gizmo.cpp — angles, turning objects about their centres and the rotation
// handle of the primary selection.
#include "designer/scene/rotate_gizmo.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <string>

#include "common/numbers.h"
#include "common/utf8.h"
#include "designer/model/geometry.h"
#include "designer/scene/caret_layout.h"

namespace morlo::scene {

namespace {

// Measures, turns and grips objects by angle. Lines and triangles carry their angle in their
// points, so a turn moves the points and then derives `rotation` from them; the other kinds turn
// by changing `rotation` itself. The handle's anchor is stored once in the object's own frame and
// turned by the current `rotation` on each use, so it follows the object. Drawing and hit testing
// both go through rotation_handle_geom, which keeps the visible knob and its hit area together.
constexpr double PI = std::numbers::pi;

double radians(double deg) { return deg * PI / 180.0; }
double degrees(double rad) { return rad * 180.0 / PI; }

bool is_kind(const EditorObject& o, std::string_view kind) { return o.kind == kind; }

// Takes cosine and sine ready-made so that the points of one object share them. The signs suit a
// y-down screen: with 90 degrees (cs 0, sn 1) a point 10 to the right of c lands 10 above it.
Point2 turn_about(Point2 p, Point2 c, double cs, double sn) {
  const double dx = p.x - c.x;
  const double dy = p.y - c.y;
  return {c.x + dx * cs + dy * sn, c.y - dx * sn + dy * cs};
}

// Half sizes of the estimated box of kinds without exact corners (textboxes, lists, textures,
// generic objects).
Point2 estimated_half_size(const EditorObject& o) {
  // A size that is not positive falls through to the next source. A list with no sizes at all
  // gives half sizes of 240 and 280.
  if (is_kind(o, model::KIND_LIST)) {
    const double w = o.list_w > 0 ? o.list_w : (o.rect_w > 0 ? o.rect_w : 480.0);
    const double h = o.list_h > 0 ? o.list_h : (o.rect_h > 0 ? o.rect_h : 560.0);
    return {std::max(40.0, w / 2.0), std::max(40.0, h / 2.0)};
  }
  // Each character counts as 0.6 of the font size, hence 0.3 for the half width: five characters
  // at size 28 give 42 by 25.2. Empty or short text is held at 40.
  const double fs = o.font_size != 0 ? o.font_size : 28.0;
  const double chars = static_cast<double>(utf8_length(o.text));
  return {std::max(40.0, chars * fs * 0.3), 0.9 * fs};
}

}  // namespace

double norm_angle_deg(double a) {
  if (!std::isfinite(a)) return 0.0;
  // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 in the next step. A
  // tiny negative value rounds to exactly 360 there, which the test after it turns into 0.
  double v = std::fmod(a, 360.0);
  if (v < 0) v += 360.0;
  if (v >= 359.95 || v == 0.0) return 0.0;  // also folds -0 into 0
  return std::min(v, 359.9);
}

double angle_dist_deg(double a, double b) {
  // 350 and 10 differ by 340, and the shorter way round is 20.
  const double d = std::fmod(std::fabs(norm_angle_deg(a) - norm_angle_deg(b)), 360.0);
  return std::min(d, 360.0 - d);
}

double snap_angle_deg(double angle, double increment, double range_deg) {
  const double a = norm_angle_deg(angle);
  // Written as negated comparisons so that a NaN increment or range also ends here.
  if (!(increment > 1e-9) || !(range_deg > 0)) return a;
  const double inc = std::clamp(increment, 0.1, 180.0);
  // With no multiple in range, the normalised angle is returned unsnapped.
  double best = a;
  double best_dist = -1.0;
  for (int k = 0;; ++k) {
    const double raw = k * inc;
    // Stops short of a full turn, which would only repeat 0. The clamp on the increment bounds the
    // loop to about 3600 steps.
    if (raw >= 359.999999) break;
    const double target = norm_angle_deg(raw);
    const double d = angle_dist_deg(a, target);
    // The small allowance lets an angle exactly range_deg away still snap despite rounding.
    if (d > range_deg + 1e-9) continue;
    // A later multiple must be clearly nearer to replace an earlier one. With an increment of 45
    // and a range of 30, 22.5 is equally far from 0 and 45 and goes to 0.
    if (best_dist < 0 || d < best_dist - 1e-12) {
      best = target;
      best_dist = d;
    }
  }
  return best;
}

// fmod leaves a value strictly between -360 and 360, so one correction is enough: 350 becomes -10,
// and -180 becomes 180.
double wrap_angle_deg(double a) {
  double w = std::fmod(a, 360.0);
  if (w <= -180.0) w += 360.0;
  if (w > 180.0) w -= 360.0;
  return w;
}

// 0.0 - dy, not -dy: a level vector pointing left must give 180, not the -180 of atan2(-0.0, -1).
double yup_angle_from_screen(double dx, double dy) { return degrees(std::atan2(0.0 - dy, dx)); }

Point2 screen_dir_from_yup_angle(double angle_deg) {
  const double r = radians(angle_deg);
  return {std::cos(r), -std::sin(r)};
}

// The same turn as turn_about, taken about the origin. The offset (0, -40), straight up, becomes
// (-40, 0), pointing left, at 90 degrees.
Point2 local_to_screen_offset(double lx, double ly, double r_deg) {
  const double r = radians(r_deg);
  const double c = std::cos(r);
  const double s = std::sin(r);
  return {lx * c + ly * s, -lx * s + ly * c};
}

// The transpose of local_to_screen_offset's matrix, so going there and back with the same angle
// returns the offset, up to rounding.
Point2 screen_to_local_offset(double dx, double dy, double r_deg) {
  const double r = radians(r_deg);
  const double c = std::cos(r);
  const double s = std::sin(r);
  return {dx * c - dy * s, dx * s + dy * c};
}

Point2 object_center(const EditorObject& o) {
  if (is_kind(o, model::KIND_LINE)) return {(o.x0 + o.x1) / 2.0, (o.y0 + o.y1) / 2.0};
  if (is_kind(o, model::KIND_TRIANGLE)) return {(o.tx0 + o.tx1 + o.tx2) / 3.0, (o.ty0 + o.ty1 + o.ty2) / 3.0};
  return {o.x, o.y};
}

// For corners (0,0), (100,0), (50,-40) the longest edge is 0-1, its midpoint (50,0) and the apex
// (50,-40), which gives the direction (0,-1) and the angle 90.
TriangleAxis triangle_rot_axis(const EditorObject& o) {
  const auto p = model::detail::tri_pts(o);
  int base = 0;
  double longest = -1.0;
  for (int i = 0; i < 3; ++i) {
    const Point2 a = p[static_cast<size_t>(i)];
    const Point2 b = p[static_cast<size_t>((i + 1) % 3)];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len > longest) {
      longest = len;
      base = i;
    }
  }
  const Point2 a = p[static_cast<size_t>(base)];
  const Point2 b = p[static_cast<size_t>((base + 1) % 3)];
  TriangleAxis axis;
  axis.mid = {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
  axis.apex = p[static_cast<size_t>((base + 2) % 3)];
  const double dx = axis.apex.x - axis.mid.x;
  const double dy = axis.apex.y - axis.mid.y;
  axis.len = std::hypot(dx, dy);
  // A flat triangle would divide by zero here; it keeps the default upward direction and so reads
  // as 90 degrees.
  if (axis.len > 1e-9) {
    axis.ux = dx / axis.len;
    axis.uy = dy / axis.len;
  }
  axis.angle = norm_angle_deg(yup_angle_from_screen(axis.ux, axis.uy));
  return axis;
}

double object_absolute_angle_deg(const EditorObject& o) {
  if (is_kind(o, model::KIND_LINE)) return norm_angle_deg(o.line_angle);
  if (is_kind(o, model::KIND_TRIANGLE)) return triangle_rot_axis(o).angle;
  return norm_angle_deg(o.rotation);
}

void sync_object_rotation_field(EditorObject& o) { o.rotation = object_absolute_angle_deg(o); }

CornerPoints object_world_corners(const EditorObject& o) {
  CornerPoints out;
  if (is_kind(o, model::KIND_LINE)) {
    out.pts[0] = {o.x0, o.y0};
    out.pts[1] = {o.x1, o.y1};
    out.count = 2;
    return out;
  }
  if (is_kind(o, model::KIND_TRIANGLE)) {
    const auto p = model::detail::tri_pts(o);
    std::copy(p.begin(), p.end(), out.pts.begin());
    out.count = 3;
    return out;
  }
  // A rectangle with a non-finite corner falls through to the estimated box below.
  if (is_kind(o, model::KIND_RECTANGLE)) {
    const auto corners = model::rectangle_world_corners(o);
    bool finite = true;
    for (const auto& c : corners) finite = finite && std::isfinite(c.x) && std::isfinite(c.y);
    if (finite) {
      std::copy(corners.begin(), corners.end(), out.pts.begin());
      out.count = 4;
      return out;
    }
  }
  const Point2 half = estimated_half_size(o);
  const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; ++i) {
    const Point2 off = local_to_screen_offset(signs[i][0] * half.x, signs[i][1] * half.y, o.rotation);
    out.pts[static_cast<size_t>(i)] = {o.x + off.x, o.y + off.y};
  }
  out.count = 4;
  return out;
}

void ensure_rot_handle(EditorObject& o) {
  if (o.rot_handle_set) return;
  // The anchor is stored relative to the absolute angle but later turned back by `rotation`. The
  // two must agree at this point, or the handle would appear turned away from the place chosen
  // here.
  sync_object_rotation_field(o);
  const CornerPoints corners = object_world_corners(o);
  if (corners.count == 0) {
    o.rot_handle_lx = 0.0;
    o.rot_handle_ly = -40.0;
    o.rot_handle_set = true;
    return;
  }
  const Point2 centre = object_center(o);
  const double angle = object_absolute_angle_deg(o);
  Point2 top;
  if (is_kind(o, model::KIND_LINE)) {
    // Clears the line's edge by 4 but stays at least 8 from its middle: a width of 20 gives 14, a
    // width of 2 gives 8.
    const double dist = std::max(8.0, (o.line_width != 0 ? o.line_width : 2.0) / 2.0 + 4.0);
    Point2 dir = screen_dir_from_yup_angle(angle + 90.0);
    // Of the two perpendiculars, the one pointing up the screen is kept. A line at 180 degrees
    // yields a downward one, which is flipped.
    if (dir.y > 0) dir = {-dir.x, -dir.y};
    top = {centre.x + dir.x * dist, centre.y + dir.y * dist};
  } else {
    double min_y = corners.pts[0].y;
    for (int i = 1; i < corners.count; ++i) min_y = std::min(min_y, corners.pts[static_cast<size_t>(i)].y);
    double sx = 0, sy = 0;
    int n = 0;
    for (int i = 0; i < corners.count; ++i) {
      const Point2 p = corners.pts[static_cast<size_t>(i)];
      // The tolerance takes in both ends of a level top edge, so the anchor falls in its middle; a
      // rectangle turned by 45 degrees has one topmost corner and the anchor sits on it.
      if (p.y <= min_y + 1.5) {
        sx += p.x;
        sy += p.y;
        ++n;
      }
    }
    top = {sx / n, sy / n};
  }
  double dx = top.x - centre.x;
  double dy = top.y - centre.y;
  // An anchor on the centre would give the stem no direction, so a point 40 above it is used.
  if (std::hypot(dx, dy) < 1e-6) {
    dx = 0.0;
    dy = -40.0;
  }
  const Point2 local = screen_to_local_offset(dx, dy, angle);
  o.rot_handle_lx = local.x;
  o.rot_handle_ly = local.y;
  o.rot_handle_set = true;
}

RotationHandleGeom rotation_handle_geom(EditorObject& o, double stem_len, double knob_r) {
  RotationHandleGeom g;
  g.stem_len = stem_len;
  g.knob_r = knob_r;
  g.center = object_center(o);
  // Triangles take their handle from the current corners each time and neither read nor set the
  // stored anchor.
  if (is_kind(o, model::KIND_TRIANGLE)) {
    const TriangleAxis axis = triangle_rot_axis(o);
    g.top = axis.apex;
    g.ux = axis.ux;
    g.uy = axis.uy;
    g.bottom_angle = axis.angle;
    g.draw_axis = true;
    g.axis_mid = axis.mid;
  } else {
    ensure_rot_handle(o);
    const Point2 off = local_to_screen_offset(o.rot_handle_lx, o.rot_handle_ly, o.rotation);
    g.top = {g.center.x + off.x, g.center.y + off.y};
    const double len = std::hypot(off.x, off.y);
    if (len >= 1e-6) {
      g.ux = off.x / len;
      g.uy = off.y / len;
    } else {
      g.ux = 0.0;
      g.uy = -1.0;
    }
    g.bottom_angle = object_absolute_angle_deg(o);
  }
  // With the centre at (200,200), an anchor offset of (0,-30), no rotation and a stem of 36, the
  // top is (200,170) and the knob (200,134).
  g.knob = {g.top.x + stem_len * g.ux, g.top.y + stem_len * g.uy};
  return g;
}

void rotate_object_around_center(EditorObject& o, double delta_deg) {
  // The negated test also catches a NaN delta, which then leaves the points untouched.
  if (!(std::fabs(delta_deg) >= 1e-9)) {
    sync_object_rotation_field(o);
    return;
  }
  const double r = radians(delta_deg);
  const double cs = std::cos(r);
  const double sn = std::sin(r);
  if (is_kind(o, model::KIND_LINE)) {
    // The centre is taken before any endpoint is written, so both ends turn about the same point.
    const Point2 c = object_center(o);
    const Point2 a = turn_about({o.x0, o.y0}, c, cs, sn);
    const Point2 b = turn_about({o.x1, o.y1}, c, cs, sn);
    o.x0 = a.x;
    o.y0 = a.y;
    o.x1 = b.x;
    o.y1 = b.y;
    // Must come before the rotation sync, which reads line_angle and not the endpoints.
    model::line_sync_from_endpoints(o);
    sync_object_rotation_field(o);
  } else if (is_kind(o, model::KIND_TRIANGLE)) {
    const Point2 c = object_center(o);
    const auto p = model::detail::tri_pts(o);
    model::detail::tri_set_pts(o, turn_about(p[0], c, cs, sn), turn_about(p[1], c, cs, sn),
                               turn_about(p[2], c, cs, sn));
    model::triangle_sync_from_points(o);
    sync_object_rotation_field(o);
  } else if (is_kind(o, model::KIND_RECTANGLE)) {
    o.rotation = norm_angle_deg(o.rotation + delta_deg);
    model::rectangle_sync_from_center(o);
  } else {
    o.rotation = norm_angle_deg(o.rotation + delta_deg);
  }
}

void set_object_angle(EditorObject& o, double angle_deg) {
  const double target = norm_angle_deg(angle_deg);
  if (is_kind(o, model::KIND_TEXTBOX) || is_kind(o, model::KIND_LIST)) {
    o.rotation = target;
    return;
  }
  // Takes the short way round: from 350 to 10 the raw difference is -340, folded to +20.
  const double delta = wrap_angle_deg(target - object_absolute_angle_deg(o));
  if (is_kind(o, model::KIND_RECTANGLE)) {
    if (std::fabs(delta) > 1e-9) rotate_object_around_center(o, delta);
    // Writes the requested angle itself over the summed one, then syncs again because the rotation
    // was just replaced.
    o.rotation = target;
    model::rectangle_sync_from_center(o);
    return;
  }
  if (std::fabs(delta) < 1e-9) {
    o.rotation = target;
    return;
  }
  rotate_object_around_center(o, delta);
  sync_object_rotation_field(o);
  // In a triangle with nearly equal edges, rounding during the turn can make another edge the
  // longest, and the measured axis jumps. The remainder is turned once, without repeating.
  if (angle_dist_deg(object_absolute_angle_deg(o), target) > 1.0) {
    const double rest = wrap_angle_deg(target - object_absolute_angle_deg(o));
    if (std::fabs(rest) > 1e-6) rotate_object_around_center(o, rest);
  }
  o.rotation = target;
}

void draw_rotation_handle(engine::DrawApi& renderer, EditorObject& o, bool show_angle,
                          std::optional<double> angle_override) {
  const RotationHandleGeom g = rotation_handle_geom(o);
  const auto line = [&](Point2 a, Point2 b) {
    try {
      renderer.draw_line({.color = ROT_HANDLE_COLOR, .width = 1.0, .p0 = engine::Vec3{a.x, a.y, 0},
                          .p1 = engine::Vec3{b.x, b.y, 0}});
    } catch (const std::exception&) {
      // A refused piece is left out; the rest of the handle still shows.
    }
  };
  const auto square = [&](Point2 c, double half, const engine::Color& color) {
    try {
      renderer.draw_rectangle({.color = color, .fill = true, .corner_0 = engine::Vec3{c.x - half, c.y - half, 0},
                               .corner_3 = engine::Vec3{c.x + half, c.y + half, 0}});
    } catch (const std::exception&) {
    }
  };
  if (g.draw_axis) line(g.axis_mid, g.top);
  line(g.top, g.knob);
  square(g.knob, g.knob_r, ROT_HANDLE_COLOR);
  // Queued after the outer square; with a knob_r of 8 its half side is 3.6, leaving a rim of 4.4.
  square(g.knob, g.knob_r * 0.45, ROT_KNOB_CENTER_COLOR);
  if (!show_angle) return;
  try {
    const double angle = angle_override.value_or(g.bottom_angle);
    const std::string label = std::to_string(round_to_whole(angle)) + "\u00b0";
    // Centred text whose ink starts exactly at the left edge wanted.
    const engine::InkBounds ink =
        text_ink_bounds_local(label, ROT_LABEL_FONT_SIZE, {.bold = true, .y_down = true, .anchor = "center"});
    // The ink is measured with the same size, weight and anchor as the drawn text, so subtracting
    // min_x cancels the centring. For a knob at x 200 the ink starts at 212.
    const double left = g.knob.x + g.knob_r + 4.0;
    renderer.draw_textbox(label, {.font_size = ROT_LABEL_FONT_SIZE,
                                  .position = {left - ink.min_x, g.knob.y, 0},
                                  .color = ROT_LABEL_COLOR,
                                  .bold = true,
                                  .y_down = true,
                                  .anchor = std::string("center")});
  } catch (const std::exception&) {
  }
}

// The hit area is a circle around a square knob. With the default sizes its radius is 12, which
// still covers the square's corners at about 11.3.
bool knob_hit(EditorObject& o, double mx, double my, double pad) {
  const RotationHandleGeom g = rotation_handle_geom(o);
  return std::hypot(mx - g.knob.x, my - g.knob.y) <= g.knob_r + pad;
}

}  // namespace morlo::scene
