// designer/player/sample_game.cpp — the sample game's project and wallpaper, and writing them as a
// games library.
#include "designer/player/sample_game.h"

#include <cstdint>
#include <exception>
#include <system_error>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "designer/model/designer_paths.h"
#include "designer/model/games_library.h"
#include "designer/model/project_files.h"
#include "designer/model/records.h"

namespace morlo::player {

namespace fs = std::filesystem;
using model::EditorObject;

namespace {

// Builds a one-state game in code, paints its wallpaper and saves both as a library through the
// model's own writers. The two small helpers make the repeated rectangles and texts that the
// sample state is assembled from. Writing goes wallpaper, project, catalog: the catalog's presence
// is what makes a later run stop early, so it comes last and a run that failed before it can be
// repeated. Each failed step ends the run with a message naming the path concerned.
EditorObject corner_marker(const char* name, double x, double y, const Rgb& color) {
  return {.name = name, .kind = std::string(model::KIND_RECTANGLE), .x = x, .y = y, .corner_radius = 24,
          .rect_w = 140, .rect_h = 140, .rect_layer_colors = {ColorSpec::solid(color)}};
}

// The position is the text's centre, as the player measures textboxes with a centre anchor; a
// label given a shape's own centre therefore sits in its middle.
EditorObject label(const char* name, double x, double y, const char* text, double size) {
  return {.name = name, .kind = std::string(model::KIND_TEXTBOX), .x = x, .y = y, .text = text,
          .font_type = "lilitaone", .font_size = size, .text_layer_colors = {ColorSpec::solid({1, 1, 1})}};
}

// A checker of two blues, written as a PNG; false when the file cannot be written.
bool write_wallpaper(const fs::path& file) {
  constexpr int size = SAMPLE_WALLPAPER_SIZE;
  std::vector<std::uint8_t> rgb(static_cast<size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Integer division turns a pixel into its cell, and an odd sum of column and row is light:
      // cell (0, 0) is dark, (1, 0) light, (1, 1) dark again.
      const bool light = ((x / SAMPLE_CHECKER) + (y / SAMPLE_CHECKER)) % 2 == 1;
      const std::array<int, 3>& c = light ? SAMPLE_CHECKER_LIGHT : SAMPLE_CHECKER_DARK;
      for (int i = 0; i < 3; ++i) rgb[(static_cast<size_t>(y) * size + x) * 3 + i] = static_cast<std::uint8_t>(c[i]);
    }
  }
  std::error_code ec;
  // The error is not looked at here: without the folder the PNG write below fails and returns
  // false.
  fs::create_directories(file.parent_path(), ec);
  return stbi_write_png(file.string().c_str(), size, size, 3, rgb.data(), size * 3) != 0;
}

}  // namespace

model::EditorModel sample_model() {
  model::EditorModel game;
  // Relies on a new model already holding one state, which becomes the menu instead of a second
  // one being added.
  model::EditorState& menu = *game.states.front();
  menu.name = "Menu";
  // The name "Lit" ties this condition to the button's action and the lamp's tag, so all three
  // must change together. It starts inactive, so the lamp is off at first.
  menu.conditions.push_back({.name = "Lit", .active = false});
  model::append_object(menu, label("Title", 750, 190, "SAMPLE GAME", 130));
  model::append_object(menu, {.name = "Underline", .kind = std::string(model::KIND_LINE), .corner_radius = 6,
                              .color = {1, 1, 1}, .x0 = 430, .y0 = 300, .x1 = 1070, .y1 = 300, .line_width = 12});
  // A click on the button switches the lamp on and off.
  model::append_object(menu, {.name = "Start", .kind = std::string(model::KIND_RECTANGLE), .has_hitbox = true,
                              .hitbox_actions = {Json{{"type", "toggle_condition"}, {"condition_id", "Lit"},
                                                      {"event", "click"}}},
                              .hitbox_defaults_seeded = true, .x = 750, .y = 680, .corner_radius = 40,
                              .rect_w = 440, .rect_h = 170,
                              .rect_layer_colors = {ColorSpec::solid({0.90, 0.35, 0.20})}});
  // Appended after the button and at the same centre, so the model's order draws the word on top
  // of it.
  model::append_object(menu, label("Start Label", 750, 680, "START", 90));
  // A corner radius of 110 is half the 220 side, which rounds the square into a disc.
  model::append_object(menu, {.name = "Lamp", .kind = std::string(model::KIND_RECTANGLE), .condition_tags = {"Lit"},
                              .x = 750, .y = 1000, .corner_radius = 110, .rect_w = 220, .rect_h = 220,
                              .rect_layer_colors = {ColorSpec::solid({1.0, 0.85, 0.20})}});
  // y grows downwards, so the tip at 1230 lies above the base at 1380 and the arrow points up.
  model::append_object(menu, {.name = "Arrow", .kind = std::string(model::KIND_TRIANGLE), .tx0 = 650, .ty0 = 1380,
                              .tx1 = 850, .ty1 = 1380, .tx2 = 750, .ty2 = 1230,
                              .tri_layer_colors = {ColorSpec::solid({0.60, 0.35, 0.85})}});
  // One marker in each corner, so a window that shows the scene whole shows all four.
  model::append_object(menu, corner_marker("Top Left", 110, 110, {0.10, 0.70, 0.60}));
  model::append_object(menu, corner_marker("Top Right", 1390, 110, {0.90, 0.30, 0.60}));
  // Centres mirror each other across the 1500 scene (1500 - 110 = 1390). With sides of 140 a
  // marker spans 40 to 180, leaving 40 free at the edge.
  model::append_object(menu, corner_marker("Bottom Left", 110, 1390, {0.50, 0.80, 0.20}));
  model::append_object(menu, corner_marker("Bottom Right", 1390, 1390, {1.00, 0.55, 0.10}));
  return game;
}

model::EditorSettings sample_settings() {
  model::EditorSettings settings;
  settings.scene_background_mode = "texture";
  // The same constant names the file write_sample_library writes, so the setting and the picture
  // stay in step.
  settings.scene_background_texture = std::string(SAMPLE_WALLPAPER);
  // Where the wallpaper does not reach (the bands of a window of another shape), its colour shows.
  settings.scene_background_color = {0.18, 0.28, 0.50};
  return settings;
}

SampleLibrary write_sample_library(const fs::path& designer_dir) {
  // Comes first because the catalog, games and project paths asked for below are given no folder
  // of their own.
  model::set_designer_dir(designer_dir);
  std::error_code ec;
  // Only existence is tested, not content. This counts as success with `written` left unset, so
  // the program exits with 0.
  if (fs::exists(model::catalog_path(), ec)) {
    return {.ok = true, .message = "A games library is already at " + model::games_root().string() +
                                   "; it is left as it is"};
  }
  const fs::path wallpaper = designer_dir / "assets" / "textures" / std::string(SAMPLE_WALLPAPER);
  if (!write_wallpaper(wallpaper)) return {.message = "Could not write " + wallpaper.string()};

  const auto project = model::project_path(SAMPLE_GAME_ID);
  if (!project) return {.message = "Could not make the game folder in " + model::games_root().string()};
  fs::create_directories(project->parent_path(), ec);
  model::EditorModel game = sample_model();
  if (!model::try_save(game, sample_settings(), *project)) return {.message = "Could not write " + project->string()};

  Json catalog = model::default_catalog();
  // The active id must be that of a listed game, and the project was saved under the path of this
  // same id.
  catalog["active"] = std::string(SAMPLE_GAME_ID);
  catalog["games"] = Json::array({Json{{"id", std::string(SAMPLE_GAME_ID)}, {"name", std::string(SAMPLE_GAME_NAME)}}});
  // The library is new, so there is no older single save to take in.
  catalog[std::string(model::CATALOG_MIGRATED_KEY)] = true;
  if (!model::save_catalog(catalog)) return {.message = "Could not write " + model::catalog_path().string()};
  return {.ok = true, .written = true,
          .message = "Wrote the games library with '" + std::string(SAMPLE_GAME_NAME) + "' to " +
                     model::games_root().string()};
}

}  // namespace morlo::player
