// shared_engine/line_batch.h — line segments of one frame, turned into the two-vertex pairs of a
// LINE_LIST. Lines are always drawn one pixel wide; `width` travels with the record for callers that
// draw thick lines some other way. The other batches hand their thin borders here as outline
// segments, which have room of their own, so shapes with thin borders never use up the lines a
// caller may queue (a rounded rectangle alone gives 36).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "shared_engine/batch_common.h"

namespace morlo::engine {

// One segment in world space, by its ends or by a centre, a length and a direction.
struct LineInstance {
  Color color{};
  double width = 1.0;
  double transparency = 1.0;
  std::optional<Vec3> p0{};
  std::optional<Vec3> p1{};
  std::optional<Vec3> center{};
  std::optional<double> length{};
  std::optional<double> rotation_z{};  // radians, direction in the xy plane
  std::optional<Vec3> direction{};     // wins over rotation_z

  // The two ends: p0 and p1 when both are given, else from the centre form. Throws BatchError.
  std::array<Vec3, 2> endpoints() const;
  // The colour rule: alpha = colour alpha x transparency.
  VertexColor rgba() const { return vertex_color(color, transparency); }
};

struct SegmentStyle {
  double width = 1.0;
  double transparency = 1.0;
};

class LineBatch {
 public:
  // Lines queued with add and add_segment.
  static constexpr size_t MAX_LINE_SEGMENTS = 8192;
  static constexpr size_t MAX_VERTICES = MAX_LINE_SEGMENTS * 2;
  // Outline segments queued with add_outline: the buffer grows with them up to this bound, which
  // only keeps a runaway frame from taking unbounded memory (some 7,000 rounded outlines).
  static constexpr size_t MAX_OUTLINE_SEGMENTS = MAX_LINE_SEGMENTS * 32;
  static constexpr size_t MAX_BUILT_VERTICES = (MAX_LINE_SEGMENTS + MAX_OUTLINE_SEGMENTS) * 2;
  static constexpr size_t CAPACITY_BYTES = MAX_BUILT_VERTICES * sizeof(SolidVertex);

  void clear();
  void add(const LineInstance& line);
  // Line records read where they are (a frame's own list), first in the batch's order when nothing
  // was added before them; they must stay in place until the batch is built.
  void add_all(std::span<const LineInstance> lines);
  void add_segment(const Vec3& p0, const Vec3& p1, const Color& color, SegmentStyle style = {});
  // A thin border segment that a shape batch derived from its own records. Drawn in queue order
  // with the other lines, but counted against MAX_OUTLINE_SEGMENTS instead of MAX_LINE_SEGMENTS.
  // Its ends and colour are taken at once and kept as the two vertices they become, since a frame
  // of outlined shapes queues a hundred thousand of them. Throws BatchError for a record without ends.
  void add_outline(const LineInstance& line);
  void add_outline(const Vec3& p0, const Vec3& p1, const VertexColor& color);
  // The closed ring's segments (ring[i], ring[i + 1], the last back to the first), as that many
  // add_outline calls would queue them.
  void add_outline_ring(std::span<const Vec3> ring, const VertexColor& color);

  // Builds every queued segment (first end, then second end, the same colour); sets vertex_count.
  // The view stays valid until the next build. Throws BatchError, leaving vertex_count at 0: a
  // record error, more than MAX_LINE_SEGMENTS lines or more than MAX_OUTLINE_SEGMENTS outline
  // segments.
  std::span<const SolidVertex> build_vertex_array();

  // Builds and copies the vertices to the start of `mapped`, the batch's mapped vertex buffer. An
  // error leaves `mapped` untouched and vertex_count at 0.
  void upload(std::span<SolidVertex> mapped);

  size_t vertex_count() const { return vertex_count_; }
  // The lines queued with add and add_segment (outline segments are not records, and the records
  // of add_all are the caller's).
  std::span<const LineInstance> lines() const { return queue_.view(); }
  size_t outline_count() const { return outline_count_; }

 private:
  // Outline vertices [previous run's end, end) are drawn before the line record at `before`.
  struct OutlineRun {
    size_t before = 0;
    size_t end = 0;
  };

  size_t line_count() const { return viewed_.size() + queue_.size(); }

  RecordQueue<LineInstance> queue_;
  std::span<const LineInstance> viewed_{};
  KeptVertexArray<SolidVertex> outline_vertices_{};  // kept only up to the bound; the rest is counted
  std::vector<OutlineRun> outline_runs_{};
  size_t outline_count_ = 0;
  std::vector<SolidVertex> vertices_{};
  size_t vertex_count_ = 0;
};

}  // namespace morlo::engine
