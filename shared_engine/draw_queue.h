// shared_engine/draw_queue.h — the fifteen per-frame draw lists and the queueing half of the draw
// interface: options turned into batch records and appended in call order. The Vulkan renderer
// hands its lists to the engine once a frame; the recording renderer keeps them for assertions.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "shared_engine/draw_api.h"

namespace morlo::engine {

// The kinds of the front pass, in the order the engine paints them inside one run.
enum class OverlayKind : std::uint8_t { Rectangle, Triangle, Text, Image, Line };

// Where one run of the front pass begins in each of its five lists. The front pass is painted run
// after run; a record of a kind painted before something its run already holds opens the next
// run, so whatever is queued later lies over everything queued before it, texts included.
struct OverlayRun {
  static constexpr int MIN_LAYER = -8, MAX_LAYER = 7;
  std::uint32_t rectangles = 0, triangles = 0, lines = 0, texts = 0, images = 0;
  OverlayKind top = OverlayKind::Rectangle;  // the latest-painted kind the run holds
  std::int8_t layer = 0;                     // runs paint layer by layer, lowest first
  bool operator==(const OverlayRun&) const = default;
};

// The records of one frame, in the order the engine receives them. Clearing keeps each list's
// storage, so a steady frame queues without allocating.
struct DrawLists {
  std::vector<LegacyMeshInstance> object_draws;
  std::vector<LineInstance> line_draws;
  std::vector<TriangleInstance> triangle_draws;
  std::vector<RectangleInstance> rectangle_draws;
  std::vector<PolygonInstance> polygon_draws;
  TextQueue textbox_draws;
  std::vector<SceneObjectInstance> scene_object_draws;
  std::vector<LightInstance> light_draws;
  std::vector<ImageRect> image_rect_draws;
  std::vector<ImageRect> background_image_rect_draws;
  std::vector<RectangleInstance> overlay_rectangle_draws;
  std::vector<TriangleInstance> overlay_triangle_draws;
  std::vector<LineInstance> overlay_line_draws;
  TextQueue overlay_textbox_draws;
  std::vector<ImageRect> overlay_image_rect_draws;
  // The runs of the front pass in queue order. Records before the first run (lists filled by
  // hand) and a frame without runs are painted as one run.
  std::vector<OverlayRun> overlay_runs;
  std::int8_t overlay_layer = 0;  // the layer the next front-pass record goes to

  void clear();
  bool empty() const;
  // Called before a front-pass record of `kind` is appended: opens a run when the current one
  // already holds a kind painted after it, or lies in another layer.
  void begin_overlay(OverlayKind kind);
};

// ---- Options to records (the same rules for every implementation of DrawApi) ----------------------

LineInstance make_line(const LineOptions& options);
TriangleInstance make_triangle(const TriangleOptions& options);
RectangleInstance make_rectangle(const RectangleOptions& options);
PolygonInstance make_polygon(const PolygonOptions& options);
SceneObjectInstance make_scene_object(const SceneObjectOptions& options);
ImageRect make_image_rect(const ImageRectOptions& options);
LineInstance make_overlay_line(const LineOptions& options);
TriangleInstance make_overlay_triangle(const TriangleOptions& options);
RectangleInstance make_overlay_rectangle(const RectangleOptions& options);

// The same, building the record's sequences in storage handed in (its capacity is reused).
RectangleInstance make_rectangle(const RectangleOptions& options, std::vector<RectLayer>&& layers);
TriangleInstance make_triangle(const TriangleOptions& options, std::vector<TriangleLayer>&& layers);
PolygonInstance make_polygon(const PolygonOptions& options, std::vector<PolyLayer>&& layers,
                             std::vector<Vec3>&& rel_points, std::vector<Vec3>&& points);

// The main textbox record, with y_down and anchor resolved against the camera.
TextboxInstance make_textbox(std::string_view text, const TextboxOptions& options, bool pixel_camera);
// The overlay twin's record: the basic options only, everything else at the record defaults.
TextboxInstance make_overlay_textbox(std::string_view text, const TextboxOptions& options, bool pixel_camera);

// Appends the textbox's effect passes (when its effect is not "none") and then its main record.
// A failing effect only loses its passes.
void queue_textbox(TextQueue& out, std::string_view text, const TextboxOptions& options, bool pixel_camera);
// The overlay twin's record, queued.
void queue_overlay_textbox(TextQueue& out, std::string_view text, const TextboxOptions& options, bool pixel_camera);

// DrawApi into DrawLists. The camera flag is the implementation's (the Vulkan renderer reads its
// engine's; the recording renderer's is settable).
class DrawQueue : public DrawApi {
 public:
  void draw_line(const LineOptions& options) override;
  void draw_lines(std::span<const LineInstance> lines) override;
  void draw_triangle(const TriangleOptions& options) override;
  void draw_triangles(std::span<const TriangleInstance> triangles) override;
  void draw_rectangle(const RectangleOptions& options) override;
  void draw_rectangles(std::span<const RectangleInstance> rectangles) override;
  void draw_polygon(const PolygonOptions& options) override;
  void draw_polygons(std::span<const PolygonInstance> polygons) override;
  void draw_textbox(std::string_view text, const TextboxOptions& options = {}) override;
  void draw_textboxes(std::span<const TextboxInstance> textboxes) override;
  void draw_scene_object(const SceneObjectOptions& options) override;
  void draw_scene_objects(std::span<const SceneObjectInstance> objects) override;
  void draw_light(const LightInstance& light = {}) override;
  void draw_lights(std::span<const LightInstance> lights) override;
  void draw_object(const MeshDrawOptions& options) override;
  void draw_objects(std::span<const Vec3> positions, std::span<const int> mesh_ids,
                    std::span<const std::string> texture_names, std::span<const double> alphas = {}) override;
  void draw_image_rect(const ImageRectOptions& options) override;
  void draw_overlay_rectangle(const RectangleOptions& options) override;
  void draw_overlay_triangle(const TriangleOptions& options) override;
  void draw_overlay_line(const LineOptions& options) override;
  void draw_overlay_textbox(std::string_view text, const TextboxOptions& options = {}) override;
  // Clamped to OverlayRun's layers.
  void set_front_layer(int layer) override;

  // Empties every list without drawing. The records' own sequences are kept for the next frame's
  // records, so a steady frame of layered shapes and long texts queues without allocating.
  void clear_draw_list();
  const DrawLists& draw_lists() const { return lists_; }

 protected:
  DrawLists lists_;

 private:
  std::vector<std::vector<RectLayer>> spare_rect_layers_;
  std::vector<std::vector<TriangleLayer>> spare_triangle_layers_;
  std::vector<std::vector<PolyLayer>> spare_poly_layers_;
  std::vector<std::vector<Vec3>> spare_points_;
};

}  // namespace morlo::engine
