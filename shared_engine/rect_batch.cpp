// shared_engine/rect_batch.cpp — rectangle frames, rounded outlines, shell fills (flat quad, fan, fade
// grid, fade ring), thick strokes and thin border lines.
#include "shared_engine/rect_batch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace morlo::engine {
namespace {

constexpr double PI = std::numbers::pi;

ShellScale clamp_scale(ShellScale s) {
  return {std::clamp(s.x, 0.0001, 1.0), std::clamp(s.y, 0.0001, 1.0)};
}

bool is_fade(const std::optional<ColorSpec>& spec) { return spec && spec->stops.size() >= 2; }

// cos and sin of every point of the four quarter arcs of an outline with `segments` segments an arc,
// the arcs in outline order (top-left, top-right, bottom-right, bottom-left), segments + 1 points
// each. Each angle is formed as the outline has always formed it, so a tabled point is exactly the
// point computed on its own.
struct ArcTable {
  int segments = 0;
  std::vector<std::array<double, 2>> cos_sin{};
};

constexpr std::array<double, 4> ARC_START = {PI, 1.5 * PI, 0.0, 0.5 * PI};
constexpr std::array<double, 4> ARC_END = {1.5 * PI, 2.0 * PI, 0.5 * PI, PI};

void make_arc_table(int segments, ArcTable& table) {
  table.segments = segments;
  table.cos_sin.clear();
  for (size_t arc = 0; arc < 4; ++arc) {
    for (int i = 0; i <= segments; ++i) {
      const double a = ARC_START[arc] + (ARC_END[arc] - ARC_START[arc]) * static_cast<double>(i) / segments;
      table.cos_sin.push_back({std::cos(a), std::sin(a)});
    }
  }
}

// The counts the batch itself uses (2 to 8: solid fills by their size on screen, 8 for fades and
// borders, 3 for thick strokes) are tabled once; any other count is tabled into `spare`.
const ArcTable& arc_table(int segments, ArcTable& spare) {
  static const std::array<ArcTable, 9> tables = [] {
    std::array<ArcTable, 9> t;
    for (int k = 2; k <= 8; ++k) make_arc_table(k, t[static_cast<size_t>(k)]);
    return t;
  }();
  if (segments >= 2 && segments <= 8) return tables[static_cast<size_t>(segments)];
  if (spare.segments != segments) make_arc_table(segments, spare);
  return spare;
}

// The outline of a shell in the rectangle's own frame, point by point.
// Returns whether the outline is rounded (else it is the four corners).
template <class Emit>
bool for_each_outline_point(double hw, double hh, double radius, int segments, Emit&& emit) {
  double r = std::max(0.0, radius);
  r = std::min({r, hw - 0.0001, hh - 0.0001});
  r = std::max(0.0, r);
  if (r <= 1e-6) {
    emit(-hw, -hh);
    emit(hw, -hh);
    emit(hw, hh);
    emit(-hw, hh);
    return false;
  }
  ArcTable spare;
  const ArcTable& table = arc_table(std::max(2, segments), spare);
  const std::array<double, 4> cx = {-hw + r, hw - r, hw - r, -hw + r};
  const std::array<double, 4> cy = {-hh + r, -hh + r, hh - r, hh - r};
  const size_t per_arc = static_cast<size_t>(table.segments) + 1;
  for (size_t arc = 0; arc < 4; ++arc) {
    const std::array<double, 2>* cs = table.cos_sin.data() + arc * per_arc;
    for (size_t i = 0; i < per_arc; ++i) emit(cx[arc] + r * cs[i][0], cy[arc] + r * cs[i][1]);
  }
  return true;
}

// Unit directions, in the rectangle's own frame, of the edges of a rounded outline of `SEGMENTS`
// segments an arc: edge i runs from outline point i to the next. Within an arc they are the
// chords of the tabled points; between arcs, the four sides (+x along the top, +y down the
// right, -x along the bottom, -y up the left).
template <int SEGMENTS>
const std::array<std::array<double, 2>, 4 * (SEGMENTS + 1)>& rounded_edge_directions() {
  static const auto dirs = [] {
    std::array<std::array<double, 2>, 4 * (SEGMENTS + 1)> d{};
    ArcTable spare;
    const ArcTable& table = arc_table(SEGMENTS, spare);
    constexpr std::array<std::array<double, 2>, 4> SIDES = {{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
    const size_t per_arc = SEGMENTS + 1;
    for (size_t arc = 0; arc < 4; ++arc) {
      const std::array<double, 2>* cs = table.cos_sin.data() + arc * per_arc;
      for (size_t i = 0; i + 1 < per_arc; ++i) {
        const double dx = cs[i + 1][0] - cs[i][0], dy = cs[i + 1][1] - cs[i][1];
        const double len = std::sqrt(dx * dx + dy * dy);
        d[arc * per_arc + i] = {dx / len, dy / len};
      }
      d[arc * per_arc + per_arc - 1] = SIDES[arc];
    }
    return d;
  }();
  return dirs;
}

// The shell's outline placed in the world.
void shell_outline(const RectFrame& frame, ShellScale s, double corner_radius, int segments, std::vector<Vec3>& out) {
  out.clear();
  const double radius = std::max(0.0, corner_radius) * std::min(s.x, s.y);
  for_each_outline_point(frame.hw * s.x, frame.hh * s.y, radius, segments,
                         [&](double lx, double ly) { out.push_back(frame.to_world(lx, ly)); });
}

// The shell's outline placed in the world, written over the first slots of `storage` (which only
// grows); returns how many points it has.
size_t shell_outline_into(const RectFrame& frame, ShellScale s, double corner_radius, int segments,
                          std::vector<Vec3>& storage) {
  const size_t most = 4 * (static_cast<size_t>(std::max(2, segments)) + 1);
  if (storage.size() < most) storage.resize(most);
  Vec3* out = storage.data();
  size_t n = 0;
  const double radius = std::max(0.0, corner_radius) * std::min(s.x, s.y);
  for_each_outline_point(frame.hw * s.x, frame.hh * s.y, radius, segments,
                         [&](double lx, double ly) { out[n++] = frame.to_world(lx, ly); });
  return n;
}

// The first n slots of a working array, which grows only when a shell needs more than any before.
std::span<SolidVertex> first_slots(std::vector<SolidVertex>& storage, size_t n) {
  if (storage.size() < n) storage.resize(n);
  return {storage.data(), n};
}

// Builds the shells of one frame. Ring points are turned into vertices once each and then copied
// into the triangles that share them.
class ShellBuilder {
 public:
  ShellBuilder(detail::QuadSink& sink, size_t& primitives, detail::RectScratch& scratch, double pixels_per_unit)
      : sink_(sink), primitives_(primitives), scratch_(scratch), pixels_per_unit_(pixels_per_unit) {}

  void fill_shell(const RectangleInstance& rect, const RectFrame& frame, ShellScale scale, const Color& color,
                  const std::optional<ColorSpec>& spec) {
    const ShellScale s = clamp_scale(scale);
    const bool rounded = rect.corner_radius > 1e-6;
    const double alpha = rect.transparency;
    if (!is_fade(spec)) {
      const PackedColor c = pack_color(vertex_color(color, alpha));
      if (!rounded) {
        const double hw = frame.hw * s.x, hh = frame.hh * s.y;
        sink_.quad(frame.to_world(-hw, -hh), frame.to_world(hw, -hh), frame.to_world(hw, hh), frame.to_world(-hw, hh), c);
        count(1);
        return;
      }
      // The outline goes straight into vertices; the fan's centre is the mean of its points, summed
      // on the way in outline order. The corners have as many segments as their size on screen
      // needs (the radius is taken as the outline clamps it).
      const double radius = std::max(0.0, rect.corner_radius) * std::min(s.x, s.y);
      const double drawn = std::max(0.0, std::min({radius, frame.hw * s.x - 0.0001, frame.hh * s.y - 0.0001}));
      const int segments = corner_segments(drawn * pixels_per_unit_);
      const std::span<SolidVertex> slots = first_slots(scratch_.ring_vertices, 4 * (static_cast<size_t>(segments) + 1));
      size_t n = 0;
      Vec3 sum;
      for_each_outline_point(frame.hw * s.x, frame.hh * s.y, radius, segments, [&](double lx, double ly) {
        const Vec3 p = frame.to_world(lx, ly);
        sum = sum + p;
        slots[n++] = detail::solid_vertex(p, c);
      });
      fan(detail::solid_vertex(sum * (1.0 / static_cast<double>(n)), c), slots.first(n));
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
    // Three segments a corner: at most 16 outline points, kept on the stack unset until written.
    constexpr int SEGMENTS = 3;
    constexpr size_t MAX_POINTS = 4 * (SEGMENTS + 1);
    struct Point {
      double x, y;
    };
    Point ring[MAX_POINTS];
    size_t n = 0;
    const bool rounded = for_each_outline_point(frame.hw, frame.hh, std::max(0.0, rect.corner_radius), SEGMENTS,
                                                [&](double lx, double ly) {
                                                  const Vec3 p = frame.to_world(lx, ly);
                                                  ring[n++] = {p.x, p.y};
                                                });
    const PackedColor c = pack_color(vertex_color(rect.border_color.value_or(rect.color), rect.transparency));
    constexpr float z = 0.0F;  // strokes have always lain at z 0
    const auto vertex = [&](double x, double y) { return SolidVertex{static_cast<float>(x), static_cast<float>(y), z, c}; };
    const auto edge = [&](SolidVertex* out, const Point& p0, const Point& p1, double ux, double uy) {
      const double nx = -uy * half, ny = ux * half;
      const double ex = ux * half, ey = uy * half;
      const double ax = p0.x - ex, ay = p0.y - ey;
      const double bx = p1.x + ex, by = p1.y + ey;
      out[0] = vertex(ax + nx, ay + ny);
      out[1] = vertex(bx + nx, by + ny);
      out[2] = vertex(bx - nx, by - ny);
      out[3] = vertex(ax - nx, ay - ny);
    };
    if (rounded) {
      // The edges of a rounded outline keep their directions whatever the radius: the chords of
      // the tabled arcs and the four sides, turned with the rectangle. None has zero length, so
      // every edge is a quad, written straight into the batch.
      count(n);
      SolidVertex* out = sink_.claim_quads(n);
      if (out == nullptr) return;
      const auto& dirs = rounded_edge_directions<SEGMENTS>();
      const double cs = frame.cos_rotation, sn = frame.sin_rotation;
      for (size_t i = 0; i < n; ++i, out += VERTICES_PER_QUAD) {
        const double lx = dirs[i][0], ly = dirs[i][1];
        edge(out, ring[i], ring[i + 1 < n ? i + 1 : 0], lx * cs - ly * sn, lx * sn + ly * cs);
      }
      return;
    }
    for (size_t i = 0; i < n; ++i) {
      const Point& p0 = ring[i];
      const Point& p1 = ring[i + 1 < n ? i + 1 : 0];
      const double dx = p1.x - p0.x, dy = p1.y - p0.y;
      // Outline edges are short and never near overflow, so the plain root does what hypot's
      // careful scaling would, at a fraction of its cost.
      const double len = std::sqrt(dx * dx + dy * dy);
      if (len < 1e-8) continue;
      count(1);
      if (SolidVertex* out = sink_.claim_quads(1)) edge(out, p0, p1, dx / len, dy / len);
    }
  }

 private:
  // Frames draw many rectangles of one radius: the last answer is kept.
  int corner_segments(double radius_px) {
    if (radius_px != last_radius_px_) {
      last_radius_px_ = radius_px;
      last_segments_ = detail::corner_segments(radius_px);
    }
    return last_segments_;
  }

  // Counts n primitives against the frame's limit. The limit is checked primitive by primitive, so
  // the error always names the first count past it.
  void count(size_t n) {
    if (n > RectangleBatch::MAX_PRIMITIVES - primitives_) {
      primitives_ = RectangleBatch::MAX_PRIMITIVES + 1;
      throw BatchError("Too many filled rect layers/tris (" + std::to_string(primitives_) + ")");
    }
    primitives_ += n;
  }

  // The fan (centre, ring[i], ring[i + 1 mod n]), one primitive a triangle.
  void fan(const SolidVertex& center, std::span<const SolidVertex> ring) {
    if (ring.size() < 3) return;
    count(ring.size());
    sink_.fan(center, ring);
  }

  void gradient_grid(const RectFrame& frame, ShellScale s, const ColorSpec& spec, double alpha) {
    const int g = std::max(4, RectangleBatch::GRADIENT_GRID);
    const double hw = frame.hw * s.x, hh = frame.hh * s.y;
    const detail::FadeSampler fade(spec, scratch_.stops);
    const auto bounds = detail::FadeSampler::bounds(hw, hh);
    // Two primitives a cell.
    count(2 * static_cast<size_t>(g) * static_cast<size_t>(g));
    // One row of nodes at a time keeps the work at one sample per node.
    auto fill_row = [&](int iy, std::vector<SolidVertex>& row) {
      row.clear();
      const double ly = -hh + 2.0 * hh * iy / g;
      for (int ix = 0; ix <= g; ++ix) {
        const double lx = -hw + 2.0 * hw * ix / g;
        row.push_back(detail::solid_vertex(frame.to_world(lx, ly), vertex_color(fade.at_local(lx, ly, bounds), alpha)));
      }
    };
    fill_row(0, scratch_.rows[0]);
    for (int iy = 0; iy < g; ++iy) {
      const std::vector<SolidVertex>& top = scratch_.rows[iy % 2];
      std::vector<SolidVertex>& bottom = scratch_.rows[(iy + 1) % 2];
      fill_row(iy + 1, bottom);
      for (int ix = 0; ix < g; ++ix) {
        // (p00, p10, p11) and (p00, p11, p01), p10 being node (ix + 1, iy).
        sink_.quad(top[ix], top[ix + 1], bottom[ix + 1], bottom[ix]);
      }
    }
  }

  void gradient_ring(const RectangleInstance& rect, const RectFrame& frame, ShellScale s, const ColorSpec& spec,
                     double alpha) {
    const double hw = frame.hw * s.x, hh = frame.hh * s.y;
    std::vector<Vec3>& ring = scratch_.ring;
    shell_outline(frame, s, rect.corner_radius, 8, ring);
    const int m = std::max(2, std::min(12, 4 + 2 * static_cast<int>(spec.stops.size())));
    std::array<double, 12> steps{};
    for (int step = 0; step < m; ++step) steps[static_cast<size_t>(step)] = static_cast<double>(step) / m;
    const detail::FadeSampler fade(spec, scratch_.stops);
    const auto bounds = detail::FadeSampler::bounds(hw, hh);
    // Every outline edge split into m pieces, each point coloured where it lies.
    const size_t n = ring.size();
    const std::span<SolidVertex> dense = first_slots(scratch_.dense_vertices, n * static_cast<size_t>(m));
    SolidVertex* out = dense.data();
    for (size_t i = 0; i < n; ++i) {
      const Vec3& a = ring[i];
      const Vec3& b = ring[i + 1 < n ? i + 1 : 0];
      const Vec3 d = b - a;
      for (int step = 0; step < m; ++step) {
        const Vec3 p = a + d * steps[static_cast<size_t>(step)];
        const auto local = frame.to_local(p);
        *out++ = detail::solid_vertex(p, vertex_color(fade.at_local(local[0], local[1], bounds), alpha));
      }
    }
    const VertexColor center_color = vertex_color(fade.at_local(0.0, 0.0, bounds), alpha);
    fan(detail::solid_vertex(frame.center, center_color), dense);
  }

  detail::QuadSink& sink_;
  size_t& primitives_;
  detail::RectScratch& scratch_;
  double pixels_per_unit_;
  double last_radius_px_ = std::numeric_limits<double>::quiet_NaN();  // matches no radius
  int last_segments_ = 0;
};

// Whether the rectangle's border goes to the line batch: thin, and asked for (an unfilled
// rectangle is all border).
bool wants_thin_border(const RectangleInstance& rect) {
  return !rect.wants_thick_stroke() && (!rect.fill || rect.border_color);
}

// Each segment of the thin border of one rectangle, the closing one included: emit(p0, p1).
template <class Emit>
void for_each_border_segment(const RectangleInstance& rect, std::vector<Vec3>& ring, Emit&& emit) {
  if (!wants_thin_border(rect)) return;
  shell_outline(rect.frame(), ShellScale{}, rect.corner_radius, 8, ring);
  for (size_t i = 0; i < ring.size(); ++i) emit(ring[i], ring[i + 1 < ring.size() ? i + 1 : 0]);
}

// The thin border of one rectangle as line records, appended to `out`.
void append_border_lines(const RectangleInstance& rect, std::vector<Vec3>& ring, std::vector<LineInstance>& out) {
  const Color c = rect.border_color.value_or(rect.color);
  for_each_border_segment(rect, ring, [&](const Vec3& p0, const Vec3& p1) {
    LineInstance line;
    line.color = c;
    line.width = rect.width;
    line.transparency = rect.transparency;
    line.p0 = p0;
    line.p1 = p1;
    out.push_back(line);
  });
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
  detail::QuadSink sink(vertices_, MAX_QUADS);
  size_t primitives = 0;
  ShellBuilder builder(sink, primitives, scratch_, pixels_per_unit_);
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
  vertex_count_ = sink.size();
  return sink.vertices();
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

void RectangleBatch::collect_border_lines(LineBatch& out) {
  for (const RectangleInstance& rect : queue_.view()) {
    if (!wants_thin_border(rect)) continue;
    const VertexColor c = vertex_color(rect.border_color.value_or(rect.color), rect.transparency);
    const size_t n = shell_outline_into(rect.frame(), ShellScale{}, rect.corner_radius, 8, scratch_.border_ring);
    out.add_outline_ring(std::span<const Vec3>(scratch_.border_ring.data(), n), c);
  }
}

std::vector<LineInstance> RectangleBatch::collect_border_lines() {
  std::vector<LineInstance> out;
  collect_border_lines(out);
  return out;
}

namespace detail {

int corner_segments(double radius_px) {
  // A quarter arc of k chords strays r (1 - cos(pi / 4k)) from the true arc; k grows until that is
  // within a quarter pixel, which no pixel centre can tell from the curve (the count ImGui's own rule
  // gives), and never beyond the 8 an outline has by default.
  constexpr double MAX_ERROR_PX = 0.25;
  constexpr int MIN_SEGMENTS = 2, MAX_SEGMENTS = 8;
  if (!(radius_px > MAX_ERROR_PX)) return MIN_SEGMENTS;
  const double k = std::ceil(PI / (4.0 * std::acos(1.0 - MAX_ERROR_PX / radius_px)));
  return static_cast<int>(std::clamp(k, static_cast<double>(MIN_SEGMENTS), static_cast<double>(MAX_SEGMENTS)));
}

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
