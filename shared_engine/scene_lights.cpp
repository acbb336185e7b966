// shared_engine/scene_lights.cpp — Lambert shading and light gizmos.
#include "shared_engine/scene_lights.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace morlo::engine {
namespace {

constexpr double TAU = 2.0 * std::numbers::pi;

// A zero vector comes back as it is instead of being divided by zero, so a caller that may pass
// one has to cope with a zero result.
Vec3 unit(const Vec3& v) {
  const double n = length(v);
  return n > 0 ? v * (1.0 / n) : v;
}

// Appends a closed ring of k segments in the plane through center perpendicular to axis; u and v
// are unit vectors spanning that plane.
void circle_segments(const Vec3& center, const Vec3& axis, double radius, const Color& color, int k,
                     std::vector<GizmoSegment>& out) {
  const Vec3 a = unit(axis);
  Vec3 t{0.0, 1.0, 0.0};
  // The helper must not lie close to the axis, or the cross product below would shrink towards
  // zero. For axis (0, 1, 0) the dot product is 1, so x is taken and u becomes (0, 0, -1).
  if (std::fabs(dot(t, a)) > 0.9) t = {1.0, 0.0, 0.0};
  const Vec3 u = unit(cross(a, t));
  const Vec3 v = cross(a, u);
  auto point = [&](int i) {
    const double ang = TAU * i / k;
    return center + (u * std::cos(ang) + v * std::sin(ang)) * radius;
  };
  Vec3 prev = point(0);
  // Runs to k inclusive: the last point is at a full turn and closes the ring onto the first.
  for (int i = 1; i <= k; ++i) {
    const Vec3 next = point(i);
    out.push_back({prev, next, color});
    prev = next;
  }
}

}  // namespace

Rgb shade_lambert(const Rgb& base, const Vec3& normal, const Vec3& point, std::span<const LightInstance> lights,
                  double ambient) {
  const double nlen = length(normal);
  if (nlen < 1e-8) return base;
  const Vec3 n = normal * (1.0 / nlen);
  Rgb out{base[0] * ambient, base[1] * ambient, base[2] * ambient};
  for (const LightInstance& light : lights) {
    if (!light.enabled) continue;
    const Rgb lc{light.color[0] * light.intensity, light.color[1] * light.intensity, light.color[2] * light.intensity};
    Vec3 l;
    double attenuation = 1.0;
    if (light.light_type == LightType::Directional) {
      const double dlen = length(light.direction);
      if (dlen < 1e-8) continue;
      // The stored direction is the way the rays travel, so it is negated to point from the
      // surface to the light.
      l = light.direction * (-1.0 / dlen);
    } else {
      const Vec3 v = light.position - point;
      const double dist = length(v);
      if (dist < 1e-8) continue;
      l = v * (1.0 / dist);
      // At a distance equal to the range the factor is 0.5, at twice the range 0.2; light fades
      // without a cut-off. The floor keeps a zero range from dividing by zero.
      const double r = std::max(light.range, 0.0001);
      attenuation = std::clamp(1.0 / (1.0 + (dist / r) * (dist / r)), 0.0, 1.0);
    }
    const double ndl = dot(n, l);
    if (ndl <= 0) continue;
    for (int c = 0; c < 3; ++c) out[c] += base[c] * lc[c] * (ndl * attenuation);
  }
  // Clamped once after all lights are summed, so the order of the lights does not decide where a
  // channel saturates.
  for (double& c : out) c = std::clamp(c, 0.0, 1.0);
  return out;
}

void light_gizmo_segments(const LightInstance& light, std::span<const Vec3> focus_points,
                          std::vector<GizmoSegment>& out) {
  if (!light_shows_gizmo(light)) return;
  const Rgb& c = light.color;
  const Color col{c[0], c[1], c[2], 1.0};
  const Color col_hi{std::min(1.0, 1.15 * c[0] + 0.15), std::min(1.0, 1.15 * c[1] + 0.15),
                     std::min(1.0, 1.15 * c[2] + 0.15), 1.0};
  const Color col_dim{0.55 * c[0], 0.55 * c[1], 0.55 * c[2], 0.85};
  const double s = std::max(light.gizmo_size, 0.06);
  const Vec3 p = light.position;

  if (light.light_type != LightType::Directional) {
    circle_segments(p, {1, 0, 0}, s, col_hi, 28, out);
    circle_segments(p, {0, 1, 0}, s, col_hi, 28, out);
    circle_segments(p, {0, 0, 1}, s, col_hi, 28, out);
    circle_segments(p, {0, 1, 0}, 0.4 * s, col, 16, out);
    // Twelve directions around the y axis at elevations of 0 and ±0.55 radians make 36 rays, each
    // running from s to 2.2 s from the centre.
    for (int i = 0; i < 12; ++i) {
      const double theta = TAU * i / 12;
      for (double e : {0.0, 0.55, -0.55}) {
        const Vec3 dir{std::cos(e) * std::cos(theta), std::sin(e), std::cos(e) * std::sin(theta)};
        out.push_back({p + dir * s, p + dir * (2.2 * s), col_dim});
      }
    }
    std::span<const Vec3> targets = !focus_points.empty() ? focus_points : std::span<const Vec3>(light.focus_points);
    // Static, because the span taken below must still point at a live object in the loop.
    static const Vec3 origin{};
    if (targets.empty()) targets = std::span<const Vec3>(&origin, 1);
    for (const Vec3& target : targets) {
      const Vec3 delta = target - p;
      if (length(delta) < 1e-5) continue;
      // With k = 0, 2, 4 the dashes cover sixths 0 to 1, 2 to 3 and 4 to 5 of the way, leaving the
      // last sixth before the target empty.
      for (int k = 0; k <= 4; k += 2) {
        out.push_back({p + delta * (k / 6.0), p + delta * std::min(1.0, (k + 1) / 6.0), col_hi});
      }
    }
    // A hint of the range, capped to stay small: range 2.0 gives 0.5, cut to 0.45. It is left out
    // when it would fall within the rings of radius s.
    const double rho = std::min(light.range * 0.25, 0.45);
    if (rho > s) circle_segments(p, {0, 1, 0}, rho, col_dim, 32, out);
    return;
  }

  // A direction too short to normalise is drawn pointing down, though shade_lambert skips such a
  // light.
  Vec3 d{0.0, -1.0, 0.0};
  if (length(light.direction) >= 1e-8) d = unit(light.direction);
  const double len = std::max(5.5 * s, 0.35);
  const Vec3 tip = p + d * len;
  out.push_back({p, tip, col_hi});
  Vec3 up{0.0, 1.0, 0.0};
  if (std::fabs(dot(up, d)) > 0.9) up = {1.0, 0.0, 0.0};
  const Vec3 side = unit(cross(d, up));
  const Vec3 up2 = unit(cross(side, d));
  for (const Vec3& o : {side * (0.25 * s), side * (-0.25 * s), up2 * (0.25 * s), up2 * (-0.25 * s)}) {
    out.push_back({p + o, tip + o * 0.3, col_dim});
  }
  const double head = 0.85 * s;
  const Vec3 back = tip - d * head;
  // Each wing adds two segments, tip to wing and wing back to the shaft, so the head reads as an
  // arrow from any side.
  for (const Vec3& w : {side, -side, up2, -up2}) {
    const Vec3 wing = back + w * (0.7 * head);
    out.push_back({tip, wing, col_hi});
    out.push_back({wing, back, col});
  }
  for (int i = 0; i < 6; ++i) {
    const double a = TAU * i / 6;
    const Vec3 o = (side * std::cos(a) + up2 * std::sin(a)) * (1.1 * s);
    out.push_back({p + o, p + o + d * (0.9 * len), col_dim});
  }
  circle_segments(p, d, 0.9 * s, col_hi, 20, out);
  circle_segments(p, d, 0.45 * s, col, 16, out);
}

std::vector<GizmoSegment> light_gizmo_segments(const LightInstance& light, std::span<const Vec3> focus_points) {
  std::vector<GizmoSegment> out;
  light_gizmo_segments(light, focus_points, out);
  return out;
}

LightLabel light_label(const LightInstance& light) {
  std::string text = light.label;
  if (text.empty()) text = light.light_type == LightType::Directional ? "DIR" : "POINT";
  const Vec3& p = light.position;
  // The default size 0.12 lifts the label by 0.192; sizes below 0.08 still lift it by 0.128.
  return {std::move(text), {p.x, p.y + std::max(light.gizmo_size, 0.08) * 1.6, p.z}};
}

}  // namespace morlo::engine
