// tests/support/recording_renderer/recording_renderer.cpp — the recording fake of the draw interface.
#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::testing {

// Records draw calls for tests while still feeding the real draw queue. Each draw override appends
// a kind and an owned copy of its arguments to one list, then passes the original arguments to the
// DrawQueue method of the same name. The query methods read that list in call order, and reset
// empties both the list and the queue. The kind decides which type the stored variant holds, so
// the two must be kept in step when a call is added, along with the name table here.
std::string_view draw_call_name(DrawCall call) {
  switch (call) {
    case DrawCall::Line: return "draw_line";
    case DrawCall::Lines: return "draw_lines";
    case DrawCall::Triangle: return "draw_triangle";
    case DrawCall::Triangles: return "draw_triangles";
    case DrawCall::Rectangle: return "draw_rectangle";
    case DrawCall::Rectangles: return "draw_rectangles";
    case DrawCall::Polygon: return "draw_polygon";
    case DrawCall::Polygons: return "draw_polygons";
    case DrawCall::Textbox: return "draw_textbox";
    case DrawCall::Textboxes: return "draw_textboxes";
    case DrawCall::SceneObject: return "draw_scene_object";
    case DrawCall::SceneObjects: return "draw_scene_objects";
    case DrawCall::Light: return "draw_light";
    case DrawCall::Lights: return "draw_lights";
    case DrawCall::Object: return "draw_object";
    case DrawCall::Objects: return "draw_objects";
    case DrawCall::ImageRect: return "draw_image_rect";
    case DrawCall::OverlayRectangle: return "draw_overlay_rectangle";
    case DrawCall::OverlayTriangle: return "draw_overlay_triangle";
    case DrawCall::OverlayLine: return "draw_overlay_line";
    case DrawCall::OverlayTextbox: return "draw_overlay_textbox";
  }
  // Reached only by a value outside the enumerators, since every one of them returns above; a new
  // kind needs its own case or it is reported under this name.
  return "draw_?";
}

std::size_t RecordingRenderer::count(DrawCall call) const {
  std::size_t n = 0;
  // Counts calls, not shapes: one draw_lines with five lines adds 1 to Lines and nothing to Line.
  for (const auto& recorded : calls) n += recorded.call == call ? 1 : 0;
  return n;
}

std::vector<DrawCall> RecordingRenderer::sequence() const {
  std::vector<DrawCall> out;
  out.reserve(calls.size());
  for (const auto& recorded : calls) out.push_back(recorded.call);
  return out;
}

std::vector<std::string> RecordingRenderer::texts() const {
  std::vector<std::string> out;
  for (const auto& recorded : calls) {
    // Both kinds store a TextboxCall, so the std::get below cannot throw. A Textboxes batch stores
    // a vector of instances instead and is passed over, so its texts are not in the result.
    if (recorded.call == DrawCall::Textbox || recorded.call == DrawCall::OverlayTextbox) {
      out.push_back(std::get<TextboxCall>(recorded.args).text);
    }
  }
  return out;
}

void RecordingRenderer::reset() {
  // Destroys the recorded arguments, so pointers obtained earlier from args_of dangle after this.
  // A later draw call can have the same effect, because growing the vector may move its elements.
  calls.clear();
  // Empties the inherited queue too, so the record and the queued draws start again together. The
  // pixel_camera setting is left as it was.
  clear_draw_list();
}

// Each call is kept first, so a call that fails at once (a missing colour) is still on the record.
void RecordingRenderer::draw_line(const engine::LineOptions& o) {
  calls.push_back({DrawCall::Line, o});
  // The qualified name selects the base version; a plain draw_line(o) would call this override
  // again without end. The same holds for the other overrides.
  DrawQueue::draw_line(o);
}
void RecordingRenderer::draw_lines(std::span<const engine::LineInstance> lines) {
  // A span does not own its elements, so they are copied into a vector; the caller may reuse or
  // free its array once the call returns. An empty span is still recorded, as one call with an
  // empty vector.
  calls.push_back({DrawCall::Lines, std::vector<engine::LineInstance>(lines.begin(), lines.end())});
  DrawQueue::draw_lines(lines);
}
void RecordingRenderer::draw_triangle(const engine::TriangleOptions& o) {
  calls.push_back({DrawCall::Triangle, o});
  DrawQueue::draw_triangle(o);
}
void RecordingRenderer::draw_triangles(std::span<const engine::TriangleInstance> triangles) {
  calls.push_back({DrawCall::Triangles, std::vector<engine::TriangleInstance>(triangles.begin(), triangles.end())});
  DrawQueue::draw_triangles(triangles);
}
void RecordingRenderer::draw_rectangle(const engine::RectangleOptions& o) {
  calls.push_back({DrawCall::Rectangle, o});
  DrawQueue::draw_rectangle(o);
}
void RecordingRenderer::draw_rectangles(std::span<const engine::RectangleInstance> rectangles) {
  // Batches are stored as a vector of instances, not as RectangleOptions, so args_of needs
  // std::vector<engine::RectangleInstance> for this kind; asking for another type throws
  // std::bad_variant_access.
  calls.push_back(
      {DrawCall::Rectangles, std::vector<engine::RectangleInstance>(rectangles.begin(), rectangles.end())});
  DrawQueue::draw_rectangles(rectangles);
}
void RecordingRenderer::draw_polygon(const engine::PolygonOptions& o) {
  calls.push_back({DrawCall::Polygon, o});
  DrawQueue::draw_polygon(o);
}
void RecordingRenderer::draw_polygons(std::span<const engine::PolygonInstance> polygons) {
  calls.push_back({DrawCall::Polygons, std::vector<engine::PolygonInstance>(polygons.begin(), polygons.end())});
  DrawQueue::draw_polygons(polygons);
}
void RecordingRenderer::draw_textbox(std::string_view text, const engine::TextboxOptions& o) {
  // The text is copied into a std::string because the view may point at a temporary that is gone
  // by the time a test reads the record.
  calls.push_back({DrawCall::Textbox, TextboxCall{std::string(text), o}});
  DrawQueue::draw_textbox(text, o);
}
void RecordingRenderer::draw_textboxes(std::span<const engine::TextboxInstance> textboxes) {
  calls.push_back({DrawCall::Textboxes, std::vector<engine::TextboxInstance>(textboxes.begin(), textboxes.end())});
  DrawQueue::draw_textboxes(textboxes);
}
void RecordingRenderer::draw_scene_object(const engine::SceneObjectOptions& o) {
  calls.push_back({DrawCall::SceneObject, o});
  DrawQueue::draw_scene_object(o);
}
void RecordingRenderer::draw_scene_objects(std::span<const engine::SceneObjectInstance> objects) {
  calls.push_back({DrawCall::SceneObjects, std::vector<engine::SceneObjectInstance>(objects.begin(), objects.end())});
  DrawQueue::draw_scene_objects(objects);
}
void RecordingRenderer::draw_light(const engine::LightInstance& light) {
  // A single light is stored as a LightInstance, the element type of the draw_lights batch, where
  // the other single calls store an options type.
  calls.push_back({DrawCall::Light, light});
  DrawQueue::draw_light(light);
}
void RecordingRenderer::draw_lights(std::span<const engine::LightInstance> lights) {
  calls.push_back({DrawCall::Lights, std::vector<engine::LightInstance>(lights.begin(), lights.end())});
  DrawQueue::draw_lights(lights);
}
void RecordingRenderer::draw_object(const engine::MeshDrawOptions& o) {
  calls.push_back({DrawCall::Object, o});
  DrawQueue::draw_object(o);
}
void RecordingRenderer::draw_objects(std::span<const engine::Vec3> positions, std::span<const int> mesh_ids,
                                     std::span<const std::string> texture_names, std::span<const double> alphas) {
  // The four spans are copied separately and their lengths are not compared here, so the record
  // shows just what was passed: three positions with the default alphas are kept as 3 and 0
  // entries.
  calls.push_back({DrawCall::Objects, ObjectsCall{{positions.begin(), positions.end()},
                                                  {mesh_ids.begin(), mesh_ids.end()},
                                                  {texture_names.begin(), texture_names.end()},
                                                  {alphas.begin(), alphas.end()}}});
  DrawQueue::draw_objects(positions, mesh_ids, texture_names, alphas);
}
void RecordingRenderer::draw_image_rect(const engine::ImageRectOptions& o) {
  calls.push_back({DrawCall::ImageRect, o});
  DrawQueue::draw_image_rect(o);
}
void RecordingRenderer::draw_overlay_rectangle(const engine::RectangleOptions& o) {
  // Overlay calls store the same argument type as their base calls, so only the kind tells them
  // apart. One draw_rectangle and one draw_overlay_rectangle give rectangles() a single entry; the
  // other is found with args_of and OverlayRectangle.
  calls.push_back({DrawCall::OverlayRectangle, o});
  DrawQueue::draw_overlay_rectangle(o);
}
void RecordingRenderer::draw_overlay_triangle(const engine::TriangleOptions& o) {
  calls.push_back({DrawCall::OverlayTriangle, o});
  DrawQueue::draw_overlay_triangle(o);
}
void RecordingRenderer::draw_overlay_line(const engine::LineOptions& o) {
  calls.push_back({DrawCall::OverlayLine, o});
  DrawQueue::draw_overlay_line(o);
}
void RecordingRenderer::draw_overlay_textbox(std::string_view text, const engine::TextboxOptions& o) {
  // Stored as a TextboxCall like a base textbox, which lets texts() read both kinds in the same
  // way, while textboxes() returns only the base ones.
  calls.push_back({DrawCall::OverlayTextbox, TextboxCall{std::string(text), o}});
  DrawQueue::draw_overlay_textbox(text, o);
}

}  // namespace morlo::testing
