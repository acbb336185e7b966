// designer/player/player_game.cpp — loading the exported game and the player's automation channel.
#include "designer/player/player_game.h"

#include <exception>
#include <sstream>
#include <system_error>

#include "common/files.h"
#include "designer/model/project_document.h"

namespace morlo::player {

namespace fs = std::filesystem;

// A project that cannot be used comes back as text in the result, so the caller tests `game` and
// otherwise shows `error`. The loaded model is then the state the rest works on: command text
// becomes a list that the main loop runs in order against it, and the status report reads that
// model together with counters the loop keeps.
GameLoad load_game_data(const fs::path& folder) {
  const fs::path file = folder / "game_data.json";
  const JsonFileRead read = read_json_file(file);
  if (!read.exists) {
    return {.error = "Missing " + file.string() + ": export the game from the designer first (its Export button, "
                     "or the export command)."};
  }
  if (!read.ok || !read.value.is_object()) {
    return {.error = "Cannot read " + file.string() + " (" + (read.ok ? "its root is not a map" : read.error) +
                     "): export the game from the designer again."};
  }
  try {
    GameData game;
    const Json empty;
    // A part the document lacks is handed on as a default-built Json, leaving the model's readers
    // to decide what that means. The reference returned points into `read` or `empty`, which both
    // outlive the calls below.
    const auto part = [&](const char* key) -> const Json& {
      const auto it = read.value.find(key);
      return it == read.value.end() ? empty : *it;
    };
    game.model = model::model_from_dict(part("model"));
    game.settings = model::EditorSettings::from_dict(part("settings"));
    // State paths are lists of indices, so {0} is the first root. A document without states keeps
    // its empty path, since index 0 would name nothing.
    if (!game.model.states.empty() && game.model.state_path.empty()) {
      const std::vector<int> first = {0};
      game.model.select_state_path(first);
    }
    return {.game = std::move(game)};
  } catch (const std::exception& e) {
    return {.error = "Cannot read " + file.string() + " (" + e.what() + "): export the game from the designer again."};
  }
}

std::vector<PlayerCommand> parse_commands(std::string_view text) {
  std::vector<PlayerCommand> commands;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "quit") {
      commands.push_back({.kind = PlayerCommand::Kind::Quit});
      continue;
    }
    double x = 0;
    double y = 0;
    // "click 10" is dropped for want of a y, while "click 10 20 30" gives (10, 20) and ignores the
    // rest.
    if (!(words >> x >> y)) continue;
    if (verb == "click") commands.push_back({.kind = PlayerCommand::Kind::Click, .x = x, .y = y});
    if (verb == "press") commands.push_back({.kind = PlayerCommand::Kind::Press, .x = x, .y = y});
  }
  return commands;
}

std::vector<PlayerCommand> take_commands(const fs::path& file) {
  std::error_code ec;
  if (file.empty() || !fs::is_regular_file(file, ec)) return {};
  const std::optional<std::string> text = read_file(file);
  // Removed even after a failed read, which then counts as no commands.
  fs::remove(file, ec);
  return text ? parse_commands(*text) : std::vector<PlayerCommand>{};
}

Json status_report(model::EditorModel& model, const PlayerStatus& status) {
  Json report = Json::object();
  report["frames"] = status.frames;
  report["clicks"] = status.clicks;
  report["last_hit"] = status.last_hit ? Json(*status.last_hit) : Json(nullptr);
  // At the forest root no state is open, so the name is null and current() is not asked.
  report["state"] = model.at_forest_root() ? Json(nullptr) : Json(model.current().name);
  report["state_path"] = model.state_path;
  report["active_conditions"] = model.active_condition_names();
  report["window"] = Json{{"width", status.window_width},
                          {"height", status.window_height},
                          {"native", status.native_window}};
  return report;
}

}  // namespace morlo::player
