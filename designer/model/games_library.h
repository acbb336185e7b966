// designer/model/games_library.h — the designer's games library: several game projects side by side
// under "games/", each in a folder named by an id made from its display name, listed in
// "games/catalog.json" with the active one. Creates, renames, switches and deletes games, loads the
// active game at start and saves it on request.
//
// Nothing is cached: every operation reads the catalog afresh. An id reaches the file system only in
// the form game_id_from_name() makes and only when the folder it names stays inside the library, so a
// hand-edited catalog cannot make the designer write or remove anything elsewhere. No operation
// raises for a damaged or missing file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "designer/model/project_files.h"

namespace morlo::model {

inline constexpr int CATALOG_VERSION = 1;
inline constexpr size_t GAME_ID_MAX_BASE = 48;  // before any clash suffix
inline constexpr std::string_view DEFAULT_GAME_ID = "default";
inline constexpr std::string_view DEFAULT_GAME_NAME = "Default";

// The catalog key that records that the older single save was taken into the library, so that the
// migration runs once and a deleted "default" game stays deleted.
inline constexpr std::string_view CATALOG_MIGRATED_KEY = "legacy_save_migrated";

struct GameEntry {
  std::string id = {};
  std::string name = {};
  bool operator==(const GameEntry&) const = default;
};

// The id a display name gives: trimmed, lower case, spaces as "_", only ASCII letters, digits, "_"
// and "-", at most 48 characters; "game" when nothing is left.
std::string game_id_from_name(std::string_view display_name);

// Whether a text is an id this library makes: a name's id, possibly with a clash suffix "_2", "_3"...
bool is_game_id(std::string_view id);

std::filesystem::path catalog_path();
// games/<id> and games/<id>/project.json, or absent when the id is not one this library makes or the
// folder would lie outside the library (a link that leads elsewhere, say).
std::optional<std::filesystem::path> game_dir(std::string_view game_id);
std::optional<std::filesystem::path> project_path(std::string_view game_id);

void ensure_games_root();

// The default catalog: version 1, active "default", one game {default, Default}.
Json default_catalog();
// The catalog, repaired: a missing file is written as the default; a file that cannot be read is
// moved aside and the catalog rebuilt from the game folders that exist; a catalog without games reads
// as the default in memory; an active id that is missing or no game id becomes the first game's.
Json load_catalog();
// Written atomically, UTF-8 unescaped, indent 2. False (reported) when it could not be written.
bool save_catalog(const Json& catalog);

// The games whose entries are maps with a valid id, names falling back to the id.
std::vector<GameEntry> list_games();
std::string active_game_id();
std::string active_game_name();
// Makes the id active, adding an entry named after it when the catalog lacks one. False for an id
// this library would not make, or when the catalog could not be saved.
bool set_active_game_id(std::string_view game_id);
// The trimmed new name, or absent when it is empty or the id is empty or not in the catalog.
std::optional<std::string> rename_game(std::string_view game_id, std::string_view new_name);

// Takes the older single save into the library as the game "default", once per library.
void migrate_legacy_save_if_needed();

struct LoadedGame {
  EditorModel model = {};
  EditorSettings settings = {};
  std::string game_id = {};
  bool loaded_ok = false;  // the game's project file was read
};

LoadedGame load_active_game();
// Whether the active game's own project was written (the older single save then mirrors it).
bool save_active_game(EditorModel& model, const EditorSettings& settings);
// The new game's id, or absent when its project cannot be written (the catalog is then unchanged).
std::optional<std::string> create_game(std::string_view display_name);

struct GameSwitch {
  bool ok = false;
  std::string message = {};  // why the switch was not made
  LoadedProject project = {};
};

// Moves to another game, saving the current one first unless told not to. When that save fails, or
// the target cannot be opened, nothing switches: the active game stays, and the caller keeps its model.
enum class SaveCurrent { Yes, No };
GameSwitch switch_game(std::string_view game_id, EditorModel& model, const EditorSettings& settings,
                       SaveCurrent save_current = SaveCurrent::Yes);

enum class AllowLast { No, Yes };
// Whether the game was removed (its entry and its folder).
bool delete_game(std::string_view game_id, AllowLast allow_last = AllowLast::No);

// A model with no states, an empty path, no selections and every naming counter at 0; settings at
// their defaults (without the shared values).
EditorModel blank_model();
EditorSettings blank_settings();

}  // namespace morlo::model
