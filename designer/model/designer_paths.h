// designer/model/designer_paths.h — where the designer keeps its own files: the folder of its units
// (the legacy single save "editor_save.json" and the legacy scene file live there) and the games
// library under it ("games/", with the shared editor values).
//
// The folder is the running program's folder until a host sets another (a designer run from its
// sources sets its source folder; tests set a temporary one).
#pragma once

#include <filesystem>
#include <optional>

namespace morlo::model {

std::filesystem::path designer_dir();
void set_designer_dir(std::filesystem::path dir);

// designer_dir() / "editor_save.json": the project used when a load or save names no file.
std::filesystem::path default_save_path();

// designer_dir() / "games".
std::filesystem::path games_root();

// The legacy scene file, a file with the base name "scene_objects" in designer_dir(), when one exists.
std::optional<std::filesystem::path> legacy_scene_file();

}  // namespace morlo::model
