// designer/model/export.h — the export of a project into a game folder that runs without the designer:
// the project document, an index of its hitboxes per state, a manifest, the built player program with
// the engine's shaders and fonts, the texture files the project names, a start script and a read-me.
//
// The model library does not build the player; the program that exports (the export command, the
// designer) says where the player and the engine's files are through set_export_runtime. Every file is
// written through a temporary file renamed over its target. An export never writes into the
// designer's own folders, and refuses a destination that holds files an export did not write, so a
// mistyped folder cannot lose anyone's files.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"

namespace morlo::model {

inline constexpr int EXPORT_SCENE = 1500;
inline constexpr std::string_view EXPORT_DATA_FILE = "game_data.json";
inline constexpr std::string_view EXPORT_HITBOXES_FILE = "assets/hitboxes.json";
inline constexpr std::string_view EXPORT_MANIFEST_FILE = "assets/manifest.json";
inline constexpr std::string_view EXPORT_README_FILE = "README_GAME.txt";
inline constexpr std::string_view EXPORT_SHADER_FOLDER = "shader";
inline constexpr std::string_view EXPORT_FONTS_FOLDER = "assets/fonts";
inline constexpr std::string_view EXPORT_TEXTURES_FOLDER = "assets/textures";
#ifdef _WIN32
inline constexpr std::string_view EXPORT_PLAYER_FILE = "game_runtime.exe";
inline constexpr std::string_view EXPORT_START_SCRIPT = "run_game.cmd";
#else
inline constexpr std::string_view EXPORT_PLAYER_FILE = "game_runtime";
inline constexpr std::string_view EXPORT_START_SCRIPT = "run_game.sh";
#endif
// The SPIR-V files the engine loads; an exported folder carries every one of them.
inline constexpr std::array<std::string_view, 6> EXPORT_SHADER_FILES = {
    "vert.spv", "frag.spv", "line_vert.spv", "line_frag.spv", "text_vert.spv", "text_frag.spv"};

// Raised when an export cannot be made; nothing is written when the destination is refused.
class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the built pieces an exported folder carries are found.
struct ExportRuntime {
  std::filesystem::path player_program = {};  // the standalone player
  std::filesystem::path shader_dir = {};      // the engine's compiled shaders
  std::filesystem::path fonts_dir = {};       // the engine's fonts and their registry (copied when present)
  // The image file a texture name of the project stands for, as the designer finds and draws it
  // (the scene library knows how; the model library does not). Without one no texture is carried.
  std::function<std::optional<std::filesystem::path>(std::string_view name)> texture_file = {};
};

// Installed by the exporting program; without one, the pieces are looked for beside the running
// program as an exported or installed layout has them (player, shader/, assets/fonts/).
void set_export_runtime(ExportRuntime runtime);
ExportRuntime export_runtime();

struct ExportOptions {
  EditorModel* model = nullptr;              // the live model (also the source of the hitbox index)
  const EditorSettings* settings = nullptr;  // with the model, the document is made from both
  std::optional<std::filesystem::path> dest = std::nullopt;  // absent: chosen from the game name
  std::optional<Json> project = std::nullopt;                // a document written unchanged
  std::optional<std::string> game_name = std::nullopt;       // absent: the active game's name
};

// Writes the folder and returns its path. Throws ExportError (or the error of a failed write).
std::filesystem::path export_game(const ExportOptions& options = {});

// A game name as a folder name: runs of < > : " / \ | ? * as one "_", runs of white space as one
// space, no leading or trailing spaces and dots, at most 80 characters; "Game" when nothing is left.
std::string safe_folder_name(std::string_view game_name);

// The folder an export without a destination writes: the safe name in the user's Desktop folder when
// there is one, else beside the designer's folder; "Game_Current" beside it for an empty name.
std::filesystem::path default_export_dest(std::string_view game_name);

// {scene: 1500, states: {"Root/Child": {hitboxes: [...]}}} for every object with a hitbox or actions.
Json build_hitbox_index(const EditorModel& model);
// Every texture name the document holds: the wallpaper's, the default of new texture objects and each
// texture object's, in that order, trimmed of blanks and double quotes, each once.
std::vector<std::string> texture_names(const Json& document);

// Where a texture name lands in the exported folder, relative to it, so the player's search finds it
// there: under assets/textures/ as written when the name is a plain relative path (one that starts
// with assets/textures/ already, as written), else by its last component alone. Never a path that
// leaves assets/textures/; absent for a name without a file name.
std::optional<std::string> exported_texture_path(std::string_view name);

Json build_manifest(std::string_view game_name, const std::vector<std::string>& files);
std::string readme_text(std::string_view game_name, bool fonts_copied, bool textures_copied = false);

}  // namespace morlo::model
