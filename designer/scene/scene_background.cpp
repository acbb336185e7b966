// designer/scene/scene_background.cpp — the wallpaper colour, its fade and its texture.
#include "designer/scene/scene_background.h"

#include <cmath>
#include <string>

#include "designer/model/text_rules.h"
#include "designer/scene/textures.h"

namespace morlo::scene {
namespace {

// Turns the project's background settings into one wallpaper, either a texture or a colour with an
// optional fade. The texture is tried first, and the colour takes over when the mode is not
// texture or the image does not load. The draw-list path and the direct renderer path take
// texture, key, colour and fade from the same helpers, so both choose the same wallpaper. Colours
// with a NaN or infinite channel are replaced by the default before clamping.
bool readable(const Rgb& c) { return std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]); }

// The texture of texture mode, or absent (colour mode, or a texture that does not load).
std::optional<LoadedTexture> wallpaper_texture(const model::EditorSettings& settings,
                                               const std::optional<std::filesystem::path>& project_root) {
  // The mode is checked before loading, so a texture still named in the settings costs nothing in
  // colour mode.
  if (normalize_bg_mode(settings.scene_background_mode) != "texture") return std::nullopt;
  return load_texture_rgba(settings.scene_background_texture, project_root);
}

// The prefix gives the wallpaper a key different from the texture's plain one.
std::string wallpaper_key(const LoadedTexture& tex) { return "scene_bg::" + tex.key; }

}  // namespace

std::string_view normalize_bg_mode(std::string_view mode) {
  const std::string m = model::ascii_lower(model::trim(mode));
  // Returns views of literals, not of the local string m, which is gone once the function returns.
  // " Texture " gives "texture".
  return m == "texture" ? std::string_view("texture") : std::string_view("color");
}

Rgb scene_bg_color_01(const model::EditorSettings& settings) {
  // A colour spec outranks the plain colour even when it is unusable: with no stops or an
  // unreadable first stop the result is the default, not scene_background_color.
  if (settings.scene_background_color_spec) {
    const auto& stops = settings.scene_background_color_spec->stops;
    if (stops.empty() || !readable(stops.front())) return DEFAULT_SCENE_BG_RGB;
    return clamp_rgb(stops.front());
  }
  if (!readable(settings.scene_background_color)) return DEFAULT_SCENE_BG_RGB;
  return clamp_rgb(settings.scene_background_color);
}

std::optional<ColorSpec> scene_bg_color_spec(const model::EditorSettings& settings) {
  if (!settings.scene_background_color_spec || !settings.scene_background_color_spec->is_fade()) return std::nullopt;
  // Works on a copy, so the settings keep their stops as they were.
  ColorSpec spec = *settings.scene_background_color_spec;
  // An unreadable stop is replaced, not dropped, so the number of stops stays the same: red, NaN,
  // blue becomes red, default grey, blue.
  for (Rgb& stop : spec.stops) stop = readable(stop) ? clamp_rgb(stop) : DEFAULT_SCENE_BG_RGB;
  return spec;
}

void append_scene_background(ChromeDrawLists& lists, const model::EditorSettings& settings, const model::Rect& scene_rect,
                             const SceneBackgroundListOptions& options) {
  // The wallpaper and its frame share these two corners, so the frame follows the wallpaper's edge
  // exactly.
  const engine::Vec3 c0{static_cast<double>(scene_rect.x), static_cast<double>(scene_rect.y), 0};
  const engine::Vec3 c3{static_cast<double>(scene_rect.x1()), static_cast<double>(scene_rect.y1()), 0};
  if (const auto tex = wallpaper_texture(settings, options.project_root)) {
    lists.background_image_rects.push_back(engine::ImageRect{.key = wallpaper_key(*tex),
                                                             .x0 = c0.x,
                                                             .y0 = c0.y,
                                                             .x1 = c3.x,
                                                             .y1 = c3.y,
                                                             .rgba = tex->rgba,
                                                             .tex_w = tex->width,
                                                             .tex_h = tex->height});
  } else {
    // The plain colour is filled in even for a fade, where it is the first stop; for a solid
    // colour color_spec stays absent.
    lists.rectangles.push_back({.color = engine::color_from_rgb(scene_bg_color_01(settings)),
                                .fill = true,
                                .corner_0 = c0,
                                .corner_3 = c3,
                                .corner_radius = 0,
                                .color_spec = scene_bg_color_spec(settings)});
  }
  // Appended after the fill in the same list. With a texture, which goes into its own list, this
  // is the only rectangle added here.
  if (options.border) {
    const engine::Color frame = engine::color_from_rgb(options.border_color);
    lists.rectangles.push_back({.color = frame,
                                .fill = false,
                                .corner_0 = c0,
                                .corner_3 = c3,
                                .border_color = frame,
                                .corner_radius = 0});
  }
}

void draw_scene_background_renderer(engine::DrawApi& renderer, const model::EditorSettings& settings,
                                    const SceneArea& area, const std::optional<std::filesystem::path>& project_root) {
  if (const auto tex = wallpaper_texture(settings, project_root)) {
    renderer.draw_image_rect({.corner_0 = engine::Vec3{area.x0, area.y0, 0},
                              .corner_3 = engine::Vec3{area.x1, area.y1, 0},
                              .texture_key = wallpaper_key(*tex),
                              .rgba_bytes = tex->rgba,
                              .tex_w = tex->width,
                              .tex_h = tex->height,
                              .overlay = false,
                              .background = true});
    // Without this return the colour rectangle would be queued as well and, being a solid, would
    // cover the texture beneath it.
    return;
  }
  // Reached in colour mode and also when the texture did not load, so the area is still filled.
  // This path draws no frame.
  renderer.draw_rectangle({.color = engine::color_from_rgb(scene_bg_color_01(settings)),
                           .fill = true,
                           .corner_0 = engine::Vec3{area.x0, area.y0, 0},
                           .corner_3 = engine::Vec3{area.x1, area.y1, 0},
                           .corner_radius = 0,
                           .color_spec = scene_bg_color_spec(settings)});
}

}  // namespace morlo::scene
