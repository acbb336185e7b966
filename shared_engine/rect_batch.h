// shared_engine/rect_batch.h — rectangles of one frame, turned into solid-colour triangles: rotated or
// axis-aligned, sharp or rounded, solid or faded, with nested layer shells and a border. Borders up to
// 1.01 wide go to the line batch as 1-pixel segments; wider ones are built here as quads, because
// lines are always drawn one pixel wide.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "common/color_spec.h"
#include "shared_engine/batch_common.h"
#include "shared_engine/line_batch.h"

namespace morlo::engine {

// A shell's scale: one number, or separate factors for the half width and the half height (so a
// caller can inset a non-square rectangle by the same pixels on every side). Each factor is clamped
// to 0.0001..1 when drawn: no layer grows past the base.
struct ShellScale {
  double x = 1.0;
  double y = 1.0;
  constexpr ShellScale() = default;
  constexpr ShellScale(double s) : x(s), y(s) {}  // NOLINT: a bare number is the common form
  constexpr ShellScale(double sx, double sy) : x(sx), y(sy) {}
  bool operator==(const ShellScale&) const = default;
};

struct RectLayer {
  ShellScale scale{};
  Color color{};
  std::optional<ColorSpec> color_spec{};  // a fade of two or more stops; otherwise the shell is solid
};

struct RectLengths {
  double width = 0.0;
  double height = 0.0;
};

// Centre, half sizes and rotation of a rectangle, however it was given, as RectangleInstance::frame()
// makes it (the sine and cosine must match the rotation).
struct RectFrame {
  Vec3 center{};
  double hw = 0.0;
  double hh = 0.0;
  double rotation = 0.0;
  double cos_rotation = 1.0;  // kept with the angle: shells place thousands of points per frame
  double sin_rotation = 0.0;

  // A point of the rectangle's own frame (x right, y down before rotation) in the world.
  Vec3 to_world(double lx, double ly) const;
  // A world point back in the rectangle's own frame (z ignored).
  std::array<double, 2> to_local(const Vec3& p) const;
};

namespace detail {
// Working arrays of one build, kept by the batch so that a steady frame allocates nothing.
struct RectScratch {
  std::vector<Vec3> ring{};                      // a shell's outline in the world
  std::vector<Vec3> border_ring{};               // a thin border's outline, in its first slots
  std::vector<SolidVertex> ring_vertices{};      // the outline as vertices of a solid shell
  std::vector<SolidVertex> dense_vertices{};     // the densified, coloured outline of a faded shell
  std::array<std::vector<SolidVertex>, 2> rows{};  // two rows of nodes of a fade grid
  std::vector<Rgb> stops{};                      // a fade's stops, clamped
};
}  // namespace detail

struct RectangleInstance {
  Color color{};  // base fill, and border when border_color is absent
  bool fill = true;
  double width = 1.0;  // outline width in world units
  double transparency = 1.0;
  std::vector<RectLayer> layers{};
  std::optional<Vec3> corner_0{};  // axis-aligned form: two opposite corners (wins over the centre form)
  std::optional<Vec3> corner_3{};
  std::optional<Vec3> center{};  // centre form, with lengths and rotation_z
  double rotation_z = 0.0;     // radians; positive turns +x toward +y (clockwise on screen)
  std::optional<RectLengths> lengths{};
  std::optional<Color> border_color{};  // on a filled rectangle its presence asks for the border
  double corner_radius = 0.0;
  std::optional<ColorSpec> color_spec{};  // fade of the base fill

  // Throws BatchError when neither form is complete.
  RectFrame frame() const;
  // Top-left, top-right, bottom-right, bottom-left for rotation 0 under the pixel camera.
  std::array<Vec3, 4> corners() const;
  std::array<Vec3, 4> scaled_corners(ShellScale scale) const;
  // The closed outline ring (first point not repeated): the 4 corners when sharp, else 4 quarter
  // arcs of `segments` + 1 points each.
  std::vector<Vec3> outline_points(ShellScale scale = {}, int segments = 8) const;
  // The thin border as line records (none when the border is drawn as quads or not asked for).
  std::vector<LineInstance> border_lines() const;
  bool wants_thick_stroke() const { return width > 1.01; }
};

class RectangleBatch {
 public:
  static constexpr size_t MAX_RECTS = 4096;
  // A frame's limit, counted as the vertices of separate triangles (six a quad), which is how the
  // limit has always been stated. The batch writes quads, four vertices each, into its buffer.
  static constexpr size_t MAX_VERTICES = MAX_RECTS * 6 * 48;
  static constexpr size_t MAX_QUADS = MAX_VERTICES / 6;
  static constexpr size_t CAPACITY_BYTES = MAX_QUADS * VERTICES_PER_QUAD * sizeof(SolidVertex);
  static constexpr size_t MAX_PRIMITIVES = MAX_RECTS * 600;
  static constexpr int GRADIENT_GRID = 24;

  void clear();
  void add(const RectangleInstance& rect);

  // Builds the filled geometry of everything queued, in queue order, as quads (see
  // QUAD_INDEX_PATTERN); sets vertex_count. The view stays valid until the next build. Throws
  // BatchError, leaving vertex_count at 0.
  std::span<const SolidVertex> build_vertex_array();

  // Builds and copies the vertices to the start of `mapped`, the batch's mapped vertex buffer. An
  // error leaves `mapped` untouched and vertex_count at 0.
  void upload(std::span<SolidVertex> mapped);

  // The thin borders of everything queued, appended to `out` (kept for reuse across frames).
  void collect_border_lines(std::vector<LineInstance>& out);
  // The same segments queued straight into a line batch as its outline segments.
  void collect_border_lines(LineBatch& out);
  std::vector<LineInstance> collect_border_lines();

  // How many pixels one world unit covers under the frame's camera (1 for the pixel camera at its
  // natural size): solid rounded fills choose their corner segments from their radius on screen.
  void set_pixels_per_unit(double pixels) { pixels_per_unit_ = pixels > 0 ? pixels : 1.0; }

  size_t vertex_count() const { return vertex_count_; }
  size_t index_count() const { return quad_index_count(vertex_count_); }
  std::span<const RectangleInstance> rects() const { return queue_.view(); }

 private:
  RecordQueue<RectangleInstance> queue_;
  std::vector<SolidVertex> vertices_{};
  detail::RectScratch scratch_;
  size_t vertex_count_ = 0;
  double pixels_per_unit_ = 1.0;
};

namespace detail {

// Segments a quarter arc of a solid rounded fill gets for a radius of `radius_px` pixels on screen:
// enough that no chord strays a quarter pixel from the arc, 2 to 8.
int corner_segments(double radius_px);

// The closed outline of a rounded rectangle in its own frame (see outline_points).
void rounded_rect_outline_local(double hw, double hh, double radius, int segments, std::vector<std::array<double, 2>>& out);

// The triangle fan (centre, ring[i], ring[i + 1 mod n]); nothing for fewer than 3 ring points.
std::vector<std::array<Vec3, 3>> fan_fill_tris(const Vec3& center, std::span<const Vec3> ring);

}  // namespace detail
}  // namespace morlo::engine
