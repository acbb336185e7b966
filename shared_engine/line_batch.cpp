// shared_engine/line_batch.cpp — segment ends and the LINE_LIST vertex array.
#include "shared_engine/line_batch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace morlo::engine {

// Turns one frame's lines into vertex pairs. Full line records wait in a caller's viewed span or
// the queue until the build, while outline segments become vertices as soon as they are added.
// Each outline run remembers how many lines came before it, and the build uses that to merge the
// two stores back into the order of the calls. Upload builds first and then copies, so bad records
// or exceeded bounds throw before mapped memory is written.
std::array<Vec3, 2> LineInstance::endpoints() const {
  if (p0 && p1) return {*p0, *p1};
  if (!center || !length) throw BatchError("Line needs (p0, p1) or (center, length, rotation_z|direction)");
  Vec3 d{1.0, 0.0, 0.0};
  if (direction) {
    // Qualified because the member `length` hides the free function here.
    const double n = engine::length(*direction);
    // Written as a negation so that a NaN length is refused too.
    if (!(n >= 1e-8)) throw BatchError("Line direction is zero-length");
    d = *direction * (1.0 / n);
  } else if (rotation_z) {
    d = {std::cos(*rotation_z), std::sin(*rotation_z), 0.0};
  }
  // With no direction or rotation, centre (1, 0, 0) and length 4 give ends at x = -1 and x = 3.
  const Vec3 half = d * (*length / 2.0);
  return {*center - half, *center + half};
}

void LineBatch::clear() {
  queue_.clear();
  viewed_ = {};
  outline_vertices_.clear();
  outline_runs_.clear();
  outline_count_ = 0;
  vertex_count_ = 0;
}

void LineBatch::add(const LineInstance& line) { queue_.push(line); }

void LineBatch::add_all(std::span<const LineInstance> lines) {
  // There is only one view and the build reads it ahead of the queue, so a later list must be
  // copied or it would replace the view or jump the order.
  if (viewed_.empty() && queue_.empty() && outline_runs_.empty()) {
    viewed_ = lines;
    return;
  }
  for (const LineInstance& line : lines) queue_.push(line);
}

void LineBatch::add_outline(const LineInstance& line) {
  const auto ends = line.endpoints();
  add_outline(ends[0], ends[1], line.rgba());
}

void LineBatch::add_outline(const Vec3& p0, const Vec3& p1, const VertexColor& color) {
  // Past the bound the frame is refused when built; counting is all that is left to do.
  if (outline_count_++ >= MAX_OUTLINE_SEGMENTS) return;
  // A run is extended until another line arrives. Three outline segments, a line, then two more
  // segments leave runs {0, 6} and {1, 10}.
  if (outline_runs_.empty() || outline_runs_.back().before != line_count()) {
    outline_runs_.push_back({.before = line_count(), .end = outline_vertices_.size()});
  }
  const PackedColor c = pack_color(color);
  SolidVertex* out = outline_vertices_.claim(2);
  out[0] = detail::solid_vertex(p0, c);
  out[1] = detail::solid_vertex(p1, c);
  outline_runs_.back().end = outline_vertices_.size();
}

void LineBatch::add_outline_ring(std::span<const Vec3> ring, const VertexColor& color) {
  const size_t n = ring.size();
  // The count can already be past the bound, where a plain subtraction would wrap round.
  const size_t room = outline_count_ < MAX_OUTLINE_SEGMENTS ? MAX_OUTLINE_SEGMENTS - outline_count_ : 0;
  const size_t kept = std::min(n, room);
  // Counts the whole ring even when only part is kept, so the build sees the excess and throws.
  outline_count_ += n;
  if (kept == 0) return;
  if (outline_runs_.empty() || outline_runs_.back().before != line_count()) {
    outline_runs_.push_back({.before = line_count(), .end = outline_vertices_.size()});
  }
  // Each point becomes a vertex once and is copied into the two segments that share it.
  SolidVertex* out = outline_vertices_.claim(2 * kept);
  const PackedColor c = pack_color(color);
  const SolidVertex first = detail::solid_vertex(ring[0], c);
  SolidVertex previous = first;
  // At i == n the first vertex comes round again and closes the ring; a ring cut short by the
  // bound stops before that.
  for (size_t i = 1; i <= kept; ++i, out += 2) {
    const SolidVertex next = i < n ? detail::solid_vertex(ring[i], c) : first;
    out[0] = previous;
    out[1] = next;
    previous = next;
  }
  outline_runs_.back().end = outline_vertices_.size();
}

void LineBatch::add_segment(const Vec3& p0, const Vec3& p1, const Color& color, SegmentStyle style) {
  LineInstance line;
  line.color = color;
  line.width = style.width;
  line.transparency = style.transparency;
  line.p0 = p0;
  line.p1 = p1;
  queue_.push(line);
}

std::span<const SolidVertex> LineBatch::build_vertex_array() {
  vertex_count_ = 0;
  const size_t line_total = line_count();
  if (line_total > MAX_LINE_SEGMENTS) {
    throw BatchError("Too many lines (" + std::to_string(line_total) + "); max is " +
                     std::to_string(MAX_LINE_SEGMENTS));
  }
  if (outline_count_ > MAX_OUTLINE_SEGMENTS) {
    throw BatchError("Too many outline segments (" + std::to_string(outline_count_) + "); max is " +
                     std::to_string(MAX_OUTLINE_SEGMENTS));
  }
  // The counts are checked above, so the frame fits its bound: the array is sized once (it keeps
  // its largest size from frame to frame) and filled in place, outline runs with one copy each.
  const size_t total = 2 * line_total + outline_vertices_.size();
  // At least doubles when it grows, and the cap cannot fall below total because both counts passed
  // their checks.
  if (vertices_.size() < total) vertices_.resize(std::min(MAX_BUILT_VERTICES, std::max(total, 2 * vertices_.size())));
  SolidVertex* out = vertices_.data();
  size_t run = 0;
  size_t from = 0;
  const auto outlines_before = [&](size_t position) {
    for (; run < outline_runs_.size() && outline_runs_[run].before == position; ++run) {
      const size_t n = outline_runs_[run].end - from;
      std::memcpy(out, outline_vertices_.data() + from, n * sizeof(SolidVertex));
      out += n;
      from = outline_runs_[run].end;
    }
  };
  size_t position = 0;
  // Same order as line_count() counts, which the runs' positions rely on.
  for (const std::span<const LineInstance> lines : {viewed_, queue_.view()}) {
    for (const LineInstance& line : lines) {
      outlines_before(position++);
      const auto ends = line.endpoints();
      const PackedColor c = pack_color(line.rgba());
      out[0] = detail::solid_vertex(ends[0], c);
      out[1] = detail::solid_vertex(ends[1], c);
      out += 2;
    }
  }
  // Outlines added after the last line carry the full line count as their position, which the loop
  // never reaches.
  outlines_before(position);
  vertex_count_ = total;
  return {vertices_.data(), total};
}

void LineBatch::upload(std::span<SolidVertex> mapped) {
  vertex_count_ = 0;
  if (mapped.data() == nullptr) throw BatchError("LineBatch.create_buffer() was not called");
  const auto built = build_vertex_array();
  // The build has set the count, so it is zeroed again in case the copy throws.
  vertex_count_ = 0;
  detail::copy_to_mapped(built, mapped, "Line vertex data exceeds buffer capacity");
  vertex_count_ = built.size();
}

}  // namespace morlo::engine
