// shared_engine/tests/batch_test_util.h — small helpers for reading batch vertex arrays in tests:
// triangles out of a flat vertex list, covered area, coverage of a point, and a mapped-buffer stand-in.
#pragma once

#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "shared_engine/batch_common.h"

namespace morlo::engine::testing {

// A vertex's colour as the shaders read it. Solid colours travel as 8-bit channels rounded to
// nearest, so a channel lies within half a step of the colour asked for.
inline VertexColor color_of(const SolidVertex& v) { return unpack_color(v.rgba); }
inline constexpr double CHANNEL_STEP = 0.5 / 255.0 + 1e-6;

struct Tri {
  std::array<SolidVertex, 3> v;
};

inline std::vector<Tri> triangles_of(std::span<const SolidVertex> vertices) {
  std::vector<Tri> out;
  for (size_t i = 0; i + 2 < vertices.size(); i += 3) out.push_back({{vertices[i], vertices[i + 1], vertices[i + 2]}});
  return out;
}

// A batch's quads as the separate triangles the GPU draws from them (see QUAD_INDEX_PATTERN).
inline std::vector<SolidVertex> quads_as_triangles(std::span<const SolidVertex> quads) {
  std::vector<SolidVertex> out;
  for (size_t i = 0; i < quad_index_count(quads.size()); ++i) out.push_back(quads[quad_index(i)]);
  return out;
}

inline double signed_area(const Tri& t) {
  const auto& a = t.v[0];
  const auto& b = t.v[1];
  const auto& c = t.v[2];
  return 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

inline double total_area(std::span<const SolidVertex> vertices) {
  double sum = 0;
  for (const Tri& t : triangles_of(vertices)) sum += std::fabs(signed_area(t));
  return sum;
}

// How many triangles of the array contain the point (edges included, within a small tolerance).
inline int coverage_at(std::span<const SolidVertex> vertices, double x, double y) {
  int hits = 0;
  for (const Tri& t : triangles_of(vertices)) {
    auto side = [&](const SolidVertex& a, const SolidVertex& b) {
      return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    };
    const double d0 = side(t.v[0], t.v[1]), d1 = side(t.v[1], t.v[2]), d2 = side(t.v[2], t.v[0]);
    const double eps = 1e-6;
    const bool has_neg = d0 < -eps || d1 < -eps || d2 < -eps;
    const bool has_pos = d0 > eps || d1 > eps || d2 > eps;
    if (!(has_neg && has_pos) && std::fabs(signed_area(t)) > 1e-12) ++hits;
  }
  return hits;
}

struct Bounds {
  double min_x = 1e300, min_y = 1e300, max_x = -1e300, max_y = -1e300;
};

inline Bounds bounds_of(std::span<const SolidVertex> vertices) {
  Bounds b;
  for (const auto& v : vertices) {
    b.min_x = std::min<double>(b.min_x, v.x);
    b.min_y = std::min<double>(b.min_y, v.y);
    b.max_x = std::max<double>(b.max_x, v.x);
    b.max_y = std::max<double>(b.max_y, v.y);
  }
  return b;
}

// A stand-in for a batch's mapped vertex buffer, filled with a marker so tests can tell whether an
// upload wrote anything.
struct FakeMapped {
  static constexpr PackedColor MARK{7, 7, 7, 7};
  explicit FakeMapped(size_t vertices) : data(vertices, SolidVertex{-7, -7, -7, MARK}) {}
  std::span<SolidVertex> span() { return data; }
  bool untouched() const {
    for (const auto& v : data) {
      if (v.x != -7.0f || v.rgba != MARK) return false;
    }
    return true;
  }
  std::vector<SolidVertex> data;
};

}  // namespace morlo::engine::testing
