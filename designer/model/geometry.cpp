// designer/model/geometry.cpp — line, triangle and rectangle geometry on object records.
#include "designer/model/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/numbers.h"

namespace morlo::model {

namespace {

// A length below this, in pixels, has no usable direction, so the code falls back to a fixed value
// instead of dividing by it.
constexpr double TINY = 1e-9;
// Both limits stay off 0 and 180, where the sines that the placement by angles divides by would
// vanish.
constexpr double MIN_ANGLE = 0.1;
constexpr double MAX_ANGLE = 179.9;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// The y-up direction of a screen vector, in degrees. Written as 0 - dy so that a level vector pointing
// left reads 180 rather than the -180 a negative zero would give.
double direction_deg(double dx, double dy) { return degrees(std::atan2(0.0 - dy, dx)); }

// NaN clamps to the low end, so a bad angle cannot spread through the sums below.
double clamp_angle(double a) {
  // This test has to come first: std::clamp compares with less-than, which is false for NaN, and
  // would hand the NaN back.
  if (std::isnan(a)) return MIN_ANGLE;
  return std::clamp(a, MIN_ANGLE, MAX_ANGLE);
}

Point2 midpoint(Point2 a, Point2 b) { return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}; }

// Twice the signed area of the triangle o, a, b; with y downwards it is positive when the points
// run clockwise on screen and 0 when they lie on one line.
double cross(Point2 o, Point2 a, Point2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

struct Measured {
  double a1, a2, a3;
};

// Each angle is measured at the vertex of the same number. When two vertices coincide, all three
// angles come out as 0.
Measured measure_angles(Point2 p1, Point2 p2, Point2 p3) {
  return {detail::interior_angle_deg(p1, p2, p3), detail::interior_angle_deg(p2, p1, p3),
          detail::interior_angle_deg(p3, p1, p2)};
}

int angle_slot(const std::string& name) {
  if (name == "a1") return 0;
  if (name == "a2") return 1;
  if (name == "a3") return 2;
  return -1;
}

// Half of the minimum size 1, so corners can be computed for a record whose size has not been
// raised yet.
double half_size(double size) { return std::max(0.5, size / 2.0); }

}  // namespace

namespace detail {

std::array<Point2, 3> tri_pts(const EditorObject& o) { return {{{o.tx0, o.ty0}, {o.tx1, o.ty1}, {o.tx2, o.ty2}}}; }

// Writes the coordinates only; sides, angles and centroid are stale until
// triangle_sync_from_points() runs.
void tri_set_pts(EditorObject& o, Point2 p1, Point2 p2, Point2 p3) {
  o.tx0 = p1.x;
  o.ty0 = p1.y;
  o.tx1 = p2.x;
  o.ty1 = p2.y;
  o.tx2 = p3.x;
  o.ty2 = p3.y;
}

double dist2(double ax, double ay, double bx, double by) { return std::hypot(bx - ax, by - ay); }

double interior_angle_deg(Point2 v, Point2 a, Point2 b) {
  const double d_va = dist2(v.x, v.y, a.x, a.y);
  const double d_vb = dist2(v.x, v.y, b.x, b.y);
  const double d_ab = dist2(a.x, a.y, b.x, b.y);
  if (d_va < TINY || d_vb < TINY) return 0.0;
  // Law of cosines: with distances 3 and 4 from v and 5 between a and b, (9 + 16 - 25) / 24 = 0,
  // which is 90 degrees. For points on one line rounding can push the quotient just past 1 or -1,
  // where acos gives NaN, hence the clamp.
  const double cosine = (d_va * d_va + d_vb * d_vb - d_ab * d_ab) / (2.0 * d_va * d_vb);
  return degrees(std::acos(std::clamp(cosine, -1.0, 1.0)));
}

Point2 rect_local_to_world(const EditorObject& o, double lx, double ly) {
  const double r = radians(o.rotation);
  const double c = std::cos(r);
  const double s = std::sin(r);
  // Local axes have y downwards while the rotation is counter-clockwise on screen: at 90 degrees
  // the local point (10, 0) lands 10 pixels above the centre.
  return {o.x + lx * c + ly * s, o.y - lx * s + ly * c};
}

Point2 rect_world_to_local(const EditorObject& o, double wx, double wy) {
  const double r = radians(o.rotation);
  const double c = std::cos(r);
  const double s = std::sin(r);
  const double dx = wx - o.x;
  const double dy = wy - o.y;
  // The exact inverse of rect_local_to_world(): the same rotation with the sine's sign swapped,
  // after taking off the centre.
  return {dx * c - dy * s, dx * s + dy * c};
}

}  // namespace detail

// ---- lines -------------------------------------------------------------------------------------

void line_sync_from_endpoints(EditorObject& o) {
  const double dx = o.x1 - o.x0;
  const double dy = o.y1 - o.y0;
  o.line_length = std::hypot(dx, dy);
  o.line_angle = o.line_length <= TINY ? 0.0 : direction_deg(dx, dy);
  o.x = (o.x0 + o.x1) / 2.0;
  o.y = (o.y0 + o.y1) / 2.0;
}

void line_sync_from_polar(EditorObject& o) {
  const double length = std::max(0.0, o.line_length);
  const double a = radians(o.line_angle);
  o.x1 = o.x0 + length * std::cos(a);
  // Minus because the angle is y-up and the coordinates are y-down: angle 90 and length 10 from
  // (0, 0) end at (0, -10).
  o.y1 = o.y0 - length * std::sin(a);
  o.x = (o.x0 + o.x1) / 2.0;
  o.y = (o.y0 + o.y1) / 2.0;
}

// Uses the stored angle even in endpoints mode. A line shrunk to 0 here therefore grows back in
// its old direction, while one collapsed through its endpoints was given angle 0 and grows to the
// right.
void line_set_length(EditorObject& o, double length) {
  o.line_length = std::max(0.0, length);
  line_sync_from_polar(o);
}

void line_set_angle(EditorObject& o, double angle) {
  o.line_angle = angle;
  // The mode decides what a later line_set_start() preserves: after an angle edit, the angle and
  // length rather than the end point.
  o.line_mode = std::string(LINE_MODE_POLAR);
  line_sync_from_polar(o);
}

void line_set_end(EditorObject& o, double x1, double y1) {
  o.x1 = x1;
  o.y1 = y1;
  o.line_mode = std::string(LINE_MODE_ENDPOINTS);
  line_sync_from_endpoints(o);
}

void line_set_start(EditorObject& o, double x0, double y0) {
  o.x0 = x0;
  o.y0 = y0;
  if (o.line_mode == LINE_MODE_POLAR) {
    line_sync_from_polar(o);
  } else {
    line_sync_from_endpoints(o);
  }
}

// ---- triangles ---------------------------------------------------------------------------------

void triangle_sync_from_points(EditorObject& o) {
  const auto [p1, p2, p3] = detail::tri_pts(o);
  o.tri_l1 = detail::dist2(p1.x, p1.y, p2.x, p2.y);
  o.tri_l2 = detail::dist2(p2.x, p2.y, p3.x, p3.y);
  o.tri_l3 = detail::dist2(p3.x, p3.y, p1.x, p1.y);
  const Measured a = measure_angles(p1, p2, p3);
  o.tri_a1 = a.a1;
  o.tri_a2 = a.a2;
  o.tri_a3 = a.a3;
  o.x = (p1.x + p2.x + p3.x) / 3.0;
  o.y = (p1.y + p2.y + p3.y) / 3.0;
}

void triangle_set_point(EditorObject& o, int index, double x, double y) {
  auto pts = detail::tri_pts(o);
  pts[(index == 0 || index == 1) ? index : 2] = {x, y};
  detail::tri_set_pts(o, pts[0], pts[1], pts[2]);
  triangle_sync_from_points(o);
}

// The third vertex does not move, so the other side that meets the moved end changes too. With P1
// (0, 0), P2 (3, 4), edge 0 and length 10, the unit direction is (0.6, 0.8) and P2 becomes (6, 8).
void triangle_set_length(EditorObject& o, int edge, double length) {
  auto pts = detail::tri_pts(o);
  const int start = static_cast<int>(floor_mod(edge, 3));
  const int end = (start + 1) % 3;
  const Point2 s = pts[start];
  const double dx = pts[end].x - s.x;
  const double dy = pts[end].y - s.y;
  const double current = std::hypot(dx, dy);
  double ux = 1.0;
  double uy = 0.0;
  if (current >= TINY) {
    ux = dx / current;
    uy = dy / current;
  }
  const double l = std::max(0.0, length);
  pts[end] = {s.x + ux * l, s.y + uy * l};
  detail::tri_set_pts(o, pts[0], pts[1], pts[2]);
  triangle_sync_from_points(o);
}

void triangle_set_angle(EditorObject& o, int vertex, double angle) {
  const double wanted = clamp_angle(angle);
  auto pts = detail::tri_pts(o);
  // The angle's vertex, the point that stays and the point that turns about the vertex.
  int vi = 0, fi = 1, mi = 2;
  switch (floor_mod(vertex, 3)) {
    case 0: vi = 0, fi = 1, mi = 2; break;
    case 1: vi = 1, fi = 0, mi = 2; break;
    default: vi = 2, fi = 0, mi = 1; break;
  }
  const Point2 v = pts[vi];
  const Point2 f = pts[fi];
  const Point2 m = pts[mi];
  const double f_dir = direction_deg(f.x - v.x, f.y - v.y);
  const double m_dir = direction_deg(m.x - v.x, m.y - v.y);
  // Both directions lie within -180..180, so one correction by 360 is enough. Directions 170 and
  // -170 differ by -340, which becomes 20: the moved point is 20 degrees counter-clockwise of the
  // fixed edge, not on its other side.
  double turn = m_dir - f_dir;
  if (turn > 180.0) turn -= 360.0;
  if (turn < -180.0) turn += 360.0;
  const double side = turn >= 0.0 ? 1.0 : -1.0;
  double r = detail::dist2(v.x, v.y, m.x, m.y);
  if (r < TINY) r = 50.0;
  const double a = radians(f_dir + side * wanted);
  // With V (0, 0), F (10, 0), M (0, -10) and 30 wanted, the fixed direction is 0, the side is +1
  // and M turns to about (8.66, -5), still 10 from V.
  pts[mi] = {v.x + r * std::cos(a), v.y - r * std::sin(a)};
  detail::tri_set_pts(o, pts[0], pts[1], pts[2]);
  triangle_sync_from_points(o);
}

TriangleAngles triangle_normalize_angles(double a1, double a2, double a3, const std::vector<std::string>& edit_order) {
  std::array<double, 3> a = {clamp_angle(a1), clamp_angle(a2), clamp_angle(a3)};
  const double sum = a[0] + a[1] + a[2];
  // A sum this close is left alone, so 59.98, 60, 60 keeps its values instead of being rescaled.
  if (std::fabs(sum - 180.0) <= 0.05) return {a[0], a[1], a[2]};

  // Each known name at its latest position only, oldest first.
  std::vector<int> recency;
  for (const std::string& name : edit_order) {
    const int slot = angle_slot(name);
    if (slot < 0) continue;
    // Dropping the earlier position makes the slots distinct: a1, a2, a1 leaves a2 then a1. The
    // sum used for the third slot below depends on that.
    std::erase(recency, slot);
    recency.push_back(slot);
  }

  if (recency.size() >= 2) {
    const int newest = recency[recency.size() - 1];
    const int second = recency[recency.size() - 2];
    // The slots 0, 1 and 2 add up to 3, so taking away two of them leaves the remaining one.
    const int third = 3 - newest - second;
    const double kept = a[newest] + a[second];
    // The two edits leave no room for a third angle, so both shrink in proportion to a total of
    // 179. Edits of 120 and 100 become about 97.6 and 81.4, and the third gets 1. Otherwise the
    // third just takes the rest: 50 and 60 give 70.
    if (kept >= 179.8) {
      a[newest] *= 179.0 / kept;
      a[second] *= 179.0 / kept;
      a[third] = std::max(MIN_ANGLE, 180.0 - (a[newest] + a[second]));
    } else {
      a[third] = clamp_angle(180.0 - kept);
    }
    return {a[0], a[1], a[2]};
  }

  // With fewer than two known edits no angle has priority, so all scale alike: 90, 90, 90 becomes
  // 60 each. The clamped inputs keep the sum above 0, and clamping again can leave the total
  // slightly off 180.
  for (double& angle : a) angle = clamp_angle(angle * 180.0 / sum);
  return {a[0], a[1], a[2]};
}

std::array<Point2, 3> triangle_place_from_angles(double a1, double a2, double a3, double base_len, Point2 p1,
                                                 Point2 p2_hint, Point2 p3_hint) {
  const TriangleAngles want = triangle_normalize_angles(a1, a2, a3);
  const double base = std::max(0.001, base_len);

  double bx = p2_hint.x - p1.x;
  double by = p2_hint.y - p1.y;
  const double hint_len = std::hypot(bx, by);
  if (hint_len < TINY) {
    bx = 1.0;
    by = 0.0;
  } else {
    bx /= hint_len;
    by /= hint_len;
  }
  const Point2 p2 = {p1.x + bx * base, p1.y + by * base};

  double sin3 = std::sin(radians(want.a3));
  if (std::fabs(sin3) < 1e-12) sin3 = 1e-12;
  // Law of sines: |P1P3| lies opposite a2 and the base opposite a3. Base 100 with a2 = 90 and a3 =
  // 60 gives about 115.5.
  const double d13 = base * std::sin(radians(want.a2)) / sin3;
  const double base_dir = direction_deg(bx, by);

  const double hint_winding = cross(p1, p2_hint, p3_hint);
  Point2 best{};
  double best_score = 0.0;
  bool have_best = false;
  // The two signs put P3 on either side of the base. Sign +1 is tried first and wins a tie,
  // because a later candidate must score strictly lower.
  for (double sign : {1.0, -1.0}) {
    const double a = radians(base_dir + sign * want.a1);
    const Point2 p3 = {p1.x + d13 * std::cos(a), p1.y - d13 * std::sin(a)};
    const Measured m = measure_angles(p1, p2, p3);
    double score = std::fabs(m.a1 - want.a1) + std::fabs(m.a2 - want.a2) + std::fabs(m.a3 - want.a3);
    // Both mirror positions have the same angles up to rounding, so this penalty is what decides
    // between them. A hint triangle with no area gives a product of 0 and no penalty to either.
    if (hint_winding * cross(p1, p2, p3) < 0.0) score += 30.0;
    if (!have_best || score < best_score) {
      best = p3;
      best_score = score;
      have_best = true;
    }
  }
  return {p1, p2, best};
}

void triangle_set_angles(EditorObject& o, double a1, double a2, double a3, const TriangleAnglesOptions& options) {
  // Normalizing here applies the edit order, which triangle_place_from_angles() does not receive.
  const TriangleAngles want = triangle_normalize_angles(a1, a2, a3, options.edit_order);
  const auto [p1, p2, p3] = detail::tri_pts(o);
  const Point2 centroid = {(p1.x + p2.x + p3.x) / 3.0, (p1.y + p2.y + p3.y) / 3.0};
  const double base = std::max(0.001, options.base_len.value_or(detail::dist2(p1.x, p1.y, p2.x, p2.y)));
  auto placed = triangle_place_from_angles(want.a1, want.a2, want.a3, base, p1, p2, p3);
  if (options.preserve_centroid) {
    const double cx = (placed[0].x + placed[1].x + placed[2].x) / 3.0;
    const double cy = (placed[0].y + placed[1].y + placed[2].y) / 3.0;
    for (Point2& p : placed) {
      // One shift for all three points moves the triangle back over its old centroid without
      // changing sides or angles.
      p.x += centroid.x - cx;
      p.y += centroid.y - cy;
    }
  }
  detail::tri_set_pts(o, placed[0], placed[1], placed[2]);
  triangle_sync_from_points(o);
}

// ---- rectangles --------------------------------------------------------------------------------

std::array<Point2, 4> rectangle_world_corners(const EditorObject& o) {
  const double hw = half_size(o.rect_w);
  const double hh = half_size(o.rect_h);
  return {detail::rect_local_to_world(o, -hw, -hh), detail::rect_local_to_world(o, hw, -hh),
          detail::rect_local_to_world(o, hw, hh), detail::rect_local_to_world(o, -hw, hh)};
}

void rectangle_sync_from_center(EditorObject& o) {
  // The size is raised before the corners are taken, so the stored size and the cached corners
  // agree.
  o.rect_w = std::max(1.0, o.rect_w);
  o.rect_h = std::max(1.0, o.rect_h);
  const auto corners = rectangle_world_corners(o);
  o.rect_x0 = corners[0].x;
  o.rect_y0 = corners[0].y;
  o.rect_x1 = corners[2].x;
  o.rect_y1 = corners[2].y;
}

void rectangle_set_from_corners(EditorObject& o, double x0, double y0, double x1, double y1, CornerRotation rotation) {
  // The midpoint of a diagonal is the centre at any rotation, so both branches use it.
  const Point2 centre = midpoint({x0, y0}, {x1, y1});
  if (rotation == CornerRotation::Reset) {
    o.rotation = 0.0;
    o.x = centre.x;
    o.y = centre.y;
    o.rect_w = std::max(1.0, std::fabs(x1 - x0));
    o.rect_h = std::max(1.0, std::fabs(y1 - y0));
  } else {
    o.x = centre.x;
    o.y = centre.y;
    // At rotation 90, corners (0, 0) and (20, 10) become (5, -10) and (-5, 10) in the local frame,
    // giving width 10 and height 20. The absolute differences accept the corners in either order.
    const Point2 l0 = detail::rect_world_to_local(o, x0, y0);
    const Point2 l1 = detail::rect_world_to_local(o, x1, y1);
    o.rect_w = std::max(1.0, std::fabs(l1.x - l0.x));
    o.rect_h = std::max(1.0, std::fabs(l1.y - l0.y));
  }
  // Recomputes the cached corners, which can differ from the ones passed in when those were
  // swapped or the size was raised to 1.
  rectangle_sync_from_center(o);
}

// The centre and rotation stay, so the rectangle grows or shrinks evenly on opposite sides.
void rectangle_set_size(EditorObject& o, double w, double h) {
  o.rect_w = std::max(1.0, w);
  o.rect_h = std::max(1.0, h);
  rectangle_sync_from_center(o);
}

}  // namespace morlo::model
