// shared_engine/overlay_redirect.h — draws base-pass code into the overlay pass: a wrapper whose
// rectangle, textbox, line and triangle calls go to the wrapped renderer's overlay twins, and whose
// every other call is the wrapped renderer's own. The client wraps its renderer for each front-pass
// step that reuses base-pass drawing code (chat, text fields, clipped lists, front modals).
#pragma once

#include "shared_engine/draw_api.h"

namespace morlo::engine {

class OverlayRedirect : public DrawApi {
 public:
  explicit OverlayRedirect(DrawApi& target) : target_(target) {}

  // The wrapped renderer, for everything that is not a draw call (size, camera, frames).
  DrawApi& target() const { return target_; }

  // Redirected to the overlay twins, options unchanged.
  void draw_line(const LineOptions& options) override { target_.draw_overlay_line(options); }
  void draw_triangle(const TriangleOptions& options) override { target_.draw_overlay_triangle(options); }
  void draw_rectangle(const RectangleOptions& options) override { target_.draw_overlay_rectangle(options); }
  void draw_textbox(std::string_view text, const TextboxOptions& options = {}) override {
    target_.draw_overlay_textbox(text, options);
  }

  // Passed through unchanged (an image rectangle reaches the overlay only with `overlay` set).
  void draw_lines(std::span<const LineInstance> lines) override { target_.draw_lines(lines); }
  void draw_triangles(std::span<const TriangleInstance> triangles) override { target_.draw_triangles(triangles); }
  void draw_rectangles(std::span<const RectangleInstance> rectangles) override {
    target_.draw_rectangles(rectangles);
  }
  void draw_polygon(const PolygonOptions& options) override { target_.draw_polygon(options); }
  void draw_polygons(std::span<const PolygonInstance> polygons) override { target_.draw_polygons(polygons); }
  void draw_textboxes(std::span<const TextboxInstance> textboxes) override { target_.draw_textboxes(textboxes); }
  void draw_scene_object(const SceneObjectOptions& options) override { target_.draw_scene_object(options); }
  void draw_scene_objects(std::span<const SceneObjectInstance> objects) override {
    target_.draw_scene_objects(objects);
  }
  void draw_light(const LightInstance& light = {}) override { target_.draw_light(light); }
  void draw_lights(std::span<const LightInstance> lights) override { target_.draw_lights(lights); }
  void draw_object(const MeshDrawOptions& options) override { target_.draw_object(options); }
  void draw_objects(std::span<const Vec3> positions, std::span<const int> mesh_ids,
                    std::span<const std::string> texture_names, std::span<const double> alphas = {}) override {
    target_.draw_objects(positions, mesh_ids, texture_names, alphas);
  }
  void draw_image_rect(const ImageRectOptions& options) override { target_.draw_image_rect(options); }

  // Already in front: the twins stay twins.
  void draw_overlay_rectangle(const RectangleOptions& options) override { target_.draw_overlay_rectangle(options); }
  void draw_overlay_triangle(const TriangleOptions& options) override { target_.draw_overlay_triangle(options); }
  void draw_overlay_line(const LineOptions& options) override { target_.draw_overlay_line(options); }
  void draw_overlay_textbox(std::string_view text, const TextboxOptions& options = {}) override {
    target_.draw_overlay_textbox(text, options);
  }

  void set_front_layer(int layer) override { target_.set_front_layer(layer); }
  bool pixel_camera_enabled() const override { return target_.pixel_camera_enabled(); }

 private:
  DrawApi& target_;
};

}  // namespace morlo::engine
