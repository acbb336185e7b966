// shared_engine/scene_objects.h — small 3D meshes (a box, a pyramid or any vertex list with faces)
// with flat per-face shading from the frame's lights: faces and their nested per-face layers go to one
// vertex array (a depth-tested TRIANGLE_LIST), edges to a second (a depth-tested LINE_LIST drawn with
// a depth bias so edges stay visible on their faces).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shared_engine/batch_common.h"
#include "shared_engine/line_batch.h"
#include "shared_engine/scene_lights.h"

namespace morlo::engine {

// Object scale per axis: one number for all three, two for x and y (z stays 1), or three.
struct ObjectScale {
  double x = 1.0, y = 1.0, z = 1.0;
  constexpr ObjectScale() = default;
  constexpr ObjectScale(double s) : x(s), y(s), z(s) {}  // NOLINT: a bare number is the common form
  constexpr ObjectScale(double sx, double sy) : x(sx), y(sy), z(1.0) {}
  constexpr ObjectScale(double sx, double sy, double sz) : x(sx), y(sy), z(sz) {}
};

struct ObjectLayer {
  double scale = 1.0;  // relative to each face's own centroid
  Color color{};
};

using IndexLoop = std::vector<int>;

struct SceneObjectInstance {
  std::vector<Vec3> vertices{};              // object space
  std::vector<int> face_indices{};           // flat triangle list, used when face_groups is empty
  std::vector<IndexLoop> face_groups{};      // the faces as index loops; per-face layers follow these
  std::vector<int> line_indices{};           // edge pairs; empty: the face loops give the edges
  Vec3 center{};                             // world position of the object origin
  Vec3 rotation{};                           // radians about x, y and z (x applied first)
  ObjectScale scale{};
  Color color{1.0, 1.0, 1.0, 1.0};         // face colour before shading (its alpha is not used for faces)
  double transparency = 1.0;
  std::string texture_name{};                // carried with the record; not used here
  bool fill = true;                        // false draws edges only
  std::vector<ObjectLayer> layers{};
  double line_width = 1.0;
  std::optional<Color> line_color{};         // edge colour; `color` when absent

  std::vector<Vec3> world_vertices() const;
  // The face loops: face_groups with at least 3 indices, else face_indices three at a time. Throws
  // BatchError when face_indices is not a whole number of triangles.
  std::vector<IndexLoop> resolved_face_groups() const;
};

struct Mesh {
  std::vector<Vec3> vertices{};
  std::vector<int> triangle_indices{};
  std::vector<int> edge_indices{};
  std::vector<IndexLoop> face_groups{};
};

Mesh make_box_mesh(double half_x = 0.15, double half_y = 0.15, double half_z = 0.15);
Mesh make_pyramid_mesh(double half_base = 0.2, double height = 0.3);

class SceneObjectBatch {
 public:
  static constexpr size_t MAX_VERTICES = 200000;
  static constexpr size_t CAPACITY_BYTES = MAX_VERTICES * sizeof(SolidVertex);  // each of the two buffers

  void clear();
  void add(const SceneObjectInstance& object);
  // The lights and the ambient term of the next build (no lights: faces keep their plain colour).
  void set_lights(std::span<const LightInstance> lights, double ambient = DEFAULT_AMBIENT);

  // The face array; sets vertex_count. Throws BatchError, leaving vertex_count at 0.
  std::span<const SolidVertex> build_vertex_array();
  // The edge array; sets edge_vertex_count. Throws BatchError, leaving edge_vertex_count at 0.
  std::span<const SolidVertex> build_edge_vertex_array();
  // The same edges as line records, appended to `out`.
  void collect_lines(std::vector<LineInstance>& out);
  std::vector<LineInstance> collect_lines();

  // Builds and copies faces into `faces` and edges into `edges` (the two mapped vertex buffers).
  // Too many faces writes nothing; too many edges keeps the faces and draws no edge.
  void upload(std::span<SolidVertex> faces, std::span<SolidVertex> edges);

  size_t vertex_count() const { return vertex_count_; }
  size_t edge_vertex_count() const { return edge_vertex_count_; }
  std::span<const SceneObjectInstance> objects() const { return queue_.view(); }
  std::span<const LightInstance> lights() const { return lights_; }
  double ambient() const { return ambient_; }

 private:
  template <class EdgeFn>
  void for_each_edge(EdgeFn&& fn);

  RecordQueue<SceneObjectInstance> queue_;
  std::vector<LightInstance> lights_{};
  double ambient_ = DEFAULT_AMBIENT;
  std::vector<SolidVertex> faces_{};
  std::vector<SolidVertex> edges_{};
  std::vector<Vec3> world_{};
  std::vector<Vec3> face_points_{};
  std::vector<Vec3> moved_{};
  std::vector<Vec3> normals_{};
  std::vector<size_t> layer_order_{};
  size_t vertex_count_ = 0;
  size_t edge_vertex_count_ = 0;
};

}  // namespace morlo::engine
