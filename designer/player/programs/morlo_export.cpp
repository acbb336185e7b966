// designer/player/programs/morlo_export.cpp — the command-line export: the active game of the
// designer's library, as saved, into a standalone game folder, with the texture files it names. In a
// build tree the library is the sample game the build writes beside it (morlo-sample-game).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "common/files.h"
#include "designer/model/designer_paths.h"
#include "designer/model/export.h"
#include "designer/model/games_library.h"
#include "designer/model/project_document.h"
#include "designer/model/project_files.h"
#include "designer/scene/textures.h"
#include "platform/platform.h"

namespace fs = std::filesystem;
using namespace morlo;

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
}

// The pieces an export carries: beside this program in an installed layout, else the build tree's.
model::ExportRuntime runtime_here() {
  const fs::path here = platform::executable_path().parent_path();
  std::error_code ec;
  model::ExportRuntime runtime{.player_program = here / std::string(model::EXPORT_PLAYER_FILE),
                               .shader_dir = here / std::string(model::EXPORT_SHADER_FOLDER),
                               .fonts_dir = here / std::string(model::EXPORT_FONTS_FOLDER)};
  if (!fs::is_regular_file(runtime.shader_dir / "vert.spv", ec)) runtime.shader_dir = MORLO_SHADER_DIR;
  if (!fs::is_directory(runtime.fonts_dir, ec)) runtime.fonts_dir = fs::path(MORLO_ENGINE_DIR) / "assets" / "fonts";
  // The textures the game carries are the files the designer draws for its names; only images that
  // decode are carried.
  runtime.texture_file = [](std::string_view name) -> std::optional<fs::path> {
    const std::optional<scene::LoadedTexture> texture = scene::load_texture_rgba(name);
    if (!texture) return std::nullopt;
    return fs::path(texture->key);
  };
  return runtime;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Export Kivra project to a game folder"};
  std::optional<std::string> dest;
  std::optional<std::string> name;
  fs::path designer = MORLO_DESIGNER_DIR;
  app.add_option("--dest", dest, "Destination folder (default: named after active Game)");
  app.add_option("--name", name, "Game folder name when --dest is omitted");
  app.add_option("--designer-dir", designer, "The designer's folder, which holds its games library");
  CLI11_PARSE(app, argc, argv);

  model::set_designer_dir(designer);
  model::set_export_runtime(runtime_here());
  // The project's texture names are its designer's own choice of files, as the designer takes them.
  scene::set_user_texture_paths_allowed(true);

  // Nothing is created in a folder that holds no library: a mistyped folder is reported, not filled.
  std::error_code ec;
  if (!fs::is_regular_file(model::catalog_path(), ec)) {
    const fs::path maker = platform::executable_path().parent_path() / "morlo-sample-game";
    return fail("Cannot export: there is no games library at " + model::games_root().string() +
                "\nWrite the sample game there with: " + maker.string() + " --designer-dir " + designer.string() +
                "\n(or give --designer-dir the folder of a designer that holds one)");
  }
  const std::string game_id = model::active_game_id();
  const auto project_file = model::project_path(game_id);
  if (!project_file) return fail("Cannot export: the active game '" + game_id + "' is not a game of the library");
  const JsonFileRead read = read_json_file(*project_file);
  if (!read.exists) return fail("Cannot export: the project " + project_file->string() + " does not exist");
  if (!read.ok || !read.value.is_object()) {
    return fail("Cannot export: the project " + project_file->string() + " cannot be read (" +
                (read.ok ? std::string("its root is not a map") : read.error) + ")");
  }
  try {
    (void)model::model_from_dict(read.value.contains("model") ? read.value["model"] : Json());
    (void)model::EditorSettings::from_dict(read.value.contains("settings") ? read.value["settings"] : Json());
  } catch (const std::exception& e) {
    return fail("Cannot export: the project " + project_file->string() + " cannot be read (" + e.what() + ")");
  }

  // Loaded as the designer loads it (shared values, older scene sizes), so the game plays as designed.
  model::LoadedProject project = model::load_project(*project_file);
  fs::path written;
  try {
    written = model::export_game({.model = &project.model,
                                  .settings = &project.settings,
                                  .dest = dest ? std::optional<fs::path>(*dest) : std::nullopt,
                                  .game_name = name});
  } catch (const std::exception& e) {
    return fail(std::string("Export failed: ") + e.what());
  }
  std::printf("Exported game to: %s\n", written.string().c_str());
  std::printf("Game data: %s\n", (written / std::string(model::EXPORT_DATA_FILE)).string().c_str());
  std::printf("Start the game with %s in that folder\n", std::string(model::EXPORT_START_SCRIPT).c_str());
  return 0;
}
