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

// Fills a batch's vertex array up to its capacity and only counts beyond it, so that an overflowing
// frame can still report how much it asked for without growing the array without bound.
class VertexSink {
 public:
  VertexSink(std::vector<SolidVertex>& out, size_t capacity) : out_(out), capacity_(capacity) { out_.clear(); }

  void vertex(const Vec3& p, const VertexColor& c) {
    if (out_.size() < capacity_) {
      out_.push_back({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), c.r, c.g, c.b, c.a});
    } else {
      ++overflow_;
    }
  }
  void triangle(const Vec3& a, const Vec3& b, const Vec3& c, const VertexColor& color) {
    vertex(a, color);
    vertex(b, color);
    vertex(c, color);
  }
  // The quad p0..p3 as (p0, p1, p2) and (p0, p2, p3).
  void quad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const VertexColor& color) {
    triangle(p0, p1, p2, color);
    triangle(p0, p2, p3, color);
  }

  size_t total() const { return out_.size() + overflow_; }
  bool overflowed() const { return overflow_ > 0; }

 private:
  std::vector<SolidVertex>& out_;
  size_t capacity_;
  size_t overflow_ = 0;
};

// The one memory copy of an upload, after the checks that keep a bad frame out of the buffer.
inline void copy_to_mapped(std::span<const SolidVertex> built, std::span<SolidVertex> mapped,
                           const char* overflow_message) {
  if (built.size() > mapped.size()) throw BatchError(overflow_message);
  if (!built.empty()) std::memcpy(mapped.data(), built.data(), built.size_bytes());
}

}  // namespace detail
}  // namespace morlo::engine
