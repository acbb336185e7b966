// shared_engine/polygon_batch.cpp — polygon corners, ear clipping and the vertex array.
#include "shared_engine/polygon_batch.h"

#include <cmath>
#include <string>

namespace morlo::engine {
namespace {

constexpr size_t MAX_CORNERS = PolygonBatch::MAX_VERTS_PER_POLY;

std::string too_many_corners() {
  return "polygon max vertices is " + std::to_string(PolygonBatch::MAX_VERTS_PER_POLY);
}

double cross2(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// The corners of a candidate ear, with what the containment test needs of them.
class EarTest {
 public:
  EarTest(const Vec3& a, const Vec3& b, const Vec3& c)
      : a_(a), e0x_(c.x - a.x), e0y_(c.y - a.y), e1x_(b.x - a.x), e1y_(b.y - a.y), den_(cross2(e0x_, e0y_, e1x_, e1y_)) {}

  // A degenerate triangle contains nothing.
  bool degenerate() const { return std::fabs(den_) < 1e-12; }

  // Inside or on the triangle (a, b, c), for a triangle that is not degenerate.
  bool contains(const Vec3& p) const {
    const double e2x = p.x - a_.x, e2y = p.y - a_.y;
    const double u = cross2(e2x, e2y, e1x_, e1y_) / den_;
    if (!(u >= -1e-8)) return false;
    const double v = cross2(e0x_, e0y_, e2x, e2y) / den_;
    return v >= -1e-8 && u + v <= 1.00000001;
  }

 private:
  const Vec3& a_;
  double e0x_, e0y_, e1x_, e1y_, den_;
};

// Resolves the corners into a fixed array, so that building a frame allocates nothing per polygon.
size_t resolve_corners(const PolygonInstance& poly, std::array<Vec3, MAX_CORNERS>& out) {
  if (!poly.points.empty()) {
    if (poly.points.size() < 3) throw BatchError("polygon needs at least 3 points");
    if (poly.points.size() > MAX_CORNERS) throw BatchError(too_many_corners());
    std::copy(poly.points.begin(), poly.points.end(), out.begin());
    return poly.points.size();
  }
  if (!poly.center || poly.rel_points.empty()) throw BatchError("polygon needs points, or center + rel_points");
  if (poly.rel_points.size() < 3) throw BatchError("rel_points needs at least 3 vertices");
  if (poly.rel_points.size() > MAX_CORNERS) throw BatchError(too_many_corners());
  const double c = std::cos(poly.rotation_z), s = std::sin(poly.rotation_z);
  for (size_t i = 0; i < poly.rel_points.size(); ++i) {
    const Vec3& r = poly.rel_points[i];
    out[i] = {poly.center->x + r.x * c - r.y * s, poly.center->y + r.x * s + r.y * c, poly.center->z + r.z};
  }
  return poly.rel_points.size();
}

void scale_toward_mean(std::span<Vec3> corners, double scale) {
  Vec3 g;
  for (const Vec3& p : corners) g = g + p;
  g = g * (1.0 / static_cast<double>(corners.size()));
  for (Vec3& p : corners) p = g + (p - g) * scale;
}

// Calls emit(a, b, c) for each triangle of the ear clipping of `pts`.
template <class Emit>
void ear_clip(std::span<const Vec3> pts, Emit&& emit) {
  const size_t n = pts.size();
  if (n < 3) return;
  if (n == 3) {
    emit(pts[0], pts[1], pts[2]);
    return;
  }
  double area = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const Vec3& p = pts[i];
    const Vec3& q = pts[i + 1 < n ? i + 1 : 0];
    area += p.x * q.y - q.x * p.y;
  }
  area *= 0.5;
  // The batch's polygons fit the fixed working list, so a frame allocates nothing here; only a
  // direct call with a larger polygon takes the heap.
  std::array<size_t, MAX_CORNERS> fixed{};
  std::vector<size_t> heap;
  size_t* work = fixed.data();
  if (n > MAX_CORNERS) {
    heap.resize(n);
    work = heap.data();
  }
  size_t m = n;
  for (size_t i = 0; i < n; ++i) work[i] = area < 0 ? n - 1 - i : i;

  while (m > 3) {
    bool found = false;
    for (size_t i = 0; i < m; ++i) {
      const size_t ia = work[i == 0 ? m - 1 : i - 1], ib = work[i], ic = work[i + 1 == m ? 0 : i + 1];
      const Vec3& a = pts[ia];
      const Vec3& b = pts[ib];
      const Vec3& c = pts[ic];
      if (cross2(b.x - a.x, b.y - a.y, c.x - b.x, c.y - b.y) < -1e-10) continue;  // reflex
      // An ear holds no other remaining corner (edges included); a degenerate one holds none. The
      // other corners are the m - 3 places after the ear's, from i + 2 round to i - 2.
      const EarTest ear(a, b, c);
      bool blocked = false;
      if (!ear.degenerate()) {
        size_t k = i + 2 < m ? i + 2 : i + 2 - m;
        for (size_t left = m - 3; left > 0; --left) {
          if (ear.contains(pts[work[k]])) {
            blocked = true;
            break;
          }
          k = k + 1 < m ? k + 1 : 0;
        }
      }
      if (blocked) continue;
      emit(a, b, c);
      for (size_t k = i; k + 1 < m; ++k) work[k] = work[k + 1];
      --m;
      found = true;
      break;
    }
    if (!found) {
      // No ear left (a polygon that is not simple): fan the rest from its first index.
      for (size_t k = 1; k + 1 < m; ++k) emit(pts[work[0]], pts[work[k]], pts[work[k + 1]]);
      return;
    }
  }
  emit(pts[work[0]], pts[work[1]], pts[work[2]]);
}

void append_border_lines(const PolygonInstance& poly, std::vector<LineInstance>& out) {
  if (poly.fill && !poly.border_color) return;
  std::array<Vec3, MAX_CORNERS> corners;
  const size_t n = resolve_corners(poly, corners);
  const Color c = poly.border_color.value_or(poly.color);
  for (size_t i = 0; i < n; ++i) {
    LineInstance line;
    line.color = c;
    line.width = poly.width;
    line.transparency = poly.transparency;
    line.p0 = corners[i];
    line.p1 = corners[(i + 1) % n];
    out.push_back(line);
  }
}

}  // namespace

std::vector<Vec3> PolygonInstance::corners() const {
  std::array<Vec3, MAX_CORNERS> out;
  const size_t n = resolve_corners(*this, out);
  return {out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)};
}

std::vector<Vec3> PolygonInstance::scaled_corners(double scale) const {
  std::vector<Vec3> out = corners();
  scale_toward_mean(out, scale);
  return out;
}

std::vector<LineInstance> PolygonInstance::border_lines() const {
  std::vector<LineInstance> out;
  append_border_lines(*this, out);
  return out;
}

std::vector<std::array<Vec3, 3>> triangulate_ear_clip(std::span<const Vec3> points) {
  std::vector<std::array<Vec3, 3>> out;
  ear_clip(points, [&](const Vec3& a, const Vec3& b, const Vec3& c) { out.push_back({a, b, c}); });
  return out;
}

void PolygonBatch::clear() {
  queue_.clear();
  vertex_count_ = 0;
}

void PolygonBatch::add(const PolygonInstance& polygon) { queue_.push(polygon); }

std::span<const SolidVertex> PolygonBatch::build_vertex_array() {
  vertex_count_ = 0;
  detail::VertexSink sink(vertices_, MAX_VERTICES);
  std::array<Vec3, MAX_CORNERS> corners;
  std::array<Vec3, MAX_CORNERS> shell;
  for (const PolygonInstance& poly : queue_.view()) {
    if (!poly.fill) continue;
    const size_t n = resolve_corners(poly, corners);
    const std::span<const Vec3> base(corners.data(), n);
    VertexColor color = vertex_color(poly.color, poly.transparency);
    ear_clip(base, [&](const Vec3& a, const Vec3& b, const Vec3& c) { sink.triangle(a, b, c, color); });
    for (const PolyLayer& layer : poly.layers) {
      std::copy(base.begin(), base.end(), shell.begin());
      scale_toward_mean(std::span<Vec3>(shell.data(), n), layer.scale);
      color = vertex_color(layer.color, poly.transparency);
      ear_clip(std::span<const Vec3>(shell.data(), n),
               [&](const Vec3& a, const Vec3& b, const Vec3& c) { sink.triangle(a, b, c, color); });
    }
  }
  if (sink.overflowed()) throw BatchError("Too many polygon vertices for GPU buffer");
  vertex_count_ = sink.size();
  return sink.vertices();
}

void PolygonBatch::upload(std::span<SolidVertex> mapped) {
  vertex_count_ = 0;
  if (mapped.data() == nullptr) throw BatchError("PolygonBatch.create_buffer() was not called");
  const auto built = build_vertex_array();
  vertex_count_ = 0;
  detail::copy_to_mapped(built, mapped, "Too many polygon vertices for GPU buffer");
  vertex_count_ = built.size();
}

void PolygonBatch::collect_border_lines(std::vector<LineInstance>& out) const {
  for (const PolygonInstance& poly : queue_.view()) append_border_lines(poly, out);
}

std::vector<LineInstance> PolygonBatch::collect_border_lines() const {
  std::vector<LineInstance> out;
  collect_border_lines(out);
  return out;
}

}  // namespace morlo::engine
