// designer/player/player_draw.cpp — the player's drawing of each object kind through the renderer.
#include "designer/player/player_draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "designer/model/geometry.h"
#include "designer/model/layer_colors.h"

namespace morlo::player {

namespace {

using engine::Color;
using engine::Vec3;
using model::EditorObject;

// The renderer turns +x toward +y (clockwise on a y-down screen); an object's angle is counter-clockwise.
double renderer_rotation(double degrees) { return -degrees * std::numbers::pi / 180.0; }

Color solid(const Rgb& rgb) { return engine::color_from_rgb(rgb); }

Color primary_of(const ColorSpec& entry) { return solid(color_primary(entry)); }

std::optional<ColorSpec> fade_of(const ColorSpec& entry) {
  if (entry.is_fade()) return entry;
  return std::nullopt;
}

const ColorSpec& layer_entry(const model::ColorList& colors, size_t index) {
  return colors[std::min(index, colors.size() - 1)];
}

void draw_line_object(engine::DrawApi& renderer, EditorObject& o) {
  const double width = std::max(1.0, o.line_width);
  const double dx = o.x1 - o.x0;
  const double dy = o.y1 - o.y0;
  const double length = std::hypot(dx, dy);
  Color color = solid(o.color);
  std::optional<ColorSpec> fade;
  if (o.color_spec && o.color_spec->is_fade()) {
    color = primary_of(*o.color_spec);
    fade = o.color_spec;
  }
  engine::RectangleOptions options{.color = color, .fill = true, .transparency = o.transparency,
                                   .corner_radius = std::min(std::max(0.0, o.corner_radius), width / 2.0),
                                   .color_spec = fade};
  if (length < 1e-6) {
    options.center = Vec3{o.x0, o.y0, 0};
    options.lengths = engine::RectLengths{width, width};
  } else {
    options.center = Vec3{(o.x0 + o.x1) / 2.0, (o.y0 + o.y1) / 2.0, 0};
    options.lengths = engine::RectLengths{length, width};
    options.rotation_z = std::atan2(dy, dx);
  }
  renderer.draw_rectangle(options);
}

void draw_triangle_object(engine::DrawApi& renderer, EditorObject& o) {
  const model::ColorList& colors = model::ensure_tri_layer_colors(o);
  const model::RealList& gaps = model::ensure_tri_layer_gaps(o);
  const std::array<model::Point2, 3> pts = {{{o.tx0, o.ty0}, {o.tx1, o.ty1}, {o.tx2, o.ty2}}};
  const std::vector<double> shells = model::tri_shell_scales_from_gaps(pts, gaps);
  const double radius = std::max(0.0, o.corner_radius);

  if (o.tri_fill) {
    std::vector<engine::TriangleLayer> layers;
    for (size_t n = 0; n < shells.size(); ++n) {
      const ColorSpec& entry = layer_entry(colors, n + 1);
      layers.push_back({.scale = shells[n], .color = primary_of(entry), .color_spec = fade_of(entry)});
    }
    renderer.draw_triangle({.color = primary_of(colors[0]), .fill = true, .transparency = o.transparency,
                            .layers = std::move(layers),
                            .points = std::array<Vec3, 3>{Vec3{o.tx0, o.ty0}, Vec3{o.tx1, o.ty1}, Vec3{o.tx2, o.ty2}},
                            .corner_radius = radius, .color_spec = fade_of(colors[0])});
    return;
  }
  const double cx = (o.tx0 + o.tx1 + o.tx2) / 3.0;
  const double cy = (o.ty0 + o.ty1 + o.ty2) / 3.0;
  std::vector<double> scales = {1.0};
  scales.insert(scales.end(), shells.begin(), shells.end());
  for (size_t k = 0; k < scales.size(); ++k) {
    const double s = scales[k];
    const auto at = [&](double x, double y) { return Vec3{cx + (x - cx) * s, cy + (y - cy) * s}; };
    renderer.draw_triangle({.color = primary_of(layer_entry(colors, k)), .fill = false,
                            .width = std::max(1.0, o.tri_width), .transparency = o.transparency,
                            .points = std::array<Vec3, 3>{at(o.tx0, o.ty0), at(o.tx1, o.ty1), at(o.tx2, o.ty2)},
                            .corner_radius = radius * s});
  }
}

void draw_rectangle_object(engine::DrawApi& renderer, EditorObject& o) {
  const model::ColorList& colors = model::ensure_rect_layer_colors(o);
  const model::RealList& gaps = model::ensure_rect_layer_gaps(o);
  const std::vector<model::ShellScale> shells = model::rect_shell_scales_from_gaps(o, gaps);
  const double w = std::max(1.0, o.rect_w);
  const double h = std::max(1.0, o.rect_h);
  const double radius = std::min(std::max(0.0, o.corner_radius), std::min(w, h) / 2.0);
  const double rotation = renderer_rotation(o.rotation);

  if (o.rect_fill) {
    std::vector<engine::RectLayer> layers;
    for (size_t n = 0; n < shells.size(); ++n) {
      const ColorSpec& entry = layer_entry(colors, n + 1);
      layers.push_back({.scale = engine::ShellScale(shells[n].sx, shells[n].sy), .color = primary_of(entry),
                        .color_spec = fade_of(entry)});
    }
    renderer.draw_rectangle({.color = primary_of(colors[0]), .fill = true, .transparency = o.transparency,
                             .layers = std::move(layers), .center = Vec3{o.x, o.y},
                             .lengths = engine::RectLengths{w, h}, .rotation_z = rotation, .corner_radius = radius,
                             .color_spec = fade_of(colors[0])});
    return;
  }
  std::vector<model::ShellScale> scales = {model::ShellScale{}};
  scales.insert(scales.end(), shells.begin(), shells.end());
  for (size_t k = 0; k < scales.size(); ++k) {
    const model::ShellScale s = scales[k];
    renderer.draw_rectangle({.color = primary_of(layer_entry(colors, k)), .fill = false,
                             .width = std::max(1.0, o.rect_width), .transparency = o.transparency,
                             .center = Vec3{o.x, o.y}, .lengths = engine::RectLengths{w * s.sx, h * s.sy},
                             .rotation_z = rotation, .corner_radius = radius * std::min(s.sx, s.sy)});
  }
}

void draw_textbox_object(engine::DrawApi& renderer, EditorObject& o) {
  const model::ColorList& colors = model::ensure_text_layer_colors(o);
  const model::RealList& gaps = model::ensure_text_layer_gaps(o);
  const std::vector<double> insets = model::text_layer_insets_from_gaps(gaps);
  const size_t layers = colors.size();
  for (size_t i = 0; i < layers; ++i) {
    const Color color = primary_of(colors[i]);
    engine::TextboxOptions options{.font_type = o.font_type,
                                   .font_size = std::max(4.0, o.font_size),
                                   .position = Vec3{o.x, o.y},
                                   .rotation_z = renderer_rotation(o.rotation),
                                   .color = color,
                                   .bold = o.bold,
                                   .transparency = o.transparency,
                                   .y_down = true,
                                   .anchor = std::string("center"),
                                   .glyph_inset_px = i < insets.size() ? insets[i] : 0.0};
    if (i == 0 && o.border) {
      options.border = true;
      options.border_color = color;
      options.border_width = o.border_width;
      options.corner_radius = o.corner_radius;
      options.pad_top = o.pad_top;
      options.pad_bottom = o.pad_bottom;
      options.pad_left = o.pad_left;
      options.pad_right = o.pad_right;
      options.box_width = o.box_width;
      options.box_height = o.box_height;
    }
    if (i + 1 == layers) {
      options.underlined = o.underlined;
      options.underline_width = o.underline_width;
      options.underline_offset = o.underline_offset;
      options.underline_corner_radius = o.underline_corner_radius;
      options.font_effect = o.font_effect;
    }
    renderer.draw_textbox(o.text, options);
  }
}

}  // namespace

void draw_player_background(engine::DrawApi& renderer, const model::EditorSettings& settings) {
  Color color = solid(settings.scene_background_color);
  std::optional<ColorSpec> fade;
  if (settings.scene_background_color_spec && settings.scene_background_color_spec->is_fade()) {
    color = primary_of(*settings.scene_background_color_spec);
    fade = settings.scene_background_color_spec;
  }
  renderer.draw_rectangle({.color = color, .fill = true, .corner_0 = Vec3{0, 0},
                           .corner_3 = Vec3{PLAYER_SCENE, PLAYER_SCENE}, .color_spec = fade});
}

void draw_player_object(engine::DrawApi& renderer, EditorObject& object) {
  if (!(object.transparency > 0.0)) return;
  if (object.kind == model::KIND_LINE) {
    draw_line_object(renderer, object);
  } else if (object.kind == model::KIND_TRIANGLE) {
    draw_triangle_object(renderer, object);
  } else if (object.kind == model::KIND_RECTANGLE) {
    draw_rectangle_object(renderer, object);
  } else if (object.kind == model::KIND_TEXTBOX) {
    draw_textbox_object(renderer, object);
  }
}

void draw_player_frame(engine::DrawApi& renderer, model::EditorModel& model, const model::EditorSettings& settings) {
  draw_player_background(renderer, settings);
  for (model::EditorObject* object : model.visible_objects()) draw_player_object(renderer, *object);
}

}  // namespace morlo::player
