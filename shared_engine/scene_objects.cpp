// shared_engine/scene_objects.cpp — world vertices, face loops, outward normals, shaded faces with
// their layers, edges, and the box and pyramid meshes.
#include "shared_engine/scene_objects.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace morlo::engine {
namespace {

// Scales, rotates about x, then y, then z, and finally moves by center. The output is cleared
// first, so one vector can serve object after object.
void world_vertices_into(const SceneObjectInstance& obj, std::vector<Vec3>& out) {
  out.clear();
  const bool rotate = std::fabs(obj.rotation.x) + std::fabs(obj.rotation.y) + std::fabs(obj.rotation.z) > 1e-12;
  const double cx = std::cos(obj.rotation.x), sx = std::sin(obj.rotation.x);
  const double cy = std::cos(obj.rotation.y), sy = std::sin(obj.rotation.y);
  const double cz = std::cos(obj.rotation.z), sz = std::sin(obj.rotation.z);
  for (const Vec3& v : obj.vertices) {
    Vec3 p{v.x * obj.scale.x, v.y * obj.scale.y, v.z * obj.scale.z};
    if (rotate) {
      // The braces are evaluated in full before p is assigned, so each line reads the point as the
      // previous rotation left it. Swapping these lines changes the orientation.
      p = {p.x, cx * p.y - sx * p.z, sx * p.y + cx * p.z};  // Rx
      p = {cy * p.x + sy * p.z, p.y, -sy * p.x + cy * p.z};  // Ry
      p = {cz * p.x - sz * p.y, sz * p.x + cz * p.y, p.z};  // Rz
    }
    out.push_back(p + obj.center);
  }
}

// Calls fn(loop) for every face loop of the object, without copying the loops.
template <class Fn>
void for_each_face(const SceneObjectInstance& obj, Fn&& fn) {
  // Groups win over face_indices whenever there are any, even if all of them are too short to be
  // visited. Skipped loops are not counted, so a caller that numbers the faces gets the same
  // numbers on every pass over an unchanged object.
  if (!obj.face_groups.empty()) {
    for (const IndexLoop& loop : obj.face_groups) {
      if (loop.size() >= 3) fn(std::span<const int>(loop));
    }
    return;
  }
  if (obj.face_indices.size() % 3 != 0) throw BatchError("face_indices length must be a multiple of 3");
  for (size_t i = 0; i < obj.face_indices.size(); i += 3) fn(std::span<const int>(obj.face_indices.data() + i, 3));
}

Vec3 mean_of(std::span<const Vec3> points) {
  Vec3 sum;
  for (const Vec3& p : points) sum = sum + p;
  return points.empty() ? sum : sum * (1.0 / static_cast<double>(points.size()));
}

// Needs at least three points, which for_each_face guarantees. The normal comes from the first
// three and is flipped when it points towards the object's mean, so the winding of a loop does not
// matter.
Vec3 outward_unit(std::span<const Vec3> face, const Vec3& object_mean) {
  const Vec3 fc = mean_of(face);
  Vec3 n = cross(face[1] - face[0], face[2] - face[0]);
  const double len = length(n);
  if (len > 1e-8) {
    n = n * (1.0 / len);
    if (dot(n, fc - object_mean) < 0) n = -n;
    return n;
  }
  // The first three points are in line or coincide. The direction from the object's mean to the
  // face stands in for the normal, and +z when that is near zero too, so shading and layer offsets
  // still get a unit vector.
  const Vec3 out = fc - object_mean;
  const double olen = length(out);
  if (olen > 1e-8) return out * (1.0 / olen);
  return {0.0, 0.0, 1.0};
}

// A loop of n points gives n - 2 triangles sharing the first point: a quad becomes 0, 1, 2 and 0,
// 2, 3. This fills the outline correctly for convex loops.
void fan_face(detail::VertexSink& sink, std::span<const Vec3> pts, const VertexColor& color) {
  for (size_t i = 1; i + 1 < pts.size(); ++i) sink.triangle(pts[0], pts[i], pts[i + 1], color);
}

Rgb rgb_of(const Color& c) { return {c.r, c.g, c.b}; }

}  // namespace

std::vector<Vec3> SceneObjectInstance::world_vertices() const {
  std::vector<Vec3> out;
  world_vertices_into(*this, out);
  return out;
}

std::vector<IndexLoop> SceneObjectInstance::resolved_face_groups() const {
  std::vector<IndexLoop> out;
  for_each_face(*this, [&](std::span<const int> loop) { out.emplace_back(loop.begin(), loop.end()); });
  return out;
}

Mesh make_box_mesh(double hx, double hy, double hz) {
  Mesh m;
  // Corners 0 to 3 lie at -hz and 4 to 7 at +hz in the same order, so corner i + 4 is straight
  // across from corner i. The last four edge pairs below rely on that.
  m.vertices = {{-hx, -hy, -hz}, {hx, -hy, -hz}, {hx, hy, -hz}, {-hx, hy, -hz},
                {-hx, -hy, hz},  {hx, -hy, hz},  {hx, hy, hz},  {-hx, hy, hz}};
  m.face_groups = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  // Splits each quad as fan_face does, giving 36 indices for the six faces.
  for (const IndexLoop& g : m.face_groups) m.triangle_indices.insert(m.triangle_indices.end(), {g[0], g[1], g[2], g[0], g[2], g[3]});
  m.edge_indices = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
  return m;
}

Mesh make_pyramid_mesh(double half_base, double height) {
  const double h = half_base;
  Mesh m;
  // The base lies at y = 0 and the apex at height, so the object's origin, about which it rotates,
  // is the centre of the base and not the middle of the solid.
  m.vertices = {{-h, 0.0, -h}, {h, 0.0, -h}, {h, 0.0, h}, {-h, 0.0, h}, {0.0, height, 0.0}};
  m.face_groups = {{0, 1, 2, 3}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
  m.triangle_indices = {0, 1, 2, 0, 2, 3, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
  m.edge_indices = {0, 1, 1, 2, 2, 3, 3, 0, 0, 4, 1, 4, 2, 4, 3, 4};
  return m;
}

// The lights and the ambient term stay as last set; they are replaced through set_lights.
void SceneObjectBatch::clear() {
  queue_.clear();
  vertex_count_ = 0;
  edge_vertex_count_ = 0;
}

void SceneObjectBatch::add(const SceneObjectInstance& object) { queue_.push(object); }

void SceneObjectBatch::set_lights(std::span<const LightInstance> lights, double ambient) {
  lights_.assign(lights.begin(), lights.end());
  ambient_ = ambient;
}

std::span<const SolidVertex> SceneObjectBatch::build_vertex_array() {
  vertex_count_ = 0;
  detail::VertexSink sink(faces_, MAX_VERTICES);
  auto shade = [&](const Rgb& base, const Vec3& normal, const Vec3& point) {
    // With no lights the ambient term is skipped as well. A list holding nothing but disabled
    // lights is not empty and darkens the faces to base x ambient.
    if (lights_.empty()) return base;
    return shade_lambert(base, normal, point, lights_, ambient_);
  };
  for (const SceneObjectInstance& obj : queue_.view()) {
    if (!obj.fill) continue;
    world_vertices_into(obj, world_);
    const Vec3 m = mean_of(world_);
    const double alpha = obj.transparency;
    const Rgb base = rgb_of(obj.color);
    // Holds one normal per visited face, in visiting order; the layer pass below looks them up by
    // a running face number.
    normals_.clear();
    for_each_face(obj, [&](std::span<const int> loop) {
      face_points_.clear();
      for (int vi : loop) {
        if (vi < 0 || static_cast<size_t>(vi) >= world_.size()) {
          throw BatchError("face index " + std::to_string(vi) + " out of range");
        }
        face_points_.push_back(world_[static_cast<size_t>(vi)]);
      }
      const Vec3 n = outward_unit(face_points_, m);
      normals_.push_back(n);
      // The whole face gets one colour, computed at its centroid, which is what makes the shading
      // flat.
      fan_face(sink, face_points_, vertex_color(shade(base, n, mean_of(face_points_)), alpha));
    });
    if (obj.layers.empty()) continue;
    // Largest layers first, each standing a little further off the face than the one before.
    layer_order_.clear();
    for (size_t i = 0; i < obj.layers.size(); ++i) layer_order_.push_back(i);
    // The stable sort keeps layers of equal scale in the order they were given.
    std::stable_sort(layer_order_.begin(), layer_order_.end(),
                     [&](size_t a, size_t b) { return obj.layers[a].scale > obj.layers[b].scale; });
    for (size_t li : layer_order_) {
      const ObjectLayer& layer = obj.layers[li];
      // Scale 1.0 stands 0.003 off the face, 0.6 stands 0.009 and 0.2 stands 0.015, so the depth
      // test shows a smaller layer in front of a larger one.
      const double bias = 0.003 + (1.0 - layer.scale) * 0.015;
      const Rgb layer_rgb = rgb_of(layer.color);
      size_t face = 0;
      for_each_face(obj, [&](std::span<const int> loop) {
        face_points_.clear();
        // Indices are not checked again here: the face pass over the same loops has already thrown
        // on any that is out of range.
        for (int vi : loop) face_points_.push_back(world_[static_cast<size_t>(vi)]);
        const Vec3 c = mean_of(face_points_);
        const Vec3 offset = normals_[face] * bias;
        moved_.clear();
        // Shrinks the loop about its own centroid, then lifts it along the face normal.
        for (const Vec3& p : face_points_) moved_.push_back(c + (p - c) * layer.scale + offset);
        fan_face(sink, moved_, vertex_color(shade(layer_rgb, normals_[face], mean_of(moved_)), alpha));
        ++face;
      });
    }
  }
  // The sink goes on counting past its capacity, so one test after the loops is enough. The count
  // is set after it and stays 0 on a throw.
  if (sink.overflowed()) throw BatchError("Too many object face vertices");
  vertex_count_ = sink.size();
  return sink.vertices();
}

// Explicit line_indices win over the face loops. Objects with fill off are visited too, which is
// how they come to show edges alone. The world_ scratch is rebuilt for each object, so fn must not
// keep references to the points.
template <class EdgeFn>
void SceneObjectBatch::for_each_edge(EdgeFn&& fn) {
  for (const SceneObjectInstance& obj : queue_.view()) {
    world_vertices_into(obj, world_);
    const size_t n = world_.size();
    auto check = [n](int i) {
      if (i < 0 || static_cast<size_t>(i) >= n) throw BatchError("line index out of range");
      return static_cast<size_t>(i);
    };
    if (!obj.line_indices.empty()) {
      if (obj.line_indices.size() % 2 != 0) throw BatchError("line_indices length must be a multiple of 2");
      for (size_t i = 0; i < obj.line_indices.size(); i += 2) {
        const size_t a = check(obj.line_indices[i]);
        const size_t b = check(obj.line_indices[i + 1]);
        fn(obj, world_[a], world_[b]);
      }
      continue;
    }
    for_each_face(obj, [&](std::span<const int> loop) {
      for (size_t i = 0; i < loop.size(); ++i) {
        const size_t a = check(loop[i]);
        // The modulo joins the last point to the first. An edge shared by two faces is reported
        // once for each: a box without line_indices yields 24 edges, not 12.
        const size_t b = check(loop[(i + 1) % loop.size()]);
        fn(obj, world_[a], world_[b]);
      }
    });
  }
}

std::span<const SolidVertex> SceneObjectBatch::build_edge_vertex_array() {
  edge_vertex_count_ = 0;
  detail::VertexSink sink(edges_, MAX_VERTICES);
  // Two vertices per edge suit the line list. The object's line_width has no place in them;
  // collect_lines carries it instead.
  for_each_edge([&](const SceneObjectInstance& obj, const Vec3& a, const Vec3& b) {
    const VertexColor c = vertex_color(obj.line_color.value_or(obj.color), obj.transparency);
    sink.vertex(a, c);
    sink.vertex(b, c);
  });
  if (sink.overflowed()) throw BatchError("Object edge vertex data exceeds buffer capacity");
  edge_vertex_count_ = sink.size();
  return sink.vertices();
}

// Lines are appended as they are found, so a bad index in a later object throws with the earlier
// lines already in the output.
void SceneObjectBatch::collect_lines(std::vector<LineInstance>& out) {
  for_each_edge([&](const SceneObjectInstance& obj, const Vec3& a, const Vec3& b) {
    LineInstance line;
    line.color = obj.line_color.value_or(obj.color);
    line.width = obj.line_width;
    line.transparency = obj.transparency;
    line.p0 = a;
    line.p1 = b;
    out.push_back(line);
  });
}

std::vector<LineInstance> SceneObjectBatch::collect_lines() {
  std::vector<LineInstance> out;
  collect_lines(out);
  return out;
}

void SceneObjectBatch::upload(std::span<SolidVertex> faces, std::span<SolidVertex> edges) {
  vertex_count_ = 0;
  edge_vertex_count_ = 0;
  if (faces.data() == nullptr || edges.data() == nullptr) {
    throw BatchError("SceneObjectBatch.create_buffer() was not called");
  }
  const auto built_faces = build_vertex_array();
  // The build has just set the count, but nothing is in the mapped buffer yet. It goes back to 0
  // until the copy succeeds, so a throwing copy leaves no vertices to draw; the edges below follow
  // the same pattern.
  vertex_count_ = 0;
  detail::copy_to_mapped(built_faces, faces, "Too many object face vertices");
  vertex_count_ = built_faces.size();
  const auto built_edges = build_edge_vertex_array();
  edge_vertex_count_ = 0;
  detail::copy_to_mapped(built_edges, edges, "Object edge vertex data exceeds buffer capacity");
  edge_vertex_count_ = built_edges.size();
}

}  // namespace morlo::engine
