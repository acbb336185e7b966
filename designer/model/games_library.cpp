// designer/model/games_library.cpp — the games catalog, the game folders and the operations on them.
#include "designer/model/games_library.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include "common/files.h"
#include "designer/model/designer_paths.h"
#include "designer/model/model_log.h"
#include "designer/model/shared_values.h"

namespace morlo::model {

namespace fs = std::filesystem;

namespace {

void games_log(const std::string& message) { model_log("games", message); }

// The blanks are spelled out because std::isspace depends on the locale and is undefined for
// negative char values, which bytes of UTF-8 text can be.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string trimmed(std::string_view text) {
  size_t start = 0;
  size_t end = text.size();
  while (start < end && is_space(text[start])) ++start;
  while (end > start && is_space(text[end - 1])) --end;
  return std::string(text.substr(start, end - start));
}

// Without capitals no two ids can differ by case alone, which would be one folder on a file system
// that ignores case. Without dots and slashes an id cannot form a path either.
bool is_id_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The id of a catalog entry that every operation counts, or absent for one it ignores.
std::optional<std::string> entry_id(const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto it = entry.find("id");
  if (it == entry.end() || !it->is_string()) return std::nullopt;
  std::string id = it->get<std::string>();
  // An id also serves as a folder name, so an entry whose id breaks the rules is passed over and
  // not repaired.
  if (!is_game_id(id)) return std::nullopt;
  return id;
}

std::string entry_name(const Json& entry, const std::string& id) {
  const auto it = entry.find("name");
  if (it != entry.end() && it->is_string() && !it->get<std::string>().empty()) return it->get<std::string>();
  return id;
}

Json& games_of(Json& catalog) {
  // A missing or misshapen list is replaced in the catalog itself, and the result refers to that
  // list, so what a caller adds to it is in the catalog when it is saved.
  if (!catalog.contains("games") || !catalog["games"].is_array()) catalog["games"] = Json::array();
  return catalog["games"];
}

bool catalog_has_id(const Json& catalog, std::string_view id) {
  const auto it = catalog.find("games");
  if (it == catalog.end() || !it->is_array()) return false;
  // Entries of another shape are stepped over and do not end the search, so one damaged entry
  // cannot hide a game that is listed after it.
  for (const Json& entry : *it) {
    if (entry.is_object() && entry.contains("id") && entry["id"].is_string() && entry["id"].get<std::string>() == id) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> first_counted_id(const Json& catalog) {
  const auto it = catalog.find("games");
  if (it == catalog.end() || !it->is_array()) return std::nullopt;
  for (const Json& entry : *it) {
    if (auto id = entry_id(entry)) return id;
  }
  return std::nullopt;
}

Json new_entry(std::string_view id, std::string_view name) {
  Json entry = Json::object();
  entry["id"] = std::string(id);
  entry["name"] = std::string(name);
  return entry;
}

// A catalog made from the game folders on disk (each a valid id holding a project), for a catalog
// file that could not be read. The library was in use, so its older save was taken in already.
Json catalog_from_folders() {
  std::vector<std::string> ids;
  std::error_code ec;
  for (fs::directory_iterator it(games_root(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The second test drops folders that are links leading out of the library, so rebuilding the
    // catalog does not take in a project from elsewhere.
    if (!is_game_id(name) || !game_dir(name)) continue;
    std::error_code file_ec;
    if (fs::is_regular_file(it->path() / "project.json", file_ec)) ids.push_back(name);
  }
  // A directory iterator has no fixed order; sorting makes the rebuilt catalog, and the game that
  // becomes active, the same on each run.
  std::sort(ids.begin(), ids.end());
  Json catalog = default_catalog();
  if (!ids.empty()) {
    Json games = Json::array();
    // The display names were only in the catalog that was lost, so each game shows its id as its
    // name, apart from the default game, whose name is known.
    for (const std::string& id : ids) games.push_back(new_entry(id, id == DEFAULT_GAME_ID ? DEFAULT_GAME_NAME : id));
    catalog["games"] = std::move(games);
    // The default game becomes active when its folder is there, else the first in sort order:
    // folders maze and arena make arena active. With no folders at all, the default catalog stays
    // as it was made above.
    const bool has_default = std::find(ids.begin(), ids.end(), DEFAULT_GAME_ID) != ids.end();
    catalog["active"] = has_default ? std::string(DEFAULT_GAME_ID) : ids.front();
  }
  // The marker keeps migrate_legacy_save_if_needed from copying the older save into a library that
  // had already been in use.
  catalog[std::string(CATALOG_MIGRATED_KEY)] = true;
  return catalog;
}

// A blank game with the shared values, saved as the project at `path`.
bool save_blank_game(const fs::path& path) {
  EditorModel model = blank_model();
  EditorSettings settings = blank_settings();
  // The shared values go in before the save, so the file of the new game already holds them when
  // it is first loaded.
  apply_shared_ui(settings);
  return try_save(model, settings, path);
}

// Copies a file keeping its modification time; the error text on failure.
std::optional<std::string> copy_keeping_time(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) return ec.message();
  const auto when = fs::last_write_time(from, ec);
  // Only a failed copy is reported. When just the time cannot be carried over, the content is
  // complete and the copy counts as done.
  if (!ec) fs::last_write_time(to, when, ec);
  return std::nullopt;
}

}  // namespace

// ---- ids and paths ------------------------------------------------------------------------------

std::string game_id_from_name(std::string_view display_name) {
  // Trimming comes first so that blanks at the ends do not turn into underscores: " My Game! 2 "
  // becomes my_game_2, with the exclamation mark dropped.
  std::string name = trimmed(display_name.empty() ? std::string_view("game") : display_name);
  std::string id;
  for (char c : name) {
    // Only ASCII letters are lowered, and bytes of other characters fail is_id_char and vanish, so
    // a name written entirely in another script ends as "game". Different names can give one id;
    // create_game settles that with a suffix.
    char lowered = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lowered == ' ') lowered = '_';
    if (is_id_char(lowered)) id += lowered;
    if (id.size() == GAME_ID_MAX_BASE) break;
  }
  return id.empty() ? std::string("game") : id;
}

bool is_game_id(std::string_view id) {
  if (id.empty() || !std::all_of(id.begin(), id.end(), is_id_char)) return false;
  if (id.size() <= GAME_ID_MAX_BASE) return true;
  // Longer ids are a full-length base with a clash suffix "_n", n from 2 up.
  const size_t cut = id.rfind('_');
  // This part concerns only ids longer than GAME_ID_MAX_BASE. The text before the last underscore
  // must be there and must itself fit the limit, so a long id without a suffix is refused.
  if (cut == std::string_view::npos || cut == 0 || cut > GAME_ID_MAX_BASE) return false;
  const std::string_view digits = id.substr(cut + 1);
  // The suffix has to be written the way create_game writes it, so _02 is refused. Nine digits at
  // most also keeps the number within a 32-bit int.
  if (digits.empty() || digits.size() > 9 || digits.front() == '0') return false;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return digits != "1";
}

fs::path catalog_path() { return games_root() / "catalog.json"; }

std::optional<fs::path> game_dir(std::string_view game_id) {
  // The spelling is checked before the id touches a path, so nothing with a separator or dots is
  // ever joined to the root.
  if (!is_game_id(game_id)) return std::nullopt;
  const fs::path dir = games_root() / std::string(game_id);
  std::error_code ec;
  // Both paths are resolved through links and the folder must be a direct child of the root, so a
  // game folder that links elsewhere is refused. A folder that does not exist passes, because
  // weakly_canonical keeps missing parts; callers must still test or create it.
  const fs::path root_real = fs::weakly_canonical(games_root(), ec);
  if (ec) return std::nullopt;
  const fs::path dir_real = fs::weakly_canonical(dir, ec);
  if (ec || dir_real.parent_path() != root_real) return std::nullopt;
  return dir;
}

std::optional<fs::path> project_path(std::string_view game_id) {
  const auto dir = game_dir(game_id);
  if (!dir) return std::nullopt;
  const fs::path file = *dir / "project.json";
  // The file itself may not be a link out of the library either.
  std::error_code ec;
  // A link is accepted only when its target lies directly in the same game folder. A file that
  // does not exist is no link, so its path is returned and create_game can write there.
  if (fs::is_symlink(file, ec)) {
    const fs::path real = fs::weakly_canonical(file, ec);
    if (ec || real.parent_path() != fs::weakly_canonical(*dir, ec)) return std::nullopt;
  }
  return file;
}

void ensure_games_root() {
  std::error_code ec;
  fs::create_directories(games_root(), ec);
  // The failure is only logged; whatever needs the folder next then reports its own error.
  if (ec) games_log("Could not create " + games_root().string() + ": " + ec.message());
}

// ---- the catalog --------------------------------------------------------------------------------

Json default_catalog() {
  // The default carries no migration marker, so a library that starts with it still takes in the
  // older single save on the first load_active_game.
  Json catalog = Json::object();
  catalog["version"] = CATALOG_VERSION;
  catalog["active"] = std::string(DEFAULT_GAME_ID);
  catalog["games"] = Json::array({new_entry(DEFAULT_GAME_ID, DEFAULT_GAME_NAME)});
  return catalog;
}

Json load_catalog() {
  ensure_games_root();
  const fs::path path = catalog_path();
  JsonFileRead read = read_json_file(path);
  // Only a file that is not there leads to a fresh default. One that exists but cannot be read
  // takes the next branch, which never replaces it with a bare default while game folders are on
  // disk.
  if (!read.exists) {
    Json catalog = default_catalog();
    save_catalog(catalog);
    return catalog;
  }
  if (!read.ok || !read.value.is_object()) {
    const std::string why = read.ok ? std::string("its root is not a map") : read.error;
    games_log("catalog.json could not be read (" + why + ")");
    // The move has to come before the save below, which would otherwise overwrite the only copy of
    // the unreadable catalog.
    if (const auto aside = move_aside(path)) {
      games_log("Moved the unreadable catalog aside to " + aside->string());
    } else {
      // Without a copy kept, the file stays as it is and the rebuilt catalog lives in memory only.
      games_log("Could not move the unreadable catalog aside; it is left as it is");
      return catalog_from_folders();
    }
    Json catalog = catalog_from_folders();
    save_catalog(catalog);
    return catalog;
  }

  Json catalog = std::move(read.value);
  const auto games = catalog.find("games");
  if (games == catalog.end() || !games->is_array() || games->empty()) {
    // Read as the default; keys of the file other than the games and the active id are kept.
    Json fallback = default_catalog();
    catalog["games"] = fallback["games"];
    catalog["active"] = fallback["active"];
  }
  // From here on "games" is a list that is not empty and "active" is a string with a valid id. The
  // callers rely on this when they index both keys without testing. The active id need not be
  // listed, though.
  const auto active = catalog.find("active");
  const bool active_ok = active != catalog.end() && active->is_string() && is_game_id(active->get<std::string>());
  if (!active_ok) catalog["active"] = first_counted_id(catalog).value_or(std::string(DEFAULT_GAME_ID));
  return catalog;
}

bool save_catalog(const Json& catalog) {
  try {
    write_json_atomic(catalog_path(), catalog, 2);
    return true;
  } catch (const std::exception& e) {
    games_log("Could not save catalog.json: " + std::string(e.what()));
    return false;
  }
}

std::vector<GameEntry> list_games() {
  const Json catalog = load_catalog();
  std::vector<GameEntry> games;
  for (const Json& entry : catalog["games"]) {
    // Entries without a valid id are left out of the result, but this does not remove them from
    // the catalog file.
    if (auto id = entry_id(entry)) games.push_back({.id = *id, .name = entry_name(entry, *id)});
  }
  return games;
}

std::string active_game_id() {
  const Json catalog = load_catalog();
  return catalog["active"].get<std::string>();
}

std::string active_game_name() {
  const Json catalog = load_catalog();
  const std::string id = catalog["active"].get<std::string>();
  for (const Json& entry : catalog["games"]) {
    // An entry without a valid id gives an empty optional, which never equals the active id, so
    // ignored entries cannot supply the name. If no entry matches, the id itself is returned.
    if (entry_id(entry) == id) return entry_name(entry, id);
  }
  return id;
}

bool set_active_game_id(std::string_view game_id) {
  // This tests the form of the id and the place of its folder, not whether a project exists there.
  // An id the catalog does not list is added below, with the id as its name.
  if (!game_dir(game_id)) return false;
  Json catalog = load_catalog();
  if (!catalog_has_id(catalog, game_id)) games_of(catalog).push_back(new_entry(game_id, game_id));
  catalog["active"] = std::string(game_id);
  return save_catalog(catalog);
}

std::optional<std::string> rename_game(std::string_view game_id, std::string_view new_name) {
  const std::string name = trimmed(new_name);
  if (name.empty() || game_id.empty()) return std::nullopt;
  Json catalog = load_catalog();
  for (Json& entry : games_of(catalog)) {
    if (entry_id(entry) == game_id) {
      // Only the displayed name changes; the id and with it the folder stay, so paths to the
      // project remain valid after a rename.
      entry["name"] = name;
      if (!save_catalog(catalog)) return std::nullopt;
      games_log("Renamed '" + std::string(game_id) + "' → '" + name + "'");
      return name;
    }
  }
  return std::nullopt;
}

// ---- the older single save ----------------------------------------------------------------------

void migrate_legacy_save_if_needed() {
  Json catalog = load_catalog();
  const auto marker = catalog.find(CATALOG_MIGRATED_KEY);
  if (marker != catalog.end() && marker->is_boolean() && marker->get<bool>()) return;

  const auto default_dir = game_dir(DEFAULT_GAME_ID);
  // The marker is not set on this way out, so the migration is tried again at the next start, once
  // the folder may be back in place.
  if (!default_dir) {
    games_log("The folder of '" + std::string(DEFAULT_GAME_ID) + "' lies outside the library; nothing migrated");
    return;
  }
  const fs::path dir = *default_dir;
  const fs::path target = dir / "project.json";
  std::error_code ec;
  // A project that is already in the default folder is never overwritten by the older save; in
  // that case only the marker is written.
  if (!fs::exists(target, ec)) {
    fs::create_directories(dir, ec);
    const fs::path legacy = default_save_path();
    if (fs::is_regular_file(legacy, ec)) {
      if (const auto error = copy_keeping_time(legacy, target)) {
        games_log("Could not migrate " + legacy.filename().string() + ": " + *error);
      } else {
        games_log("Migrated " + legacy.filename().string() + " → " + target.string());
      }
    }
    if (!catalog_has_id(catalog, DEFAULT_GAME_ID)) {
      Json& games = games_of(catalog);
      // The default game goes to the front, which matters because load_catalog and delete_game
      // fall back to the first game of the list.
      games.insert(games.begin(), new_entry(DEFAULT_GAME_ID, DEFAULT_GAME_NAME));
    }
    if (!catalog.contains("active") || !catalog["active"].is_string()) catalog["active"] = std::string(DEFAULT_GAME_ID);
  }
  catalog[std::string(CATALOG_MIGRATED_KEY)] = true;
  save_catalog(catalog);
}

// ---- loading, saving, creating, switching -------------------------------------------------------

LoadedGame load_active_game() {
  // The migration must run before the active id is read and the project is looked for, because it
  // can change the catalog and create the very file that is loaded below.
  migrate_legacy_save_if_needed();
  const std::string id = active_game_id();
  LoadedGame game{.game_id = id};
  const auto path = project_path(id);
  std::error_code ec;
  if (path && fs::is_regular_file(*path, ec)) {
    LoadedProject project = load_project(*path);
    game.model = std::move(project.model);
    game.settings = std::move(project.settings);
    game.loaded_ok = project.loaded_ok;
    return game;
  }
  game.model = blank_model();
  game.settings = blank_settings();
  apply_shared_ui(game.settings);
  // When the id leads to no allowed path, the blank game is returned but not saved. Otherwise it
  // is written at once, so the next load finds a file.
  if (path) {
    fs::create_directories(path->parent_path(), ec);
    try_save(game.model, game.settings, *path);
  }
  return game;
}

bool save_active_game(EditorModel& model, const EditorSettings& settings) {
  // The target comes from the catalog, not from the model passed in. The save therefore has to
  // happen before another game is made active, or the model would be written over that game's
  // project.
  const auto path = project_path(active_game_id());
  if (!path) return false;
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  if (!try_save(model, settings, *path)) return false;
  // The second copy keeps the default save path current, which project_document in the export
  // reads when it is given neither a document nor a model. Its failure does not change the result,
  // as the game's own file is already written.
  try_save(model, settings, default_save_path());
  return true;
}

std::optional<std::string> create_game(std::string_view display_name) {
  std::string name = trimmed(display_name);
  if (name.empty()) name = "New Game";
  const std::string base = game_id_from_name(name);
  Json catalog = load_catalog();

  const auto taken = [&](const std::string& id) {
    std::error_code ec;
    // The disk is asked as well as the catalog, since a folder can remain without an entry. The
    // link test is separate because fs::exists follows links and answers false for one whose
    // target is gone.
    return catalog_has_id(catalog, id) || fs::exists(games_root() / id, ec) || fs::is_symlink(games_root() / id, ec);
  };
  std::string id = base;
  // Counting starts at 2: with maze and maze_2 taken, the new id is maze_3. is_game_id accepts
  // exactly this form of suffix on a full-length base.
  for (int n = 2; taken(id); ++n) id = base + "_" + std::to_string(n);

  const auto path = project_path(id);
  if (!path) return std::nullopt;
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  // The project is written before the catalog learns of the game, so a failed write leaves no
  // entry that points to nothing.
  if (!save_blank_game(*path)) return std::nullopt;

  games_of(catalog).push_back(new_entry(id, name));
  catalog["active"] = id;
  save_catalog(catalog);
  games_log("Created blank game '" + name + "' (" + id + ")");
  return id;
}

GameSwitch switch_game(std::string_view game_id, EditorModel& model, const EditorSettings& settings,
                       SaveCurrent save_current) {
  const std::string id(game_id);
  const auto path = project_path(id);
  if (!path) return {.message = "'" + id + "' is not a game of the library"};
  // The save runs while the old game is still the active one in the catalog, because
  // save_active_game takes its target from there. If it fails, nothing has been switched and the
  // edits are still in the model.
  if (save_current == SaveCurrent::Yes && !save_active_game(model, settings)) {
    return {.message = "The current game could not be saved; staying on it"};
  }

  GameSwitch result{.ok = true};
  std::error_code ec;
  if (!fs::is_regular_file(*path, ec)) {
    fs::create_directories(path->parent_path(), ec);
    result.project.model = blank_model();
    result.project.settings = blank_settings();
    apply_shared_ui(result.project.settings);
    if (!try_save(result.project.model, result.project.settings, *path)) {
      return {.message = "The game '" + id + "' could not be written"};
    }
    // The switch itself succeeded, so ok stays true; this flag tells the caller that the project
    // is a new blank one and was not read from a file.
    result.project.loaded_ok = false;
  } else {
    result.project = load_project(*path);
  }
  // The active id changes last, after the project has been loaded or written, so an early failure
  // leaves the catalog on the game that was open.
  if (!set_active_game_id(id)) return {.message = "The catalog could not be saved"};
  return result;
}

bool delete_game(std::string_view game_id, AllowLast allow_last) {
  const std::string id = trimmed(game_id);
  if (id.empty()) return false;
  Json catalog = load_catalog();

  // Only entries with a valid id count, both for the limit of one game and for the list written
  // back. Entries the other operations ignore therefore disappear from the catalog with the next
  // deletion.
  std::vector<Json> counted;
  for (const Json& entry : catalog["games"]) {
    if (entry_id(entry)) counted.push_back(entry);
  }
  if (allow_last == AllowLast::No && counted.size() <= 1) {
    games_log("refuse delete — need at least one game");
    return false;
  }
  const auto found = std::find_if(counted.begin(), counted.end(), [&](const Json& e) { return entry_id(e) == id; });
  if (found == counted.end()) return false;
  // The folder is checked before the catalog is touched, so a refusal here leaves the entry as it
  // was.
  const auto dir = game_dir(id);
  if (!dir) {
    games_log("refuse delete — the folder of '" + id + "' lies outside the library");
    return false;
  }

  counted.erase(found);
  Json games = Json::array();
  for (Json& entry : counted) games.push_back(std::move(entry));
  const bool was_active = catalog["active"].get<std::string>() == id;
  // The first remaining game takes over; its id can be read without a test because every entry in
  // the list passed entry_id above. When none remain, the default id is set, and load_catalog
  // reads the empty list as the default catalog.
  if (was_active) catalog["active"] = games.empty() ? std::string(DEFAULT_GAME_ID) : *entry_id(games.front());
  catalog["games"] = std::move(games);
  save_catalog(catalog);

  std::error_code ec;
  // The link test also catches a link whose target is gone, which fs::exists does not see.
  // remove_all deletes a link itself and not what it points to.
  if (fs::exists(*dir, ec) || fs::is_symlink(*dir, ec)) {
    fs::remove_all(*dir, ec);
    if (ec) {
      // The entry is already gone from the catalog at this point, so the game stays out of the
      // list. What remains on disk keeps its id taken for create_game.
      games_log("Could not remove " + dir->string() + ": " + ec.message());
      return false;
    }
    games_log("Deleted '" + id + "'");
  }
  return true;
}

// ---- blanks -------------------------------------------------------------------------------------

EditorModel blank_model() {
  EditorModel model;
  model.states.clear();
  model.state_path.clear();
  // With no states there is no valid index, and -1 stands for that; an index of 0 would point past
  // the end of the empty list.
  model.current_state_index = -1;
  model.global_variables.clear();
  model.selected_condition.reset();
  model.selected_variable.reset();
  model.selected_object.reset();
  model.selected_hitbox.reset();
  // Each kind is set to zero by name, so the blank game does not depend on what a newly made
  // EditorModel has in its counters.
  for (std::string_view kind : {"state", "condition", "variable", "object", "textbox", "line", "tri", "rect"}) {
    model.counters.set(kind, 0);
  }
  return model;
}

EditorSettings blank_settings() { return EditorSettings{}; }

}  // namespace morlo::model
