// shared_engine/rect_batch.cpp — rectangle frames, rounded outlines, shell fills (flat quad, fan, fade
// grid, fade ring), thick strokes and thin border lines.
#include "shared_engine/rect_batch.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace morlo::engine {
namespace {

constexpr double PI = std::numbers::pi;

ShellScale clamp_scale(ShellScale s) {
  return {std::clamp(s.x, 0.0001, 1.0), std::clamp(s.y, 0.0001, 1.0)};
}

bool is_fade(const std::optional<ColorSpec>& spec) { return spec && spec->stops.size() >= 2; }

// The outline of a shell in the rectangle's own frame, written to `out` (cleared first).
template <class Emit>
void for_each_outline_point(double hw, double hh, double radius, int segments, Emit&& emit) {
  double r = std::max(0.0, radius);
  r = std::min({r, hw - 0.0001, hh - 0.0001});
  r = std::max(0.0, r);
  if (r <= 1e-6) {
    emit(-hw, -hh);
    emit(hw, -hh);
    emit(hw, hh);
    emit(-hw, hh);
    return;
  }
  const int k = std::max(2, segments);
  struct Arc {
    double cx, cy, a0, a1;
  };
  const Arc arcs[4] = {
      {-hw + r, -hh + r, PI, 1.5 * PI},
      {hw - r, -hh + r, 1.5 * PI, 2.0 * PI},
      {hw - r, hh - r, 0.0, 0.5 * PI},
      {-hw + r, hh - r, 0.5 * PI, PI},
  };
  for (const Arc& arc : arcs) {
    for (int i = 0; i <= k; ++i) {
      const double a = arc.a0 + (arc.a1 - arc.a0) * static_cast<double>(i) / k;
      emit(arc.cx + r * std::cos(a), arc.cy + r * std::sin(a));
    }
  }
}

// The shell's outline placed in the world.
void shell_outline(const RectFrame& frame, ShellScale s, double corner_radius, int segments, std::vector<Vec3>& out) {
  out.clear();
  const double radius = std::max(0.0, corner_radius) * std::min(s.x, s.y);
  for_each_outline_point(frame.hw * s.x, frame.hh * s.y, radius, segments,
                         [&](double lx, double ly) { out.push_back(frame.to_world(lx, ly)); });
}

Vec3 mean_of(std::span<const Vec3> points) {
  Vec3 sum;
  for (const Vec3& p : points) sum = sum + p;
  return points.empty() ? sum : sum * (1.0 / static_cast<double>(points.size()));
}

class ShellBuilder {
 public:
  ShellBuilder(detail::VertexSink& sink, size_t& primitives, detail::RectScratch& scratch)
      : sink_(sink), primitives_(primitives), ring_(scratch.ring), dense_(scratch.dense),
        row_points_(scratch.row_points), row_colors_(scratch.row_colors), dense_colors_(scratch.dense_colors) {}

  void fill_shell(const RectangleInstance& rect, const RectFrame& frame, ShellScale scale, const Color& color,
                  const std::optional<ColorSpec>& spec) {
    const ShellScale s = clamp_scale(scale);
    const bool rounded = rect.corner_radius > 1e-6;
    const double alpha = rect.transparency;
    if (!is_fade(spec)) {
      const VertexColor c = vertex_color(color, alpha);
      if (!rounded) {
        const double hw = frame.hw * s.x, hh = frame.hh * s.y;
        sink_.quad(frame.to_world(-hw, -hh), frame.to_world(hw, -hh), frame.to_world(hw, hh), frame.to_world(-hw, hh), c);
        count(1);
        return;
      }
      shell_outline(frame, s, rect.corner_radius, 8, ring_);
      fan(mean_of(ring_), c, ring_, nullptr);
      return;
    }
    if (!rounded) {
      gradient_grid(frame, s, *spec, alpha);
    } else {
      gradient_ring(rect, frame, s, *spec, alpha);
    }
  }

  void thick_stroke(const RectangleInstance& rect, const RectFrame& frame) {
    const double half = std::max(0.5, rect.width / 2.0);
    shell_outline(frame, ShellScale{}, rect.corner_radius, 3, ring_);
    const VertexColor c = vertex_color(rect.border_color.value_or(rect.color), rect.transparency);
    const size_t n = ring_.size();
    for (size_t i = 0; i < n; ++i) {
      const Vec3& p0 = ring_[i];
      const Vec3& p1 = ring_[(i + 1) % n];
      const double dx = p1.x - p0.x, dy = p1.y - p0.y;
      const double len = std::hypot(dx, dy);
      if (len < 1e-8) continue;
      const double ux = dx / len, uy = dy / len;
      const Vec3 nrm{-uy * half, ux * half, 0.0};
      const Vec3 e{ux * half, uy * half, 0.0};
      const Vec3 a{p0.x - e.x, p0.y - e.y, 0.0};
      const Vec3 b{p1.x + e.x, p1.y + e.y, 0.0};
      sink_.quad(a + nrm, b + nrm, b - nrm, a - nrm, c);
      count(1);
    }
  }

 private:
  void count(size_t n) {
    primitives_ += n;
    if (primitives_ > RectangleBatch::MAX_PRIMITIVES) {
      throw BatchError("Too many filled rect layers/tris (" + std::to_string(primitives_) + ")");
    }
  }

  // Fan about `center`; with a fade the ring's colours come from `ring_colors`.
  void fan(const Vec3& center, const VertexColor& center_color, std::span<const Vec3> ring,
           const std::vector<VertexColor>* ring_colors) {
    const size_t n = ring.size();
    if (n < 3) return;
    for (size_t i = 0; i < n; ++i) {
      const size_t j = (i + 1) % n;
      sink_.vertex(center, center_color);
      sink_.vertex(ring[i], ring_colors ? (*ring_colors)[i] : center_color);
      sink_.vertex(ring[j], ring_colors ? (*ring_colors)[j] : center_color);
      count(1);
    }
  }

  void gradient_grid(const RectFrame& frame, ShellScale s, const ColorSpec& spec, double alpha) {
    const int g = std::max(4, RectangleBatch::GRADIENT_GRID);
    const double hw = frame.hw * s.x, hh = frame.hh * s.y;
    // One row of nodes at a time keeps the work at one sample per node.
    row_points_[0].clear();
    row_points_[1].clear();
    row_colors_[0].clear();
    row_colors_[1].clear();
    auto fill_row = [&](int iy, std::vector<Vec3>& pts, std::vector<VertexColor>& cols) {
      pts.clear();
      cols.clear();
      const double ly = -hh + 2.0 * hh * iy / g;
      for (int ix = 0; ix <= g; ++ix) {
        const double lx = -hw + 2.0 * hw * ix / g;
        pts.push_back(frame.to_world(lx, ly));
        cols.push_back(vertex_color(sample_stops(spec.stops, gradient_t_local(lx, ly, hw, hh, spec.direction)), alpha));
      }
    };
    fill_row(0, row_points_[0], row_colors_[0]);
    for (int iy = 0; iy < g; ++iy) {
      auto& top_p = row_points_[iy % 2];
      auto& top_c = row_colors_[iy % 2];
      auto& bottom_p = row_points_[(iy + 1) % 2];
      auto& bottom_c = row_colors_[(iy + 1) % 2];
      fill_row(iy + 1, bottom_p, bottom_c);
      for (int ix = 0; ix < g; ++ix) {
        // p00 = (ix, iy), p10 = (ix + 1, iy), p11 = (ix + 1, iy + 1), p01 = (ix, iy + 1).
        sink_.vertex(top_p[ix], top_c[ix]);
        sink_.vertex(top_p[ix + 1], top_c[ix + 1]);
        sink_.vertex(bottom_p[ix + 1], bottom_c[ix + 1]);
        sink_.vertex(top_p[ix], top_c[ix]);
        sink_.vertex(bottom_p[ix + 1], bottom_c[ix + 1]);
        sink_.vertex(bottom_p[ix], bottom_c[ix]);
        count(1);
        count(1);
      }
    }
  }

  void gradient_ring(const RectangleInstance& rect, const RectFrame& frame, ShellScale s, const ColorSpec& spec,
                     double alpha) {
    const double hw = frame.hw * s.x, hh = frame.hh * s.y;
    shell_outline(frame, s, rect.corner_radius, 8, ring_);
    const int m = std::max(2, std::min(12, 4 + 2 * static_cast<int>(spec.stops.size())));
    dense_.clear();
    const size_t n = ring_.size();
    for (size_t i = 0; i < n; ++i) {
      const Vec3& a = ring_[i];
      const Vec3& b = ring_[(i + 1) % n];
      for (int step = 0; step < m; ++step) dense_.push_back(a + (b - a) * (static_cast<double>(step) / m));
    }
    dense_colors_.clear();
    for (const Vec3& p : dense_) {
      const auto local = frame.to_local(p);
      dense_colors_.push_back(
          vertex_color(sample_stops(spec.stops, gradient_t_local(local[0], local[1], hw, hh, spec.direction)), alpha));
    }
    const VertexColor center_color =
        vertex_color(sample_stops(spec.stops, gradient_t_local(0.0, 0.0, hw, hh, spec.direction)), alpha);
    fan(frame.center, center_color, dense_, &dense_colors_);
  }

  detail::VertexSink& sink_;
  size_t& primitives_;
  std::vector<Vec3>& ring_;
  std::vector<Vec3>& dense_;
  std::array<std::vector<Vec3>, 2>& row_points_;
  std::array<std::vector<VertexColor>, 2>& row_colors_;
  std::vector<VertexColor>& dense_colors_;
};

// The thin border of one rectangle as line records, appended to `out`.
void append_border_lines(const RectangleInstance& rect, std::vector<Vec3>& ring, std::vector<LineInstance>& out) {
  if (rect.wants_thick_stroke() || (rect.fill && !rect.border_color)) return;
  shell_outline(rect.frame(), ShellScale{}, rect.corner_radius, 8, ring);
  const Color c = rect.border_color.value_or(rect.color);
  for (size_t i = 0; i < ring.size(); ++i) {
    LineInstance line;
    line.color = c;
    line.width = rect.width;
    line.transparency = rect.transparency;
    line.p0 = ring[i];
    line.p1 = ring[(i + 1) % ring.size()];
    out.push_back(line);
  }
}

}  // namespace

Vec3 RectFrame::to_world(double lx, double ly) const {
  const double c = cos_rotation, s = sin_rotation;
  return {center.x + lx * c - ly * s, center.y + lx * s + ly * c, center.z};
}

std::array<double, 2> RectFrame::to_local(const Vec3& p) const {
  const double dx = p.x - center.x, dy = p.y - center.y;
  const double c = cos_rotation, s = sin_rotation;
  return {dx * c + dy * s, -dx * s + dy * c};
}

RectFrame RectangleInstance::frame() const {
  if (corner_0 && corner_3) {
    const double x0 = std::min(corner_0->x, corner_3->x), x1 = std::max(corner_0->x, corner_3->x);
    const double y0 = std::min(corner_0->y, corner_3->y), y1 = std::max(corner_0->y, corner_3->y);
    return {{(x0 + x1) / 2.0, (y0 + y1) / 2.0, 0.0}, (x1 - x0) / 2.0, (y1 - y0) / 2.0, 0.0, 1.0, 0.0};
  }
  if (center && lengths) {
    return {*center, lengths->width / 2.0, lengths->height / 2.0, rotation_z, std::cos(rotation_z), std::sin(rotation_z)};
  }
  throw BatchError("Rectangle needs (corner_0, corner_3) or (center, lengths[, rotation_z])");
}

std::array<Vec3, 4> RectangleInstance::scaled_corners(ShellScale scale) const {
  const RectFrame f = frame();
  const ShellScale s = clamp_scale(scale);
  const double hw = f.hw * s.x, hh = f.hh * s.y;
  return {f.to_world(-hw, -hh), f.to_world(hw, -hh), f.to_world(hw, hh), f.to_world(-hw, hh)};
}

std::array<Vec3, 4> RectangleInstance::corners() const { return scaled_corners(ShellScale{}); }

std::vector<Vec3> RectangleInstance::outline_points(ShellScale scale, int segments) const {
  std::vector<Vec3> out;
  shell_outline(frame(), clamp_scale(scale), corner_radius, segments, out);
  return out;
}

std::vector<LineInstance> RectangleInstance::border_lines() const {
  std::vector<LineInstance> out;
  std::vector<Vec3> ring;
  append_border_lines(*this, ring, out);
  return out;
}

void RectangleBatch::clear() {
  queue_.clear();
  vertex_count_ = 0;
}

void RectangleBatch::add(const RectangleInstance& rect) { queue_.push(rect); }

std::span<const SolidVertex> RectangleBatch::build_vertex_array() {
  vertex_count_ = 0;
  detail::VertexSink sink(vertices_, MAX_VERTICES);
  size_t primitives = 0;
  ShellBuilder builder(sink, primitives, scratch_);
  for (const RectangleInstance& rect : queue_.view()) {
    const RectFrame frame = rect.frame();
    if (!rect.fill) {
      if (rect.wants_thick_stroke()) builder.thick_stroke(rect, frame);
      continue;
    }
    builder.fill_shell(rect, frame, ShellScale{}, rect.color, rect.color_spec);
    for (const RectLayer& layer : rect.layers) builder.fill_shell(rect, frame, layer.scale, layer.color, layer.color_spec);
    if (rect.border_color && rect.wants_thick_stroke()) builder.thick_stroke(rect, frame);
  }
  if (sink.overflowed()) throw BatchError("Rectangle vertex data exceeds buffer capacity");
  vertex_count_ = vertices_.size();
  return vertices_;
}

void RectangleBatch::upload(std::span<SolidVertex> mapped) {
  vertex_count_ = 0;
  if (mapped.data() == nullptr) throw BatchError("RectangleBatch.create_buffer() was not called");
  const auto built = build_vertex_array();
  vertex_count_ = 0;
  detail::copy_to_mapped(built, mapped, "Rectangle vertex data exceeds buffer capacity");
  vertex_count_ = built.size();
}

void RectangleBatch::collect_border_lines(std::vector<LineInstance>& out) {
  for (const RectangleInstance& rect : queue_.view()) append_border_lines(rect, scratch_.ring, out);
}

std::vector<LineInstance> RectangleBatch::collect_border_lines() {
  std::vector<LineInstance> out;
  collect_border_lines(out);
  return out;
}

namespace detail {

void rounded_rect_outline_local(double hw, double hh, double radius, int segments,
                                std::vector<std::array<double, 2>>& out) {
  out.clear();
  for_each_outline_point(hw, hh, radius, segments, [&](double lx, double ly) { out.push_back({lx, ly}); });
}

std::vector<std::array<Vec3, 3>> fan_fill_tris(const Vec3& center, std::span<const Vec3> ring) {
  std::vector<std::array<Vec3, 3>> out;
  if (ring.size() < 3) return out;
  for (size_t i = 0; i < ring.size(); ++i) out.push_back({center, ring[i], ring[(i + 1) % ring.size()]});
  return out;
}

}  // namespace detail
}  // namespace morlo::engine
