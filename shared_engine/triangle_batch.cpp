// shared_engine/triangle_batch.cpp — triangle corners, fillets, shells (single triangle, fan,
// barycentric fade mesh, fade ring) and border lines.
#include "shared_engine/triangle_batch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace morlo::engine {
namespace {

constexpr double PI = std::numbers::pi;
// Each fillet arc gets nine points, both ends included, so a rounded triangle has a 27-point
// outline and a flat fill of it takes 27 fan triangles.
constexpr int FILLET_SEGMENTS = 8;

// A spec with fewer than two stops counts as solid, and the shell is then drawn in the plain
// colour passed beside it, not in the stop's colour.
bool is_fade(const std::optional<ColorSpec>& spec) { return spec && spec->stops.size() >= 2; }

Vec3 rotate_z(const Vec3& v, double theta) {
  const double c = std::cos(theta), s = std::sin(theta);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// Replaces corner `cur` by an arc whose centre lies on the bisector of its two edges. For `cur` at
// (0,0), `prev` (10,0), `next` (0,10) and radius 2, the half angle h is 45 degrees, d is 2, the
// arc runs from (2,0) to (0,2), and its centre, 2.83 along the bisector, is (2,2). Only x and y
// take part; the points keep the z of `cur`.
void fillet_corner(const Vec3& prev, const Vec3& cur, const Vec3& next, double radius, std::vector<Vec3>& out) {
  const double e0x = prev.x - cur.x, e0y = prev.y - cur.y;
  const double e1x = next.x - cur.x, e1y = next.y - cur.y;
  const double l0 = std::hypot(e0x, e0y), l1 = std::hypot(e1x, e1y);
  if (l0 < 1e-9 || l1 < 1e-9) {
    out.push_back(cur);
    return;
  }
  const double u0x = e0x / l0, u0y = e0y / l0, u1x = e1x / l1, u1y = e1y / l1;
  const double dot2 = std::clamp(u0x * u1x + u0y * u1y, -1.0, 1.0);
  const double cross2 = u0x * u1y - u0y * u1x;
  const double h = std::fabs(std::atan2(cross2, dot2)) / 2.0;
  if (h < 0.0001) {
    out.push_back(cur);
    return;
  }
  // The shorter edge limits the radius: a requested 10 between edges of 10 and 20 becomes 4.9.
  const double r = std::min({radius, 0.49 * l0, 0.49 * l1});
  double d = r / std::max(std::tan(h), 1e-6);
  d = std::min({d, 0.49 * l0, 0.49 * l1});
  const Vec3 ps{cur.x + u0x * d, cur.y + u0y * d, cur.z};
  const Vec3 pe{cur.x + u1x * d, cur.y + u1y * d, cur.z};
  double bx = u0x + u1x, by = u0y + u1y;
  const double bl = std::hypot(bx, by);
  // On a straight corner the two unit vectors cancel and leave no bisector to normalise. The
  // tangent of h is then huge, so d is almost 0 and both points fall practically on `cur`.
  if (bl < 1e-9) {
    out.push_back(ps);
    out.push_back(pe);
    return;
  }
  bx /= bl;
  by /= bl;
  const double dist = r / std::max(std::sin(h), 1e-6);
  const double cx = cur.x + bx * dist, cy = cur.y + by * dist;
  const double a0 = std::atan2(ps.y - cy, ps.x - cx);
  const double a1 = std::atan2(pe.y - cy, pe.x - cx);
  // atan2 jumps at plus and minus PI, so the raw difference can go the long way round. In the
  // right-angle case a0 is -PI/2 and a1 is PI; the difference of 3PI/2 is brought back to -PI/2,
  // the short arc facing the corner.
  double da = a1 - a0;
  while (da > PI) da -= 2.0 * PI;
  while (da < -PI) da += 2.0 * PI;
  for (int j = 0; j <= FILLET_SEGMENTS; ++j) {
    const double a = a0 + da * j / FILLET_SEGMENTS;
    out.push_back({cx + r * std::cos(a), cy + r * std::sin(a), cur.z});
  }
}

// The scale acts on z as well. A scale of 0 collapses the three corners onto the centroid, and -1
// puts each one the same distance away on its other side.
std::array<Vec3, 3> scale_about_centroid(const std::array<Vec3, 3>& p, double s) {
  const Vec3 g = (p[0] + p[1] + p[2]) * (1.0 / 3.0);
  return {g + (p[0] - g) * s, g + (p[1] - g) * s, g + (p[2] - g) * s};
}

// The radius shrinks with the shell, so a radius of 2 at scale 0.5 becomes 1 and nested outlines
// keep the same shape. Zero and negative scales use the factor 0.0001, which leaves corners that
// look sharp. `out` is replaced, not appended to.
void shell_outline(const std::array<Vec3, 3>& base, double corner_radius, double scale, std::vector<Vec3>& out) {
  out.clear();
  const auto shell = scale_about_centroid(base, scale);
  detail::rounded_poly_outline(shell, std::max(0.0, corner_radius) * std::max(0.0001, scale), out);
}

// Starts inverted at the infinities, so the first point added sets all four bounds. `t` is
// meaningful only after at least one `add`.
struct Box {
  double min_x = std::numeric_limits<double>::infinity(), min_y = std::numeric_limits<double>::infinity();
  double max_x = -std::numeric_limits<double>::infinity(), max_y = -std::numeric_limits<double>::infinity();
  void add(const Vec3& p) {
    min_x = std::min(min_x, p.x);
    min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x);
    max_y = std::max(max_y, p.y);
  }
  double t(const Vec3& p, FadeDirection direction) const {
    return gradient_t_world_aabb(p.x, p.y, min_x, min_y, max_x, max_y, direction);
  }
};

// An unfilled triangle is outlined in its own colour if it has no border colour, while a filled
// one without a border colour gets no lines. Only the base outline at scale 1 is traced; layers
// add none. `ring` is scratch space whose old content is dropped.
void append_border_lines(const TriangleInstance& tri, std::vector<Vec3>& ring, std::vector<LineInstance>& out) {
  if (tri.fill && !tri.border_color) return;
  shell_outline(tri.corners(), tri.corner_radius, 1.0, ring);
  const Color c = tri.border_color.value_or(tri.color);
  for (size_t i = 0; i < ring.size(); ++i) {
    LineInstance line;
    line.color = c;
    line.width = tri.width;
    line.transparency = tri.transparency;
    line.p0 = ring[i];
    line.p1 = ring[(i + 1) % ring.size()];
    out.push_back(line);
  }
}

}  // namespace

// With `points` set, `center` and `rotation_z` have no effect. `rel_points` is tried before the
// polar form.
std::array<Vec3, 3> TriangleInstance::corners() const {
  if (points) return *points;
  if (!center) throw BatchError("Triangle needs points, or center+rel_points, or center+angles+lengths");
  if (rel_points) {
    return {*center + rotate_z((*rel_points)[0], rotation_z), *center + rotate_z((*rel_points)[1], rotation_z),
            *center + rotate_z((*rel_points)[2], rotation_z)};
  }
  // Testing for either one first gives a half-filled polar form its own message. With centre
  // (5,5), angle 0, length 2 and a rotation of PI/2, the corner lands at (5,7), at the centre's z.
  if (angles || lengths) {
    if (!angles || !lengths) throw BatchError("angles and lengths must each have 3 values");
    std::array<Vec3, 3> out;
    for (int i = 0; i < 3; ++i) {
      const double a = (*angles)[i] + rotation_z;
      out[i] = *center + Vec3{(*lengths)[i] * std::cos(a), (*lengths)[i] * std::sin(a), 0.0};
    }
    return out;
  }
  throw BatchError("Triangle needs points, or center+rel_points, or center+angles+lengths");
}

std::array<Vec3, 3> TriangleInstance::scaled_corners(double scale) const {
  return scale_about_centroid(corners(), scale);
}

std::vector<Vec3> TriangleInstance::outline_points(double scale) const {
  std::vector<Vec3> out;
  shell_outline(corners(), corner_radius, scale, out);
  return out;
}

std::vector<LineInstance> TriangleInstance::border_lines() const {
  std::vector<LineInstance> out;
  std::vector<Vec3> ring;
  append_border_lines(*this, ring, out);
  return out;
}

std::array<Vec3, 3> TriangleBatch::ensure_winding(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
  // Twice the signed area in x and y; z is ignored. For (0,0), (0,1), (1,0) it is -1, so the last
  // two points swap. A degenerate triangle gives 0 and keeps its order.
  const double area = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
  if (area < 0) return {p0, p2, p1};
  return {p0, p1, p2};
}

void TriangleBatch::clear() {
  queue_.clear();
  vertex_count_ = 0;
}

void TriangleBatch::add(const TriangleInstance& triangle) { queue_.push(triangle); }

// Each filled triangle sends its base shell and then its layers through `fill_shell`, which picks
// one of four shapes: one triangle (flat, sharp), an outline fan (flat, rounded), a 144-triangle
// mesh (faded, sharp) or a denser fan (faded, rounded). The count is zeroed first because
// `corners()` may throw midway.
std::span<const SolidVertex> TriangleBatch::build_vertex_array() {
  vertex_count_ = 0;
  detail::VertexSink sink(vertices_, MAX_VERTICES);
  constexpr int n = std::max(2, GRADIENT_SUBDIVISIONS);

  // Without `ring_colors` the whole fan takes the centre colour; otherwise that array needs an
  // entry for each ring point. The modulo joins the last point to the first.
  auto fan = [&](const Vec3& center, const VertexColor& center_color, const std::vector<Vec3>& ring,
                 const std::vector<VertexColor>* ring_colors) {
    const size_t count = ring.size();
    if (count < 3) return;
    for (size_t i = 0; i < count; ++i) {
      const size_t j = (i + 1) % count;
      sink.vertex(center, center_color);
      sink.vertex(ring[i], ring_colors ? (*ring_colors)[i] : center_color);
      sink.vertex(ring[j], ring_colors ? (*ring_colors)[j] : center_color);
    }
  };

  auto fill_shell = [&](const TriangleInstance& tri, const std::array<Vec3, 3>& base, double scale, const Color& color,
                        const std::optional<ColorSpec>& spec) {
    const bool rounded = tri.corner_radius > 1e-6;
    const double alpha = tri.transparency;
    if (!is_fade(spec)) {
      const VertexColor c = vertex_color(color, alpha);
      if (!rounded) {
        const auto shell = scale_about_centroid(base, scale);
        const auto wound = ensure_winding(shell[0], shell[1], shell[2]);
        sink.triangle(wound[0], wound[1], wound[2], c);
        return;
      }
      shell_outline(base, tri.corner_radius, scale, ring_);
      Vec3 mean;
      for (const Vec3& p : ring_) mean = mean + p;
      if (!ring_.empty()) mean = mean * (1.0 / static_cast<double>(ring_.size()));
      fan(mean, c, ring_, nullptr);
      return;
    }
    if (!rounded) {
      // Barycentric mesh: node (i, j) = (i p0 + j p1 + k p2) / n with k = n - i - j.
      const auto shell = scale_about_centroid(base, scale);
      const auto p = ensure_winding(shell[0], shell[1], shell[2]);
      // The bounds come from the scaled shell, not the base, so each layer runs the fade over its
      // own extent.
      Box box;
      for (const Vec3& q : p) box.add(q);
      mesh_nodes_.clear();
      colors_.clear();
      // Nodes sit in a square grid of 13 by 13 although only the 91 with i + j <= 12 are filled;
      // the spare slots keep the index a plain product.
      auto index = [](int i, int j) { return static_cast<size_t>(i * (n + 1) + j); };
      mesh_nodes_.resize(static_cast<size_t>((n + 1) * (n + 1)));
      colors_.resize(mesh_nodes_.size());
      for (int i = 0; i <= n; ++i) {
        for (int j = 0; i + j <= n; ++j) {
          const int k = n - i - j;
          // Node (12, 0) is p0, (0, 12) is p1, (0, 0) is p2 and (4, 4) is the centroid.
          const Vec3 node = (p[0] * i + p[1] * j + p[2] * k) * (1.0 / n);
          mesh_nodes_[index(i, j)] = node;
          colors_[index(i, j)] = vertex_color(sample_stops(spec->stops, box.t(node, spec->direction)), alpha);
        }
      }
      auto emit = [&](int i, int j) { sink.vertex(mesh_nodes_[index(i, j)], colors_[index(i, j)]); };
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= n - 1 - i; ++j) {
          emit(i, j);
          emit(i + 1, j);
          emit(i, j + 1);
          // Each cell has a second, inverted triangle except the last of a row, where node (i + 1,
          // j + 1) would lie outside the mesh. That makes 78 + 66 = 144 triangles, wound like p.
          if (j <= n - 2 - i) {
            emit(i + 1, j);
            emit(i + 1, j + 1);
            emit(i, j + 1);
          }
        }
      }
      return;
    }
    // Fade ring: the filleted outline, densified, fanned about the mean of its points.
    shell_outline(base, tri.corner_radius, scale, ring_);
    // Two stops give 8 steps per outline segment, three give 10, four or more give 12. Colours are
    // interpolated between vertices, so a long straight edge without extra points would miss its
    // middle stops.
    const int m = std::max(2, std::min(12, 4 + 2 * static_cast<int>(spec->stops.size())));
    dense_.clear();
    for (size_t i = 0; i < ring_.size(); ++i) {
      const Vec3& a = ring_[i];
      const Vec3& b = ring_[(i + 1) % ring_.size()];
      // The end point b is left to the next segment, whose step 0 writes it, so no point is stored
      // twice: 27 segments of 8 steps give 216 points.
      for (int step = 0; step < m; ++step) dense_.push_back(a + (b - a) * (static_cast<double>(step) / m));
    }
    Box box;
    Vec3 mean;
    for (const Vec3& q : dense_) {
      box.add(q);
      mean = mean + q;
    }
    if (!dense_.empty()) mean = mean * (1.0 / static_cast<double>(dense_.size()));
    colors_.clear();
    for (const Vec3& q : dense_) colors_.push_back(vertex_color(sample_stops(spec->stops, box.t(q, spec->direction)), alpha));
    const VertexColor center_color = vertex_color(sample_stops(spec->stops, box.t(mean, spec->direction)), alpha);
    fan(mean, center_color, dense_, &colors_);
  };

  for (const TriangleInstance& tri : queue_.view()) {
    // An unfilled triangle loses its layers here too.
    if (!tri.fill) continue;
    const auto base = tri.corners();
    fill_shell(tri, base, 1.0, tri.color, tri.color_spec);
    for (const TriangleLayer& layer : tri.layers) fill_shell(tri, base, layer.scale, layer.color, layer.color_spec);
  }
  // The limit applies to generated triangles, not queued ones: 455 sharp faded shells fit, 456 do
  // not.
  if (sink.overflowed()) {
    throw BatchError("Too many filled triangles (" + std::to_string(sink.total() / 3) + "); max is " +
                     std::to_string(MAX_TRIANGLES));
  }
  vertex_count_ = sink.size();
  return sink.vertices();
}

void TriangleBatch::upload(std::span<SolidVertex> mapped) {
  vertex_count_ = 0;
  if (mapped.data() == nullptr) throw BatchError("TriangleBatch.create_buffer() was not called");
  const auto built = build_vertex_array();
  // The build has just set the count, so it is cleared again in case the copy throws; it is
  // restored only once the data is in the buffer.
  vertex_count_ = 0;
  detail::copy_to_mapped(built, mapped, "Triangle vertex data exceeds buffer capacity");
  vertex_count_ = built.size();
}

// Shares `ring_` with the build but leaves `vertices_` alone, so a view from an earlier build
// remains valid. If a triangle has no complete form, the lines appended before it stay in `out`.
void TriangleBatch::collect_border_lines(std::vector<LineInstance>& out) {
  for (const TriangleInstance& tri : queue_.view()) append_border_lines(tri, ring_, out);
}

std::vector<LineInstance> TriangleBatch::collect_border_lines() {
  std::vector<LineInstance> out;
  collect_border_lines(out);
  return out;
}

namespace detail {

void rounded_poly_outline(std::span<const Vec3> corners, double radius, std::vector<Vec3>& out) {
  const size_t n = corners.size();
  if (n < 3 || radius <= 1e-6) {
    out.insert(out.end(), corners.begin(), corners.end());
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    // Adding n before subtracting 1 keeps the unsigned index from wrapping at corner 0.
    fillet_corner(corners[(i + n - 1) % n], corners[i], corners[(i + 1) % n], radius, out);
  }
}

}  // namespace detail
}  // namespace morlo::engine
