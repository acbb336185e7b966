// designer/model/geometry.h — keeps the two forms of a line, triangle or rectangle in step: the points
// that define the shape and the derived values the designer shows and edits (a line's length and
// angle, a triangle's sides and interior angles, a rectangle's cached corners), and makes the edits
// that set one value while keeping the others.
//
// Design coordinates: pixels, origin top-left, y downwards. Every angle read or written here is in
// degrees measured with y upwards (0 points right, 90 points up, counter-clockwise on screen positive).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "designer/model/records.h"

namespace morlo::model {

struct Point2 {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const Point2&) const = default;
};

// ---- lines -------------------------------------------------------------------------------------

// Length, angle and midpoint from the two endpoints; a line shorter than 1e-9 gets angle 0.
void line_sync_from_endpoints(EditorObject& o);
// The end from the start, the angle and the length (a negative length counts as 0 but is kept).
void line_sync_from_polar(EditorObject& o);
void line_set_length(EditorObject& o, double length);  // the mode stays
void line_set_angle(EditorObject& o, double angle);    // switches to polar
void line_set_end(EditorObject& o, double x1, double y1);  // switches to endpoints
// In polar mode the end follows the start (angle and length kept); otherwise the end stays put.
void line_set_start(EditorObject& o, double x0, double y0);

// ---- triangles ---------------------------------------------------------------------------------

// Sides (tri_l1 = |P1P2|, tri_l2 = |P2P3|, tri_l3 = |P3P1|), interior angles and the centroid.
void triangle_sync_from_points(EditorObject& o);
// Index 0, 1 or 2 sets P1, P2 or P3; any other index sets P3.
void triangle_set_point(EditorObject& o, int index, double x, double y);
// Edge 0 = P1->P2, 1 = P2->P3, 2 = P3->P1 (modulo 3): the edge's start stays and its end moves along
// the edge's direction (+x for a collapsed edge) to the new length.
void triangle_set_length(EditorObject& o, int edge, double length);
// Sets one interior angle (clamped to 0.1..179.9) by turning the moved vertex about the angle's
// vertex; the moved vertex keeps its side of the fixed edge and its distance (50 when it had none).
void triangle_set_angle(EditorObject& o, int vertex, double angle);

struct TriangleAngles {
  double a1 = 60.0;
  double a2 = 60.0;
  double a3 = 60.0;
  bool operator==(const TriangleAngles&) const = default;
};

// Three angles summing to 180. `edit_order` names "a1", "a2", "a3" oldest edit first (other names are
// ignored); the two most recently edited angles stay exact where they can and the third gives way.
TriangleAngles triangle_normalize_angles(double a1, double a2, double a3,
                                         const std::vector<std::string>& edit_order = {});

// Three points with the given angles by the law of sines: P1 = p1, P2 at base_len from it toward
// p2_hint, and of the two mirror positions of P3 the one closer to the wanted angles, preferring the
// winding of the hint triangle.
std::array<Point2, 3> triangle_place_from_angles(double a1, double a2, double a3, double base_len, Point2 p1,
                                                 Point2 p2_hint, Point2 p3_hint);

struct TriangleAnglesOptions {
  std::optional<double> base_len = std::nullopt;  // absent: the current |P1P2|
  std::vector<std::string> edit_order = {};
  bool preserve_centroid = true;  // false: P1 stays where it is instead
};

// Sets all three angles at once; P2 keeps its direction from P1 and the winding is kept.
void triangle_set_angles(EditorObject& o, double a1, double a2, double a3, const TriangleAnglesOptions& options = {});

// ---- rectangles --------------------------------------------------------------------------------

// Top-left, top-right, bottom-right, bottom-left of the rectangle's own frame, in world coordinates.
std::array<Point2, 4> rectangle_world_corners(const EditorObject& o);
// Raises the size to at least 1 and caches the rotated top-left and bottom-right corners.
void rectangle_sync_from_center(EditorObject& o);

enum class CornerRotation { Keep, Reset };

// The rectangle spanned by two opposite world corners. Keeping the rotation measures the corners in
// the rectangle's own frame, so two opposite corners of a turned rectangle give back its size.
void rectangle_set_from_corners(EditorObject& o, double x0, double y0, double x1, double y1,
                                CornerRotation rotation = CornerRotation::Keep);
void rectangle_set_size(EditorObject& o, double w, double h);

// ---- shared pieces of the geometry, for other model code ---------------------------------------
namespace detail {

std::array<Point2, 3> tri_pts(const EditorObject& o);
void tri_set_pts(EditorObject& o, Point2 p1, Point2 p2, Point2 p3);
// The plain Euclidean distance (not its square, whatever the name suggests).
double dist2(double ax, double ay, double bx, double by);
// The angle at v between a and b, in degrees; 0 when a or b coincides with v.
double interior_angle_deg(Point2 v, Point2 a, Point2 b);
Point2 rect_local_to_world(const EditorObject& o, double lx, double ly);
Point2 rect_world_to_local(const EditorObject& o, double wx, double wy);

}  // namespace detail

}  // namespace morlo::model
