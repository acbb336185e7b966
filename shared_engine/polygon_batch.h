// shared_engine/polygon_batch.h — simple polygons of 3 to 64 corners filled with solid colours,
// triangulated by ear clipping in the xy plane, with nested layer shells scaled toward the vertex
// mean; borders go to the line batch. Polygons have no fades and no rounded corners.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "shared_engine/batch_common.h"
#include "shared_engine/line_batch.h"

namespace morlo::engine {

struct PolyLayer {
  double scale = 1.0;  // used without clamping
  Color color{};
};

struct PolygonInstance {
  Color color{};  // fill, and border when border_color is absent
  bool fill = true;
  double width = 1.0;  // passed on to the border lines
  double transparency = 1.0;
  std::vector<PolyLayer> layers{};
  std::optional<Vec3> center{};  // with rel_points
  std::vector<Vec3> rel_points{};
  double rotation_z = 0.0;  // radians, turns rel_points
  std::vector<Vec3> points{};  // absolute corners; when given they win over center and rel_points
  std::optional<Color> border_color{};

  // Throws BatchError for too few or too many corners, or when neither form is given.
  std::vector<Vec3> corners() const;
  // Each corner moved toward (or past) the vertex mean by `scale`.
  std::vector<Vec3> scaled_corners(double scale) const;
  std::vector<LineInstance> border_lines() const;
};

class PolygonBatch {
 public:
  static constexpr size_t MAX_POLYGONS = 2048;
  static constexpr size_t MAX_VERTS_PER_POLY = 64;
  static constexpr size_t MAX_VERTICES = MAX_POLYGONS * MAX_VERTS_PER_POLY * 3;
  static constexpr size_t CAPACITY_BYTES = MAX_VERTICES * sizeof(SolidVertex);

  void clear();
  void add(const PolygonInstance& polygon);

  // Builds the filled geometry of everything queued, in queue order; sets vertex_count. The view
  // stays valid until the next build. Throws BatchError, leaving vertex_count at 0.
  std::span<const SolidVertex> build_vertex_array();

  // Builds and copies the vertices to the start of `mapped`, the batch's mapped vertex buffer. An
  // error leaves `mapped` untouched and vertex_count at 0.
  void upload(std::span<SolidVertex> mapped);

  void collect_border_lines(std::vector<LineInstance>& out) const;
  std::vector<LineInstance> collect_border_lines() const;

  size_t vertex_count() const { return vertex_count_; }
  std::span<const PolygonInstance> polygons() const { return queue_.view(); }

 private:
  RecordQueue<PolygonInstance> queue_;
  std::vector<SolidVertex> vertices_{};
  size_t vertex_count_ = 0;
};

// Ear clipping on x and y: n - 2 triangles for a polygon of n >= 3 corners (in the given order for
// exactly 3), whichever way it is wound; a polygon that is not simple may give overlapping triangles.
std::vector<std::array<Vec3, 3>> triangulate_ear_clip(std::span<const Vec3> points);

}  // namespace morlo::engine
