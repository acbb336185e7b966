// designer/player/sample_game.h — the sample game: a games library holding one small game (a
// wallpaper texture, a title, a button that lights a lamp, a marker in each corner of the scene),
// written through the library's own writers, so that an export can be tried without a designer.
// The build writes it into the build tree; morlo-sample-game writes it anywhere.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"

namespace morlo::player {

inline constexpr std::string_view SAMPLE_GAME_ID = "sample";
inline constexpr std::string_view SAMPLE_GAME_NAME = "Sample Game";
// The wallpaper image, in the designer folder's assets/textures, where the texture search looks.
inline constexpr std::string_view SAMPLE_WALLPAPER = "sample_wallpaper.png";
// The wallpaper image's size and its two checker colours (RGB, 0..255), squares of SAMPLE_CHECKER pixels.
inline constexpr int SAMPLE_WALLPAPER_SIZE = 300;
inline constexpr int SAMPLE_CHECKER = 30;
inline constexpr std::array<int, 3> SAMPLE_CHECKER_DARK = {34, 52, 96};
inline constexpr std::array<int, 3> SAMPLE_CHECKER_LIGHT = {60, 92, 160};

// The sample game's model and settings.
model::EditorModel sample_model();
model::EditorSettings sample_settings();

struct SampleLibrary {
  bool ok = false;
  bool written = false;   // false when a library was there already and was left as it was
  std::string message = {};  // what happened, for the console
};

// Writes the library (games/catalog.json with the sample game active, games/sample/project.json,
// games/shared_ui.json) and the wallpaper image into the designer folder. A folder that holds a games
// library already is left untouched.
SampleLibrary write_sample_library(const std::filesystem::path& designer_dir);

}  // namespace morlo::player
