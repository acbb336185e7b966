// designer/player/player_game.h — the standalone player's game: reading the exported project beside
// the program, and the small automation channel a test or a kiosk script drives it through (a
// command file of clicks, and a report of what the game shows).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"

namespace morlo::player {

struct GameData {
  model::EditorModel model = {};
  model::EditorSettings settings = {};
};

struct GameLoad {
  std::optional<GameData> game = std::nullopt;
  std::string error = {};  // what to tell the user when there is no game
};

// Reads game_data.json of the folder with the project readers alone (no scene migration, no shared
// values); opens the first root state when the document names none.
GameLoad load_game_data(const std::filesystem::path& folder);

// One line of a command file: "click X Y" (a scene point), "press X Y" (a window pixel, mapped as the
// mouse is) or "quit".
struct PlayerCommand {
  enum class Kind { Click, Press, Quit } kind = Kind::Quit;
  double x = 0;
  double y = 0;
};

// The commands of a command file's text; lines that are none are skipped.
std::vector<PlayerCommand> parse_commands(std::string_view text);

// Takes the command file when there is one: reads it and removes it, so every command runs once.
std::vector<PlayerCommand> take_commands(const std::filesystem::path& file);

struct PlayerStatus {
  long long frames = 0;
  long long clicks = 0;
  std::optional<std::string> last_hit = std::nullopt;
  int window_width = 0;
  int window_height = 0;
  unsigned long native_window = 0;  // the X window id on Linux
};

// {frames, clicks, last_hit, state, state_path, active_conditions, window}: what the game shows now.
Json status_report(model::EditorModel& model, const PlayerStatus& status);

}  // namespace morlo::player
