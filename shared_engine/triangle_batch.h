// shared_engine/triangle_batch.h — triangles of one frame, turned into solid-colour triangles: given
// by three points, a centre and three offsets, or a centre with three angles and distances; solid or
// faded (the fade laid across the screen-axis bounds, so it does not turn with the triangle), with
// filleted corners and nested layer shells scaled toward the centroid. Borders always go to the line
// batch.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "common/color_spec.h"
#include "shared_engine/batch_common.h"
#include "shared_engine/line_batch.h"

namespace morlo::engine {

struct TriangleLayer {
  double scale = 1.0;  // relative to the base triangle, not clamped (negative mirrors through the centroid)
  Color color{};
  std::optional<ColorSpec> color_spec{};
};

struct TriangleInstance {
  Color color{};  // base fill, and border when border_color is absent
  bool fill = true;
  double width = 1.0;  // passed on to the border lines
  double transparency = 1.0;
  std::vector<TriangleLayer> layers{};
  double corner_radius = 0.0;
  std::optional<ColorSpec> color_spec{};
  std::optional<std::array<Vec3, 3>> points{};      // the corners (the first form present wins)
  std::optional<Vec3> center{};                     // for the two relative forms
  std::optional<std::array<Vec3, 3>> rel_points{};  // corners relative to center, turned by rotation_z
  double rotation_z = 0.0;                        // radians, also added to angles
  std::optional<std::array<double, 3>> angles{};    // polar form: radians from +x toward +y
  std::optional<std::array<double, 3>> lengths{};
  std::optional<Color> border_color{};

  // Throws BatchError when no form is complete.
  std::array<Vec3, 3> corners() const;
  // Each corner moved toward (or past) the centroid by `scale`.
  std::array<Vec3, 3> scaled_corners(double scale) const;
  // The closed outline of the shell of `scale`, every corner filleted (8 segments).
  std::vector<Vec3> outline_points(double scale = 1.0) const;
  std::vector<LineInstance> border_lines() const;
};

class TriangleBatch {
 public:
  static constexpr size_t MAX_TRIANGLES = 65536;
  static constexpr size_t MAX_VERTICES = MAX_TRIANGLES * 3;
  static constexpr size_t CAPACITY_BYTES = MAX_VERTICES * sizeof(SolidVertex);
  static constexpr int GRADIENT_SUBDIVISIONS = 12;

  void clear();
  void add(const TriangleInstance& triangle);

  // Builds the filled geometry of everything queued, in queue order; sets vertex_count. The view
  // stays valid until the next build. Throws BatchError, leaving vertex_count at 0.
  std::span<const SolidVertex> build_vertex_array();

  // Builds and copies the vertices to the start of `mapped`, the batch's mapped vertex buffer. An
  // error leaves `mapped` untouched and vertex_count at 0.
  void upload(std::span<SolidVertex> mapped);

  void collect_border_lines(std::vector<LineInstance>& out);
  std::vector<LineInstance> collect_border_lines();

  // The three points in a fixed winding: (p0, p2, p1) when the signed area is negative.
  static std::array<Vec3, 3> ensure_winding(const Vec3& p0, const Vec3& p1, const Vec3& p2);

  size_t vertex_count() const { return vertex_count_; }
  std::span<const TriangleInstance> triangles() const { return queue_.view(); }

 private:
  RecordQueue<TriangleInstance> queue_;
  std::vector<SolidVertex> vertices_{};
  std::vector<Vec3> ring_{};
  std::vector<Vec3> dense_{};
  std::vector<Vec3> mesh_nodes_{};
  std::vector<VertexColor> colors_{};
  size_t vertex_count_ = 0;
};

namespace detail {

// Fillets every corner of a closed polygon with `radius` (8 segments a corner), appending the
// outline to `out`. Fewer than 3 corners or a radius of at most 1e-6 give the corners unchanged;
// needle corners and corners with a zero-length edge stay sharp.
void rounded_poly_outline(std::span<const Vec3> corners, double radius, std::vector<Vec3>& out);

}  // namespace detail
}  // namespace morlo::engine
