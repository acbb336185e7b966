// bench/counting_draw.h — a renderer for benchmarks that keeps nothing and only counts the calls it is
// given, so a benchmark's figures are the drawing code's own cost.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shared_engine/draw_api.h"

namespace morlo::bench {

// Stands in for an engine::DrawApi: each draw override ignores its arguments and adds one to a
// shared total, so code under measurement can run its drawing path with no vertices built and no
// text laid out here.
class CountingDraw final : public engine::DrawApi {
 public:
  // Starts at zero and is never reset by the class, so a per-frame figure needs the difference
  // between two readings. It is a plain integer, so one instance must not be drawn to from several
  // threads at once.
  long long calls = 0;
  void draw_line(const engine::LineOptions&) override { ++calls; }
  // A batch counts as one call whatever its length: 500 lines in one span add 1, while 500
  // draw_line calls add 500. An empty span also adds 1.
  void draw_lines(std::span<const engine::LineInstance>) override { ++calls; }
  void draw_triangle(const engine::TriangleOptions&) override { ++calls; }
  void draw_triangles(std::span<const engine::TriangleInstance>) override { ++calls; }
  void draw_rectangle(const engine::RectangleOptions&) override { ++calls; }
  void draw_rectangles(std::span<const engine::RectangleInstance>) override { ++calls; }
  void draw_polygon(const engine::PolygonOptions&) override { ++calls; }
  void draw_polygons(std::span<const engine::PolygonInstance>) override { ++calls; }
  void draw_textbox(std::string_view, const engine::TextboxOptions&) override { ++calls; }
  void draw_textboxes(std::span<const engine::TextboxInstance>) override { ++calls; }
  void draw_scene_object(const engine::SceneObjectOptions&) override { ++calls; }
  void draw_scene_objects(std::span<const engine::SceneObjectInstance>) override { ++calls; }
  void draw_light(const engine::LightInstance&) override { ++calls; }
  void draw_lights(std::span<const engine::LightInstance>) override { ++calls; }
  void draw_object(const engine::MeshDrawOptions&) override { ++calls; }
  // The spans' lengths are not compared, so mismatched ones pass unnoticed.
  void draw_objects(std::span<const engine::Vec3>, std::span<const int>, std::span<const std::string>,
                    std::span<const double>) override {
    ++calls;
  }
  void draw_image_rect(const engine::ImageRectOptions&) override { ++calls; }
  // Overlay calls go into the same total as the others.
  void draw_overlay_rectangle(const engine::RectangleOptions&) override { ++calls; }
  void draw_overlay_triangle(const engine::TriangleOptions&) override { ++calls; }
  void draw_overlay_line(const engine::LineOptions&) override { ++calls; }
  void draw_overlay_textbox(std::string_view, const engine::TextboxOptions&) override { ++calls; }
  // A fixed answer that leaves the count unchanged.
  bool pixel_camera_enabled() const override { return true; }
};

}  // namespace morlo::bench
