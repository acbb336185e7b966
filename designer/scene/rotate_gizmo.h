// designer/scene/rotate_gizmo.h — absolute angles of every object kind, angle normalising and
// snapping, turning an object about its centre, and the rotation handle of the designer's primary
// selection: a stem that leaves the object at its top and ends in a square knob.
//
// Angles here are y-up degrees in design coordinates: 0 points right, 90 up (toward smaller y), so
// a positive turn is counter-clockwise on the y-down screen, as an object's `rotation` is.
#pragma once

#include <array>
#include <optional>

#include "designer/model/geometry.h"
#include "designer/model/records.h"
#include "shared_engine/draw_api.h"

namespace morlo::scene {

using model::EditorObject;
using model::Point2;

inline constexpr double ROT_STEM_LEN = 36.0;
inline constexpr double ROT_KNOB_R = 8.0;
inline constexpr double ROT_KNOB_HIT_PAD = 4.0;
inline constexpr engine::Color ROT_HANDLE_COLOR{0.35, 0.55, 0.95, 1.0};
inline constexpr engine::Color ROT_KNOB_CENTER_COLOR{0.12, 0.14, 0.18, 1.0};
inline constexpr engine::Color ROT_LABEL_COLOR{0.85, 0.9, 1.0, 1.0};
inline constexpr double ROT_LABEL_FONT_SIZE = 12.0;

// Into [0, 360): never negative; 359.95 and above become 0 and the rest is capped at 359.9.
double norm_angle_deg(double a);
// The shortest distance between the two normalised angles, 0..180.
double angle_dist_deg(double a, double b);
// The angle snapped to the nearest multiple of the increment (clamped to 0.1..180) that lies within
// range; the smallest multiple wins a tie. Without a usable increment or range, the angle normalised.
double snap_angle_deg(double angle, double increment, double range_deg);
// A signed difference folded into (-180, 180].
double wrap_angle_deg(double a);

// atan2(-dy, dx) in degrees, in (-180, 180].
double yup_angle_from_screen(double dx, double dy);
// The design-coordinate unit vector of a y-up angle.
Point2 screen_dir_from_yup_angle(double angle_deg);
// An offset of an object's own frame (turned by r degrees) in design coordinates, and back.
Point2 local_to_screen_offset(double lx, double ly, double r_deg);
Point2 screen_to_local_offset(double dx, double dy, double r_deg);

// The centre an object turns about: a line's midpoint, a triangle's centroid, else (x, y).
Point2 object_center(const EditorObject& o);

// A triangle's axis: from the midpoint of its longest edge (the first of equal ones, edges taken
// 0-1, 1-2, 2-0) to the opposite corner.
struct TriangleAxis {
  Point2 mid;
  Point2 apex;
  double ux = 0.0, uy = -1.0;  // unit direction; straight up when the apex lies on the midpoint
  double angle = 0.0;          // y-up angle of the direction, normalised
  double len = 0.0;
};
TriangleAxis triangle_rot_axis(const EditorObject& o);

// A line's direction, a triangle's axis angle, any other kind's rotation; normalised.
double object_absolute_angle_deg(const EditorObject& o);
// Writes the absolute angle into `rotation`.
void sync_object_rotation_field(EditorObject& o);

// The points the handle anchor is placed from: a line's ends, a triangle's corners, a rectangle's
// four turned corners, else the turned corners of an estimated box about (x, y).
struct CornerPoints {
  std::array<Point2, 4> pts{};
  int count = 0;
};
CornerPoints object_world_corners(const EditorObject& o);

// Places the handle anchor (rot_handle_lx/ly in the object's own frame) once, the first time it is
// needed; also rewrites `rotation` with the normalised absolute angle at that moment.
void ensure_rot_handle(EditorObject& o);

struct RotationHandleGeom {
  Point2 center;
  Point2 top;   // where the stem starts
  Point2 knob;  // the knob's centre
  double bottom_angle = 0.0;
  double ux = 0.0, uy = -1.0;
  double stem_len = ROT_STEM_LEN;
  double knob_r = ROT_KNOB_R;
  bool draw_axis = false;  // triangles: the axis is drawn too
  Point2 axis_mid;
};
RotationHandleGeom rotation_handle_geom(EditorObject& o, double stem_len = ROT_STEM_LEN, double knob_r = ROT_KNOB_R);

// Turns the object by delta degrees about its centre (counter-clockwise on screen for a positive
// delta), keeping its derived fields in step with its points.
void rotate_object_around_center(EditorObject& o, double delta_deg);
// Turns the object to an absolute angle; textboxes and lists only take the angle as their rotation.
void set_object_angle(EditorObject& o, double angle_deg);

// The stem (and a triangle's axis), the knob and, with show_angle, the angle beside the knob:
// `angle_override` when given, else the handle's bottom angle. Each piece is queued on its own; one
// the renderer refuses is left out.
void draw_rotation_handle(engine::DrawApi& renderer, EditorObject& o, bool show_angle = false,
                          std::optional<double> angle_override = std::nullopt);

// Whether the point lies within knob_r + pad of the knob's centre.
bool knob_hit(EditorObject& o, double mx, double my, double pad = ROT_KNOB_HIT_PAD);

}  // namespace morlo::scene
