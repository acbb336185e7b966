// shared_engine/batch_common.h — what the geometry batches (lines, rectangles, triangles, polygons,
// 3D objects) share: points and colours of their draw records, the batch error, the record queue that
// keeps its storage from frame to frame, and the vertex sink that fills a batch's array.
//
// The batches know nothing of Vulkan. Each builds its vertices into an array it keeps, and `upload`
// copies them with one memory copy into the span it is given: the engine's persistently mapped,
// host-coherent vertex buffer of the batch's capacity. An empty span stands for a buffer that was
// never created.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/color_spec.h"
#include "shared_engine/vertex_layouts.h"

namespace morlo::engine {

// A point, offset or direction. A point given with two components leaves z at 0.
struct Vec3 {
  double x = 0, y = 0, z = 0;

  friend Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vec3 operator*(double s, const Vec3& a) { return {a.x * s, a.y * s, a.z * s}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  bool operator==(const Vec3&) const = default;
};

inline double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const Vec3& a) { return std::sqrt(dot(a, a)); }

// A draw colour, components 0..1. A colour given as r, g, b keeps alpha 1, so the one colour rule of
// every batch reads: vertex alpha = a x transparency.
struct Color {
  double r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

inline Color color_from_rgb(const Rgb& rgb, double a = 1.0) { return {rgb[0], rgb[1], rgb[2], a}; }

// The RGBA a vertex gets from a draw colour and the record's transparency.
struct VertexColor {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const VertexColor&) const = default;
};

inline VertexColor vertex_color(const Color& c, double transparency) {
  return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
          static_cast<float>(c.a * transparency)};
}
inline VertexColor vertex_color(const Rgb& rgb, double alpha) {
  return {static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]), static_cast<float>(alpha)};
}
// The colour as a vertex carries it.
inline PackedColor pack_color(const VertexColor& c) { return pack_color(c.r, c.g, c.b, c.a); }
// A vertex's colour as the shaders read it.
inline VertexColor unpack_color(const PackedColor& c) {
  return {unorm8_value(c.r), unorm8_value(c.g), unorm8_value(c.b), unorm8_value(c.a)};
}

// A malformed draw record, a batch over its capacity, or an upload with no buffer. Raised before
// anything is written to the mapped buffer; the frame that meets it is not drawn.
class BatchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The queue of one batch's records. clear() keeps the slots, so records added in the next frame are
// copied over the old ones and reuse their storage: a steady frame allocates nothing here.
template <class Record>
class RecordQueue {
 public:
  void clear() { size_ = 0; }
  void push(const Record& record) {
    if (size_ < slots_.size()) {
      slots_[size_] = record;
    } else {
      slots_.push_back(record);
    }
    ++size_;
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::span<const Record> view() const { return {slots_.data(), size_}; }

 private:
  std::vector<Record> slots_;
  size_t size_ = 0;
};

namespace detail {

// The vertex of a point and a colour, as every batch writes it. Shapes of one colour pack it once.
inline SolidVertex solid_vertex(const Vec3& p, const PackedColor& c) {
  return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), c};
}
inline SolidVertex solid_vertex(const Vec3& p, const VertexColor& c) { return solid_vertex(p, pack_color(c)); }

// One fade sampled at many points of one shell: the stops are clamped once, and each sample runs the
// arithmetic of gradient_t_local and sample_stops (common/color_spec) step for step, so a vertex gets
// exactly the colour those functions give, without their per-call clamping and copying. Only for fades
// (two stops or more); `stops` is kept by the caller's scratch and reused from shell to shell.
class FadeSampler {
 public:
  FadeSampler(const ColorSpec& spec, std::vector<Rgb>& stops) : stops_(stops), direction_(spec.direction) {
    stops_.clear();
    for (const Rgb& s : spec.stops) stops_.push_back(clamp_rgb(s));
    last_ = stops_.size() - 1;
  }

  // The colour at t (see sample_stops).
  Rgb at(double t) const {
    t = clamp01(t);
    const double pos = t * static_cast<double>(last_);
    const size_t i = static_cast<size_t>(pos);
    if (i >= last_) return stops_[last_];
    const double f = pos - static_cast<double>(i);
    const Rgb& a = stops_[i];
    const Rgb& b = stops_[i + 1];
    return {a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f};
  }

  // The colour at a point of a local frame with half sizes hw and hh (see gradient_t_local), for a
  // shell whose half sizes were given to `bounds`.
  struct Bounds {
    double hw = 0.0, hh = 0.0, width = 0.0, height = 0.0;
  };
  static Bounds bounds(double hw, double hh) {
    hw = std::max(hw, MIN_HALF);
    hh = std::max(hh, MIN_HALF);
    return {hw, hh, 2.0 * hw, 2.0 * hh};
  }
  double t_local(double lx, double ly, const Bounds& b) const {
    const double u = clamp01((lx + b.hw) / b.width);
    const double v = clamp01((ly + b.hh) / b.height);
    switch (direction_) {
      case FadeDirection::H: return u;
      case FadeDirection::HRev: return 1.0 - u;
      case FadeDirection::V: return v;
      case FadeDirection::VRev: return 1.0 - v;
      case FadeDirection::D: return clamp01((u + v) / 2.0);
      case FadeDirection::DRev: return clamp01((1.0 - u + v) / 2.0);
    }
    return u;
  }
  Rgb at_local(double lx, double ly, const Bounds& b) const { return at(t_local(lx, ly, b)); }

 private:
  // The smallest half size gradient_t_local divides by.
  static constexpr double MIN_HALF = 0.000001;

  static double clamp01(double v) {
    if (std::isnan(v)) return 0.0;
    return std::clamp(v, 0.0, 1.0);
  }

  std::vector<Rgb>& stops_;
  FadeDirection direction_;
  size_t last_ = 0;
};

// A batch's vertex array filled up to its capacity, and only counted beyond it, so that an
// overflowing frame can still report how much it asked for without growing the array without bound.
//
// The array is the storage: it keeps the largest size a frame has needed, and each frame's vertices
// are written over its first slots, so a steady frame neither grows nor initialises it. The frame's
// vertices are the first size() slots, as vertices() gives them; the array's own size says nothing
// about the frame.
class SinkStorage {
 public:
  SinkStorage(std::vector<SolidVertex>& out, size_t capacity)
      : out_(out), capacity_(capacity), data_(out.data()), room_(std::min(out.size(), capacity)) {}

  // The vertices written so far (not those counted past the capacity).
  size_t size() const { return size_; }
  std::span<const SolidVertex> vertices() const { return {data_, size_}; }
  size_t total() const { return size_ + overflow_; }
  bool overflowed() const { return overflow_ > 0; }

 protected:
  // Room for n more vertices, or nullptr when they would pass the capacity.
  SolidVertex* claim(size_t n) {
    if (n > room_ - size_ && !grow(n)) return nullptr;
    SolidVertex* out = data_ + size_;
    size_ += n;
    return out;
  }
  void put(const SolidVertex& v) {
    if (size_ < room_ || grow(1)) {
      data_[size_++] = v;
    } else {
      ++overflow_;
    }
  }
  void count_overflow(size_t n) { overflow_ += n; }

 private:
  // Makes room for n more vertices when they fit the capacity; the storage at least doubles.
  bool grow(size_t n) {
    if (n > capacity_ - size_) return false;
    const size_t need = size_ + n;
    if (need > out_.size()) out_.resize(std::min(capacity_, std::max(need, 2 * out_.size())));
    data_ = out_.data();
    room_ = std::min(out_.size(), capacity_);
    return true;
  }

  std::vector<SolidVertex>& out_;
  size_t capacity_;
  SolidVertex* data_;
  size_t room_;  // slots usable without growing: min(array size, capacity)
  size_t size_ = 0;
  size_t overflow_ = 0;
};

// Separate triangles, three vertices each.
class VertexSink : public SinkStorage {
 public:
  using SinkStorage::SinkStorage;
  using SinkStorage::put;

  void vertex(const Vec3& p, const PackedColor& c) { put(solid_vertex(p, c)); }
  void vertex(const Vec3& p, const VertexColor& c) { put(solid_vertex(p, c)); }

  // The triangle (a, b, c).
  void triangle(const SolidVertex& a, const SolidVertex& b, const SolidVertex& c) {
    if (SolidVertex* out = claim(3)) {
      out[0] = a;
      out[1] = b;
      out[2] = c;
      return;
    }
    put(a);
    put(b);
    put(c);
  }
  // The quad p0..p3 as (p0, p1, p2) and (p0, p2, p3).
  void quad(const SolidVertex& p0, const SolidVertex& p1, const SolidVertex& p2, const SolidVertex& p3) {
    triangle(p0, p1, p2);
    triangle(p0, p2, p3);
  }
  // The fan (centre, ring[i], ring[i + 1 mod n]); nothing for fewer than 3 ring points.
  void fan(const SolidVertex& center, std::span<const SolidVertex> ring) {
    const size_t n = ring.size();
    if (n < 3) return;
    SolidVertex* out = claim(3 * n);
    if (out == nullptr) {
      for (size_t i = 0; i < n; ++i) triangle(center, ring[i], ring[i + 1 < n ? i + 1 : 0]);
      return;
    }
    const SolidVertex* r = ring.data();
    for (size_t i = 0; i < n; ++i, out += 3) {
      out[0] = center;
      out[1] = r[i];
      out[2] = r[i + 1 < n ? i + 1 : 0];
    }
  }

  void triangle(const Vec3& a, const Vec3& b, const Vec3& c, const VertexColor& color) {
    const PackedColor packed = pack_color(color);
    triangle(solid_vertex(a, packed), solid_vertex(b, packed), solid_vertex(c, packed));
  }
  void quad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const PackedColor& color) {
    quad(solid_vertex(p0, color), solid_vertex(p1, color), solid_vertex(p2, color), solid_vertex(p3, color));
  }
  void quad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const VertexColor& color) {
    quad(p0, p1, p2, p3, pack_color(color));
  }
};

// Quads, four vertices each (see QUAD_INDEX_PATTERN), up to a capacity in quads.
class QuadSink : public SinkStorage {
 public:
  QuadSink(std::vector<SolidVertex>& out, size_t max_quads) : SinkStorage(out, max_quads * VERTICES_PER_QUAD) {}

  // The quad p0..p3: the triangles (p0, p1, p2) and (p0, p2, p3).
  void quad(const SolidVertex& p0, const SolidVertex& p1, const SolidVertex& p2, const SolidVertex& p3) {
    if (SolidVertex* out = claim(VERTICES_PER_QUAD)) {
      out[0] = p0;
      out[1] = p1;
      out[2] = p2;
      out[3] = p3;
    } else {
      count_overflow(VERTICES_PER_QUAD);
    }
  }
  void quad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const PackedColor& color) {
    quad(solid_vertex(p0, color), solid_vertex(p1, color), solid_vertex(p2, color), solid_vertex(p3, color));
  }
  // Room for n quads to be written by the caller, or nullptr (counted) past the capacity.
  SolidVertex* claim_quads(size_t n) {
    SolidVertex* out = claim(n * VERTICES_PER_QUAD);
    if (out == nullptr) count_overflow(n * VERTICES_PER_QUAD);
    return out;
  }
  // The fan (centre, ring[i], ring[i + 1 mod n]), its triangles taken two at a time: the quad
  // (centre, ring[i], ring[i + 1], ring[i + 2]) is exactly the fan's triangles i and i + 1. An odd
  // ring ends in a quad whose second triangle has no area. Nothing for fewer than 3 ring points.
  void fan(const SolidVertex& center, std::span<const SolidVertex> ring) {
    const size_t n = ring.size();
    if (n < 3) return;
    const size_t quads = (n + 1) / 2;
    SolidVertex* out = claim(quads * VERTICES_PER_QUAD);
    if (out == nullptr) {
      count_overflow(quads * VERTICES_PER_QUAD);
      return;
    }
    const SolidVertex* r = ring.data();
    size_t i = 0;
    for (; i + 2 < n; i += 2, out += VERTICES_PER_QUAD) {
      out[0] = center;
      out[1] = r[i];
      out[2] = r[i + 1];
      out[3] = r[i + 2];
    }
    // The closing quad: the last two triangles of an even ring, the last one of an odd ring.
    out[0] = center;
    out[1] = r[i];
    out[2] = i + 1 < n ? r[i + 1] : r[0];
    out[3] = r[0];
  }
};

// The one memory copy of an upload, after the checks that keep a bad frame out of the buffer.
inline void copy_to_mapped(std::span<const SolidVertex> built, std::span<SolidVertex> mapped,
                           const char* overflow_message) {
  if (built.size() > mapped.size()) throw BatchError(overflow_message);
  if (!built.empty()) std::memcpy(mapped.data(), built.data(), built.size_bytes());
}

}  // namespace detail
}  // namespace morlo::engine
