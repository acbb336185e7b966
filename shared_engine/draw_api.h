// shared_engine/draw_api.h — the one drawing interface of the system: every draw call with its
// options, the overlay twins, image rectangles and 3D objects. The Vulkan renderer, the overlay
// redirect and the tests' recording renderer all implement it, so scene, screen and shell code is
// written once against DrawApi and can be tested without a GPU.
//
// Draw calls only queue records for the current frame; nothing is checked or drawn until the frame
// is prepared, where a malformed record (a line with no ends, a triangle with no corners) raises.
// Options are plain structs meant for designated initialisers:
//   renderer.draw_rectangle({.color = Color{1, 0, 0}, .corner_0 = Vec3{10, 10}, .corner_3 = Vec3{50, 40}});
//   renderer.draw_textbox("Store", {.font_size = 18, .position = {20, 30, 0}});
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/color_spec.h"
#include "shared_engine/batch_common.h"
#include "shared_engine/line_batch.h"
#include "shared_engine/polygon_batch.h"
#include "shared_engine/rect_batch.h"
#include "shared_engine/scene_lights.h"
#include "shared_engine/scene_objects.h"
#include "shared_engine/text_batch.h"
#include "shared_engine/triangle_batch.h"

namespace morlo::engine {

// RGBA8 pixels, rows top-down, width x height x 4 bytes. Shared and immutable: the texture cache
// keeps the very buffer it uploaded and skips all work when a caller hands it the same one again.
using PixelBuffer = std::shared_ptr<const std::vector<std::uint8_t>>;

inline PixelBuffer make_pixel_buffer(std::vector<std::uint8_t> rgba) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba));
}

// A textured screen rectangle. Rectangles with the same key share one texture and one draw.
struct ImageRect {
  std::string key = "image";
  double x0 = 0, y0 = 0;  // corner_0, in the units of the active camera
  double x1 = 0, y1 = 0;  // corner_3
  PixelBuffer rgba{};
  int tex_w = 0, tex_h = 0;
  double u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // texture coordinates at (x0, y0) and (x1, y1)
};

// A registered static mesh drawn at a position with one texture of the material map.
struct LegacyMeshInstance {
  Vec3 position{};
  int mesh_id = 0;
  std::string texture_name{};
  double alpha = 1.0;
};

// ---- Options of the draw calls -------------------------------------------------------------------

// A line by its ends, or by a centre, a length and a direction (rotation_z or direction).
struct LineOptions {
  std::optional<Color> color{};  // required by draw_line; the overlay twin defaults to white
  double width = 1.0;          // kept on the record; lines are drawn one pixel wide
  double transparency = 1.0;
  std::optional<Vec3> p0{}, p1{};
  std::optional<Vec3> center{};
  std::optional<double> length{};
  std::optional<double> rotation_z{};  // radians
  std::optional<Vec3> direction{};
};

struct TriangleOptions {
  std::optional<Color> color{};  // required by draw_triangle; the overlay twin defaults to white
  bool fill = true;
  double width = 1.0;
  double transparency = 1.0;
  std::vector<TriangleLayer> layers{};  // nested shells drawn smaller on top of the base
  std::optional<std::array<Vec3, 3>> points{};
  std::optional<Vec3> center{};
  std::optional<std::array<Vec3, 3>> rel_points{};
  double rotation_z = 0.0;  // radians, turns the relative forms
  std::optional<std::array<double, 3>> angles{};
  std::optional<std::array<double, 3>> lengths{};
  std::optional<Color> border_color{};  // an outline is drawn even when filled
  double corner_radius = 0.0;
  std::optional<ColorSpec> color_spec{};  // fade of the base fill
};

struct RectangleOptions {
  std::optional<Color> color{};  // required by draw_rectangle; the overlay twin defaults to white
  bool fill = true;
  double width = 1.0;
  double transparency = 1.0;
  std::vector<RectLayer> layers{};
  std::optional<Vec3> corner_0{}, corner_3{};  // axis-aligned form
  std::optional<Vec3> center{};              // centre form, with lengths and rotation_z
  std::optional<RectLengths> lengths{};
  double rotation_z = 0.0;
  std::optional<Color> border_color{};
  double corner_radius = 0.0;
  std::optional<ColorSpec> color_spec{};
};

struct PolygonOptions {
  std::optional<Color> color{};  // required
  bool fill = true;
  double width = 1.0;
  double transparency = 1.0;
  std::vector<PolyLayer> layers{};  // shells toward the centroid
  std::optional<Vec3> center{};
  std::vector<Vec3> rel_points{};
  double rotation_z = 0.0;
  std::vector<Vec3> points{};  // absolute corners, the other form
  std::optional<Color> border_color{};
};

// The options of a textbox; the text itself is the call's one positional argument.
struct TextboxOptions {
  std::string font_type = "arial";
  double font_size = 0.08;  // about the capital height, in camera units
  Vec3 position{};
  double rotation_z = 0.0;
  Color color{1, 1, 1, 1};
  bool bold = false;
  bool underlined = false;
  double underline_width = 2.0;  // 0 reads as 2.0
  double underline_offset = 0.0;
  double underline_corner_radius = 0.0;
  std::optional<std::vector<Color>> underline_layer_colors{};  // outer shell first
  std::optional<std::vector<double>> underline_layer_gaps{};
  std::optional<Color> background_color{};
  bool border = false;
  std::optional<Color> border_color{};  // kept only with a border
  double border_width = 1.0;          // 0 reads as 1.0
  double corner_radius = 0.0;
  double transparency = 1.0;
  double padding = 0.02;
  std::optional<double> pad_top{}, pad_bottom{}, pad_left{}, pad_right{};  // override padding per side
  double box_width = 0.0, box_height = 0.0;                        // minimum box size
  std::optional<bool> y_down{};         // absent: true under the pixel camera
  std::optional<std::string> anchor{};  // absent: "top_left" when y_down, else "center"
  std::string font_effect = "none";   // a named effect drawn as underlay passes
  std::optional<double> effect_time{};  // seconds, for the animated effects
  double glyph_inset_px = 0.0;        // ink erosion in scene pixels
};

struct SceneObjectOptions {
  std::vector<Vec3> vertices{};  // required: points relative to the centre
  std::vector<int> face_indices{};
  std::vector<IndexLoop> face_groups{};
  std::vector<int> line_indices{};
  Vec3 center{};
  Vec3 rotation{};
  ObjectScale scale{};
  Color color{1, 1, 1, 1};
  double transparency = 1.0;
  std::string texture_name{};
  bool fill = true;
  std::vector<ObjectLayer> layers{};
  double line_width = 1.0;
  std::optional<Color> line_color{};
};

struct MeshDrawOptions {
  Vec3 position{};
  int mesh_id = 0;
  std::string texture_name{};
  double alpha = 1.0;
};

struct ImageRectOptions {
  std::optional<Vec3> corner_0{}, corner_3{};  // required; x and y are used
  std::string texture_key = "image";
  PixelBuffer rgba_bytes{};  // required
  int tex_w = 0, tex_h = 0;
  bool overlay = false;     // the overlay pass
  bool background = false;  // under every solid shape; wins over overlay
  double u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// ---- The interface ---------------------------------------------------------------------------------

class DrawApi {
 public:
  virtual ~DrawApi() = default;

  virtual void draw_line(const LineOptions& options) = 0;
  virtual void draw_lines(std::span<const LineInstance> lines) = 0;
  virtual void draw_triangle(const TriangleOptions& options) = 0;
  virtual void draw_triangles(std::span<const TriangleInstance> triangles) = 0;
  virtual void draw_rectangle(const RectangleOptions& options) = 0;
  virtual void draw_rectangles(std::span<const RectangleInstance> rectangles) = 0;
  virtual void draw_polygon(const PolygonOptions& options) = 0;
  virtual void draw_polygons(std::span<const PolygonInstance> polygons) = 0;
  virtual void draw_textbox(std::string_view text, const TextboxOptions& options = {}) = 0;
  virtual void draw_textboxes(std::span<const TextboxInstance> textboxes) = 0;
  virtual void draw_scene_object(const SceneObjectOptions& options) = 0;
  virtual void draw_scene_objects(std::span<const SceneObjectInstance> objects) = 0;
  virtual void draw_light(const LightInstance& light = {}) = 0;
  virtual void draw_lights(std::span<const LightInstance> lights) = 0;
  virtual void draw_object(const MeshDrawOptions& options) = 0;
  // One instance per position, pairing the sequences element by element up to the shortest;
  // without alphas each instance is opaque.
  virtual void draw_objects(std::span<const Vec3> positions, std::span<const int> mesh_ids,
                            std::span<const std::string> texture_names, std::span<const double> alphas = {}) = 0;
  virtual void draw_image_rect(const ImageRectOptions& options) = 0;

  // The overlay twins draw after everything of the base pass. Each reads only the basic options
  // (see draw_queue.cpp) and ignores the rest, so base-pass code can be redirected unchanged.
  virtual void draw_overlay_rectangle(const RectangleOptions& options) = 0;
  virtual void draw_overlay_triangle(const TriangleOptions& options) = 0;
  virtual void draw_overlay_line(const LineOptions& options) = 0;
  virtual void draw_overlay_textbox(std::string_view text, const TextboxOptions& options = {}) = 0;

  // The layer of the front-pass records queued from now on: a layer paints over every lower one,
  // whatever the call order, and keeps call order inside itself. 0 is every frame's start; the
  // client draws its page's own fields a layer down, under every dialog and panel in front.
  virtual void set_front_layer(int layer) {}

  // Whether the pixel camera is on: decides the y direction and anchor a textbox gets by default.
  virtual bool pixel_camera_enabled() const = 0;
};

}  // namespace morlo::engine
