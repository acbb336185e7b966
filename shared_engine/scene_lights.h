// shared_engine/scene_lights.h — the lights of the 3D scene objects: the light record, the flat Lambert
// shading every face gets on the CPU, and the gizmo (line segments and a label) drawn for each light.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "common/color_spec.h"
#include "shared_engine/batch_common.h"

namespace morlo::engine {

enum class LightType { Point, Directional };

inline constexpr double DEFAULT_AMBIENT = 0.22;

struct LightInstance {
  LightType light_type = LightType::Point;
  Vec3 position{0.0, 0.5, 0.5};    // point light position; where any light's gizmo is drawn
  Vec3 direction{0.0, -1.0, -0.5};  // direction of travel of a directional light's rays
  Rgb color{1.0, 1.0, 1.0};
  double intensity = 1.0;
  double range = 2.0;  // distance scale of a point light's fall-off
  bool enabled = true;
  bool show_gizmo = true;
  double gizmo_size = 0.12;
  std::vector<Vec3> focus_points{};  // targets of a point light's dashes when the caller gives none
  std::string label{};               // empty: "POINT" or "DIR"
};

// Flat Lambert shading: base x ambient, plus base x light colour x intensity x (n . L) x fall-off for
// each enabled light facing the point; each channel clamped to 0..1. A normal shorter than 1e-8
// leaves the base unchanged.
Rgb shade_lambert(const Rgb& base, const Vec3& normal, const Vec3& point, std::span<const LightInstance> lights,
                  double ambient = DEFAULT_AMBIENT);

struct GizmoSegment {
  Vec3 start{};
  Vec3 end{};
  Color color{};
};

// True when the light draws a gizmo and a label at all.
inline bool light_shows_gizmo(const LightInstance& light) { return light.enabled && light.show_gizmo; }

// The gizmo's segments, appended to `out`. Point lights aim dashed lines at `focus_points` when
// given, else at the light's own focus points, else at the origin; directional lights use no targets.
void light_gizmo_segments(const LightInstance& light, std::span<const Vec3> focus_points, std::vector<GizmoSegment>& out);
std::vector<GizmoSegment> light_gizmo_segments(const LightInstance& light, std::span<const Vec3> focus_points = {});

struct LightLabel {
  std::string text{};
  Vec3 position{};
};

// The label text and where it sits: above the light's position.
LightLabel light_label(const LightInstance& light);

}  // namespace morlo::engine
