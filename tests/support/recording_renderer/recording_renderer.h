// tests/support/recording_renderer/recording_renderer.h — a fake of the draw interface for tests
// without a GPU: it keeps every draw call with its arguments, in call order, and also queues the
// records the real renderer would hand to its engine, so a test can check either what was asked or
// what would be drawn.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shared_engine/draw_queue.h"

namespace morlo::testing {

enum class DrawCall {
  Line, Lines, Triangle, Triangles, Rectangle, Rectangles, Polygon, Polygons, Textbox, Textboxes,
  SceneObject, SceneObjects, Light, Lights, Object, Objects, ImageRect,
  OverlayRectangle, OverlayTriangle, OverlayLine, OverlayTextbox,
};

// "draw_rectangle", "draw_overlay_line" and so on, for readable failure messages.
std::string_view draw_call_name(DrawCall call);

struct TextboxCall {
  std::string text;
  engine::TextboxOptions options;
};

struct ObjectsCall {
  std::vector<engine::Vec3> positions;
  std::vector<int> mesh_ids;
  std::vector<std::string> texture_names;
  std::vector<double> alphas;
};

using DrawArgs = std::variant<engine::LineOptions, engine::TriangleOptions, engine::RectangleOptions,
                              engine::PolygonOptions, TextboxCall, engine::SceneObjectOptions, engine::LightInstance,
                              engine::MeshDrawOptions, ObjectsCall, engine::ImageRectOptions,
                              std::vector<engine::LineInstance>, std::vector<engine::TriangleInstance>,
                              std::vector<engine::RectangleInstance>, std::vector<engine::PolygonInstance>,
                              std::vector<engine::TextboxInstance>, std::vector<engine::SceneObjectInstance>,
                              std::vector<engine::LightInstance>>;

struct RecordedCall {
  DrawCall call;
  DrawArgs args;
};

class RecordingRenderer : public engine::DrawQueue {
 public:
  // The camera the textbox defaults follow; the client's renderer runs the pixel camera.
  bool pixel_camera = true;
  std::vector<RecordedCall> calls;

  bool pixel_camera_enabled() const override { return pixel_camera; }

  // The arguments of every call of one kind, in call order. Args must be that call's type
  // (RectangleOptions for Rectangle and OverlayRectangle, TextboxCall for the textboxes, ...).
  template <class Args>
  std::vector<const Args*> args_of(DrawCall call) const {
    std::vector<const Args*> out;
    for (const auto& recorded : calls) {
      if (recorded.call == call) out.push_back(&std::get<Args>(recorded.args));
    }
    return out;
  }
  std::vector<const engine::RectangleOptions*> rectangles() const { return args_of<engine::RectangleOptions>(DrawCall::Rectangle); }
  std::vector<const engine::TriangleOptions*> triangles() const { return args_of<engine::TriangleOptions>(DrawCall::Triangle); }
  std::vector<const engine::LineOptions*> lines() const { return args_of<engine::LineOptions>(DrawCall::Line); }
  std::vector<const TextboxCall*> textboxes() const { return args_of<TextboxCall>(DrawCall::Textbox); }
  std::vector<const engine::ImageRectOptions*> image_rects() const {
    return args_of<engine::ImageRectOptions>(DrawCall::ImageRect);
  }

  std::size_t count(DrawCall call) const;
  // The kinds of the calls in call order.
  std::vector<DrawCall> sequence() const;
  // The texts of every textbox call (base and overlay), in call order.
  std::vector<std::string> texts() const;

  // Forgets the calls and empties the queued lists, as a rendered frame would.
  void reset();

  void draw_line(const engine::LineOptions& options) override;
  void draw_lines(std::span<const engine::LineInstance> lines) override;
  void draw_triangle(const engine::TriangleOptions& options) override;
  void draw_triangles(std::span<const engine::TriangleInstance> triangles) override;
  void draw_rectangle(const engine::RectangleOptions& options) override;
  void draw_rectangles(std::span<const engine::RectangleInstance> rectangles) override;
  void draw_polygon(const engine::PolygonOptions& options) override;
  void draw_polygons(std::span<const engine::PolygonInstance> polygons) override;
  void draw_textbox(std::string_view text, const engine::TextboxOptions& options = {}) override;
  void draw_textboxes(std::span<const engine::TextboxInstance> textboxes) override;
  void draw_scene_object(const engine::SceneObjectOptions& options) override;
  void draw_scene_objects(std::span<const engine::SceneObjectInstance> objects) override;
  void draw_light(const engine::LightInstance& light = {}) override;
  void draw_lights(std::span<const engine::LightInstance> lights) override;
  void draw_object(const engine::MeshDrawOptions& options) override;
  void draw_objects(std::span<const engine::Vec3> positions, std::span<const int> mesh_ids,
                    std::span<const std::string> texture_names, std::span<const double> alphas = {}) override;
  void draw_image_rect(const engine::ImageRectOptions& options) override;
  void draw_overlay_rectangle(const engine::RectangleOptions& options) override;
  void draw_overlay_triangle(const engine::TriangleOptions& options) override;
  void draw_overlay_line(const engine::LineOptions& options) override;
  void draw_overlay_textbox(std::string_view text, const engine::TextboxOptions& options = {}) override;
};

}  // namespace morlo::testing
