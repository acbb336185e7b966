// designer/scene/shape_draw.cpp — rectangle, triangle, line and texture bodies, and the wallpaper.
#include "designer/scene/shape_draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "designer/model/editor_layout.h"
#include "designer/model/geometry.h"
#include "designer/model/layer_colors.h"
#include "designer/model/text_rules.h"
#include "designer/scene/scene_background.h"
#include "designer/scene/scene_log.h"
#include "designer/scene/textures.h"

namespace morlo::scene {
namespace {

constexpr double TEXTURE_DEFAULT_SIZE = 64.0;
constexpr double TEXTURE_MIN_SIZE = 4.0;

// A value that is not finite gives the fallback as it stands, while a finite one is only raised to
// the floor. With floor 1 and fallback 100, a width of 0 or -5 becomes 1 and NaN becomes 100.
double at_least(double value, double floor, double fallback) {
  return std::isfinite(value) ? std::max(floor, value) : fallback;
}

// Reports bad geometry as std::invalid_argument, so a caller drawing many objects has to catch it
// if one bad object must not stop the rest.
void require(bool ok, const char* what) {
  if (!ok) throw std::invalid_argument(what);
}

// Expects a value from object_opacity. A raw NaN would compare false here and count as visible.
bool invisible(double opacity) { return opacity <= 0.0; }

engine::Color rgb(const Rgb& c) { return engine::color_from_rgb(c); }

// Scratch lists of the shell factors, kept between calls: the bodies run for every object each frame.
std::vector<model::ShellScale>& rect_shell_scratch() {
  // Each call on a thread returns the same vector, so its contents last only until the next
  // rectangle refills it. Use the reference within one draw and do not keep it.
  thread_local std::vector<model::ShellScale> v;
  return v;
}
std::vector<double>& tri_shell_scratch() {
  thread_local std::vector<double> v;
  return v;
}

}  // namespace

// Turns degrees into radians and flips the direction, so 90 becomes about -1.571. An angle that is
// not finite counts as unrotated.
double gpu_rotation_z(double angle_deg) {
  if (!std::isfinite(angle_deg)) return 0.0;
  return -angle_deg * std::numbers::pi / 180.0;
}

// Despite the field's name, 1 is opaque and 0 is invisible. Values outside that range are clamped,
// and one that is not finite draws the object fully opaque instead of hiding it.
double object_opacity(const EditorObject& o) {
  return std::isfinite(o.transparency) ? std::clamp(o.transparency, 0.0, 1.0) : 1.0;
}

// Splits a colour entry into one plain colour, taken from its first stop, and a fade that is set
// only when the entry is one. A renderer option without fade support can thus still use the plain
// colour.
LayerDrawColor layer_draw_color(const ColorSpec& entry) {
  LayerDrawColor out;
  out.primary = entry.stops.empty() ? FALLBACK_RGB : clamp_rgb(entry.stops.front());
  if (entry.is_fade()) {
    // The stops are clamped on a copy, which leaves the object's stored colour as it was.
    out.fade = entry;
    for (Rgb& stop : out.fade->stops) stop = clamp_rgb(stop);
  }
  return out;
}

// A filled body goes out as one draw call carrying its shells as layers, while an outline takes
// one call per ring. In both, colour 0 belongs to the body and colour i + 1 to shell i.
void draw_layered_rectangle(engine::DrawApi& renderer, const LayeredRectangle& s) {
  // This check has to come before the subtraction below, since size() - 1 on an empty list would
  // wrap to a huge index.
  if (s.colors.empty()) throw std::invalid_argument("a layered rectangle needs a colour");
  const std::size_t last = s.colors.size() - 1;
  const engine::Vec3 center{s.cx, s.cy, 0};
  if (s.fill) {
    const LayerDrawColor base = layer_draw_color(s.colors[0]);
    engine::RectangleOptions options{.color = rgb(base.primary),
                                     .fill = true,
                                     .width = s.stroke,
                                     .transparency = s.transparency,
                                     .center = center,
                                     .lengths = engine::RectLengths{s.w, s.h},
                                     .rotation_z = s.rotation_z,
                                     .border_color = std::nullopt,
                                     .corner_radius = s.corner_radius,
                                     .color_spec = base.fade};
    options.layers.reserve(s.shells.size());
    for (std::size_t i = 0; i < s.shells.size(); ++i) {
      // When there are fewer colours than shells, the last colour repeats. With 2 colours and 3
      // shells, the body takes colour 0 and every shell takes colour 1.
      const LayerDrawColor entry = layer_draw_color(s.colors[std::min(i + 1, last)]);
      options.layers.push_back({.scale = engine::ShellScale(s.shells[i].sx, s.shells[i].sy),
                                .color = rgb(entry.primary),
                                .color_spec = entry.fade});
    }
    renderer.draw_rectangle(options);
    return;
  }
  // Runs once more than there are shells: round 0 is the body's own outline and round k uses shell
  // k - 1. Rings use only the plain colour, so a fade shows here as its first stop.
  for (std::size_t k = 0; k <= s.shells.size(); ++k) {
    const model::ShellScale scale = k == 0 ? model::ShellScale{} : s.shells[k - 1];
    const engine::Color c = rgb(layer_draw_color(s.colors[std::min(k, last)]).primary);
    // The radius shrinks with the smaller of the two factors. A 100 x 50 body with radius 10 and a
    // shell of 0.8 by 0.6 gives an 80 x 30 ring with radius 6.
    renderer.draw_rectangle({.color = c,
                             .fill = false,
                             .width = s.stroke,
                             .transparency = s.transparency,
                             .center = center,
                             .lengths = engine::RectLengths{s.w * scale.sx, s.h * scale.sy},
                             .rotation_z = s.rotation_z,
                             .border_color = c,
                             .corner_radius = s.corner_radius * std::min(scale.sx, scale.sy)});
  }
}

// Follows the same body, shell and colour order as draw_layered_rectangle, but each shell is a
// single factor applied equally in both directions.
void draw_layered_triangle(engine::DrawApi& renderer, const LayeredTriangle& s) {
  if (s.colors.empty()) throw std::invalid_argument("a layered triangle needs a colour");
  const std::size_t last = s.colors.size() - 1;
  if (s.fill) {
    const LayerDrawColor base = layer_draw_color(s.colors[0]);
    engine::TriangleOptions options{.color = rgb(base.primary),
                                    .fill = true,
                                    .width = s.stroke,
                                    .transparency = s.transparency,
                                    .points = s.points,
                                    .border_color = std::nullopt,
                                    .corner_radius = s.corner_radius,
                                    .color_spec = base.fade};
    options.layers.reserve(s.shells.size());
    for (std::size_t i = 0; i < s.shells.size(); ++i) {
      const LayerDrawColor entry = layer_draw_color(s.colors[std::min(i + 1, last)]);
      options.layers.push_back({.scale = s.shells[i], .color = rgb(entry.primary), .color_spec = entry.fade});
    }
    renderer.draw_triangle(options);
    return;
  }
  // Rings are scaled about the centroid so that they stay centred on the body. For corners (0,0),
  // (6,0) and (0,6) the centroid is (2,2), and a factor of 0.5 gives (1,1), (4,1) and (1,4).
  const engine::Vec3 centroid = (s.points[0] + s.points[1] + s.points[2]) * (1.0 / 3.0);
  for (std::size_t k = 0; k <= s.shells.size(); ++k) {
    const double f = k == 0 ? 1.0 : s.shells[k - 1];
    const engine::Color c = rgb(layer_draw_color(s.colors[std::min(k, last)]).primary);
    std::array<engine::Vec3, 3> pts;
    for (std::size_t i = 0; i < 3; ++i) pts[i] = centroid + (s.points[i] - centroid) * f;
    renderer.draw_triangle({.color = c,
                            .fill = false,
                            .width = s.stroke,
                            .transparency = s.transparency,
                            .points = pts,
                            .border_color = c,
                            .corner_radius = s.corner_radius * f});
  }
}

// The centre is checked before the opacity, so an object with a bad centre throws even when it is
// invisible. An invisible one returns before its layer lists are touched.
void draw_rectangle(engine::DrawApi& renderer, EditorObject& o) {
  require(std::isfinite(o.x) && std::isfinite(o.y), "rectangle needs a centre x and y");
  const double opacity = object_opacity(o);
  if (invisible(opacity)) return;
  const model::ColorList& colors = model::ensure_rect_layer_colors(o);
  const model::RealList& gaps = model::ensure_rect_layer_gaps(o);
  const double w = at_least(o.rect_w, 1.0, 100.0);
  const double h = at_least(o.rect_h, 1.0, 100.0);
  auto& shells = rect_shell_scratch();
  model::rect_shell_scales_from_gaps(o, gaps, shells);
  // The radius is held to half the shorter side, so a 40 x 20 rectangle gets at most 10. Because w
  // and h are at least 1 by now, the upper bound of the clamp can never fall below its lower one.
  draw_layered_rectangle(renderer, {.cx = o.x,
                                    .cy = o.y,
                                    .w = w,
                                    .h = h,
                                    .rotation_z = gpu_rotation_z(o.rotation),
                                    .fill = o.rect_fill,
                                    .stroke = at_least(o.rect_width, 1.0, 2.0),
                                    .corner_radius = std::clamp(at_least(o.corner_radius, 0.0, 0.0), 0.0,
                                                                std::min(w, h) / 2),
                                    .transparency = opacity,
                                    .colors = colors,
                                    .shells = shells});
}

// The three corners alone set the pose, and the object's rotation is not read here. All six
// coordinates must be finite, whatever the opacity.
void draw_triangle(engine::DrawApi& renderer, EditorObject& o) {
  for (double v : {o.tx0, o.ty0, o.tx1, o.ty1, o.tx2, o.ty2}) require(std::isfinite(v), "triangle needs three corners");
  const double opacity = object_opacity(o);
  if (invisible(opacity)) return;
  const model::ColorList& colors = model::ensure_tri_layer_colors(o);
  const model::RealList& gaps = model::ensure_tri_layer_gaps(o);
  const std::array<model::Point2, 3> pts = {{{o.tx0, o.ty0}, {o.tx1, o.ty1}, {o.tx2, o.ty2}}};
  auto& shells = tri_shell_scratch();
  model::tri_shell_scales_from_gaps(pts, gaps, shells);
  draw_layered_triangle(renderer, {.points = {engine::Vec3{o.tx0, o.ty0, 0}, engine::Vec3{o.tx1, o.ty1, 0},
                                              engine::Vec3{o.tx2, o.ty2, 0}},
                                   .fill = o.tri_fill,
                                   .stroke = at_least(o.tri_width, 1.0, 2.0),
                                   .corner_radius = at_least(o.corner_radius, 0.0, 0.0),
                                   .transparency = opacity,
                                   .colors = colors,
                                   .shells = shells});
}

// A line is drawn as a filled rectangle, as long as the distance between its ends and as high as
// its thickness, turned to lie along them.
void draw_line(engine::DrawApi& renderer, EditorObject& o) {
  for (double v : {o.x0, o.y0, o.x1, o.y1}) require(std::isfinite(v), "line needs two end points");
  const double opacity = object_opacity(o);
  if (invisible(opacity)) return;
  Rgb primary;
  std::optional<ColorSpec> fade;
  // Only a fade is taken from color_spec; otherwise the colour comes from o.color. One channel
  // that is not finite replaces the whole colour with the fallback.
  if (o.color_spec && o.color_spec->is_fade()) {
    LayerDrawColor split = layer_draw_color(*o.color_spec);
    primary = split.primary;
    fade = std::move(split.fade);
  } else {
    const bool readable = std::isfinite(o.color[0]) && std::isfinite(o.color[1]) && std::isfinite(o.color[2]);
    primary = readable ? clamp_rgb(o.color) : LINE_FALLBACK_RGB;
  }
  // Zero and values that are not finite mean the default of 2, while other widths are raised to at
  // least 1. So 0 gives 2, but 0.5 gives 1.
  const double thickness = std::isfinite(o.line_width) && o.line_width != 0 ? std::max(1.0, o.line_width) : 2.0;
  const double radius = std::clamp(at_least(o.corner_radius, 0.0, 0.0), 0.0, thickness / 2);
  const double dx = o.x1 - o.x0;
  const double dy = o.y1 - o.y0;
  const double length = std::hypot(dx, dy);
  // End points that coincide give no usable direction, so the line becomes a square dot around its
  // first point. With thickness 4 at (10,10) it spans (8,8) to (12,12).
  if (length < 1e-6) {
    renderer.draw_rectangle({.color = rgb(primary),
                             .fill = true,
                             .transparency = opacity,
                             .corner_0 = engine::Vec3{o.x0 - thickness / 2, o.y0 - thickness / 2, 0},
                             .corner_3 = engine::Vec3{o.x0 + thickness / 2, o.y0 + thickness / 2, 0},
                             .corner_radius = radius,
                             .color_spec = fade});
    return;
  }
  // The angle comes from the end points and is already in radians, so it does not go through
  // gpu_rotation_z. A line from (0,0) to (30,40) has length 50, centre (15,20) and an angle of
  // about 0.927.
  renderer.draw_rectangle({.color = rgb(primary),
                           .fill = true,
                           .transparency = opacity,
                           .center = engine::Vec3{(o.x0 + o.x1) / 2, (o.y0 + o.y1) / 2, 0},
                           .lengths = engine::RectLengths{length, thickness},
                           .rotation_z = std::atan2(dy, dx),
                           .corner_radius = radius,
                           .color_spec = fade});
}

// Unlike the other bodies, this one does not throw on a bad position: a coordinate that is not
// finite becomes 0.
void draw_texture(engine::DrawApi& renderer, EditorObject& o) {
  if (invisible(object_opacity(o))) return;
  const double x = std::isfinite(o.x) ? o.x : 0.0;
  const double y = std::isfinite(o.y) ? o.y : 0.0;
  // Zero or a value that is not finite gives the default 64, and anything else is raised to at
  // least 4. So 0 gives 64, but 1 gives 4.
  auto size = [](double v) {
    return std::isfinite(v) && v != 0 ? std::max(TEXTURE_MIN_SIZE, v) : TEXTURE_DEFAULT_SIZE;
  };
  const double w = size(o.rect_w);
  const double h = size(o.rect_h);
  const std::string_view path = model::trim(o.texture_path);
  const std::optional<LoadedTexture> tex = path.empty() ? std::nullopt : load_texture_rgba(path);
  // An empty path and a failed load both end here, with a flat placeholder of the same size and
  // centre as the image.
  if (!tex) {
    try {
      renderer.draw_rectangle({.color = rgb(TEXTURE_PLACEHOLDER_RGB),
                               .fill = true,
                               .center = engine::Vec3{x, y, 0},
                               .lengths = engine::RectLengths{w, h},
                               .rotation_z = 0});
    } catch (const std::exception&) {
      // A placeholder that cannot be queued leaves the spot empty.
    }
    return;
  }
  // The object's name is part of the texture key, so two objects with different names keep
  // separate keys even for the same image. Unnamed objects share the "tex" prefix.
  const std::string name = o.name.empty() ? std::string("tex") : o.name;
  try {
    renderer.draw_image_rect({.corner_0 = engine::Vec3{x - w / 2, y - h / 2, 0},
                              .corner_3 = engine::Vec3{x + w / 2, y + h / 2, 0},
                              .texture_key = "scene_tex::" + name + "::" + tex->key,
                              .rgba_bytes = tex->rgba,
                              .tex_w = tex->width,
                              .tex_h = tex->height,
                              .overlay = false,
                              .background = false});
  } catch (const std::exception& e) {
    scene_log("scene_geom", "texture draw " + o.name + ": " + e.what());
  }
}

// Tries the full background first and falls back to a flat colour over the same area if that
// throws. Without settings nothing is drawn.
void draw_scene_background(engine::DrawApi& renderer, const model::EditorSettings* settings) {
  if (settings == nullptr) return;
  const SceneArea scene{0, 0, static_cast<double>(model::SCENE_W), static_cast<double>(model::SCENE_H)};
  try {
    draw_scene_background_renderer(renderer, *settings, scene);
    return;
  } catch (const std::exception& first) {
    try {
      renderer.draw_rectangle({.color = rgb(scene_bg_color_01(*settings)),
                               .fill = true,
                               .corner_0 = engine::Vec3{scene.x0, scene.y0, 0},
                               .corner_3 = engine::Vec3{scene.x1, scene.y1, 0},
                               .corner_radius = 0});
    } catch (const std::exception&) {
      // Reached only when the flat fill fails too, and it logs the first error, the one that made
      // the fallback necessary. A fallback that works leaves no log entry.
      scene_log("scene_geom", std::string("background: ") + first.what());
    }
  }
}

}  // namespace morlo::scene
