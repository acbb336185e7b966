// designer/scene/scene_background.h — the scene wallpaper from a project's settings: a solid or fading
// colour, or one texture stretched over the whole scene. Drawn straight through a renderer (the
// designer's scene, an exported game's player) or appended to the designer chrome's draw lists.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "common/color_spec.h"
#include "designer/model/editor_layout.h"
#include "designer/model/editor_settings.h"
#include "designer/scene/chrome_draw_lists.h"
#include "shared_engine/draw_api.h"

namespace morlo::scene {

inline constexpr Rgb DEFAULT_SCENE_BG_RGB = {0.55, 0.55, 0.58};
inline constexpr Rgb DEFAULT_SCENE_FRAME_RGB = {0.22, 0.22, 0.26};

// Trimmed and lower-cased: "color" or "texture"; anything else reads as "color".
std::string_view normalize_bg_mode(std::string_view mode);

// The wallpaper's primary colour (also for labels and swatches).
Rgb scene_bg_color_01(const model::EditorSettings& settings);
// The wallpaper's fade when it has at least two stops; a solid or single-stop spec gives none.
std::optional<ColorSpec> scene_bg_color_spec(const model::EditorSettings& settings);

struct SceneBackgroundListOptions {
  std::optional<std::filesystem::path> project_root = std::nullopt;
  bool border = true;
  Rgb border_color = DEFAULT_SCENE_FRAME_RGB;
};

// The wallpaper over the scene rectangle, then (with the border on) its frame.
void append_scene_background(ChromeDrawLists& lists, const model::EditorSettings& settings, const model::Rect& scene_rect,
                             const SceneBackgroundListOptions& options = {});

struct SceneArea {
  double x0 = 0, y0 = 0, x1 = 1920, y1 = 1080;
};

// Queues the wallpaper: the texture under every solid of the frame, else a filled rectangle.
void draw_scene_background_renderer(engine::DrawApi& renderer, const model::EditorSettings& settings,
                                    const SceneArea& area = {},
                                    const std::optional<std::filesystem::path>& project_root = std::nullopt);

}  // namespace morlo::scene
