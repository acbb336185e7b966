// designer/model/shared_values.h — the designer values that belong to the designer rather than to one
// game (the 25 number containers, the RGB palette and the Move steps), kept in one file of the games
// library, "games/shared_ui.json". Every project load copies them onto the game's settings and every
// project save writes them back from the settings, so a change made in one game is what the next
// game opened shows.
//
// No operation raises: an unreadable or malformed file gives the seed values, a bad entry its normal
// form, and write failures are reported on the console and otherwise ignored.
#pragma once

#include <filesystem>

#include "common/json.h"
#include "designer/model/designer_paths.h"
#include "designer/model/editor_settings.h"

namespace morlo::model {

// The eight values of the shared file, keys in written order.
struct SharedEditorValues {
  NumberBank number_bank = NumberBank(NUMBER_BANK_SIZE, 0);
  PaletteList rgb_palette = {};
  double default_move_up = 5.0;
  double default_move_down = 5.0;
  double default_move_left = 5.0;
  double default_move_right = 5.0;
  double default_move_dy = 5.0;  // the older vertical step, written equal to the upward one
  double default_move_dx = 5.0;  // the older horizontal step, written equal to the leftward one

  Json to_json() const;
  bool operator==(const SharedEditorValues&) const = default;
};

// Where the values live and which project seeds them on a first run (only its `settings` map is
// read). The defaults follow designer_dir() at the time the record is made.
struct SharedValuesFiles {
  std::filesystem::path shared_file = games_root() / "shared_ui.json";
  std::filesystem::path seed_project = games_root() / "new_game" / "project.json";
};

// Normal forms. A bank is the first 25 entries of a list as whole numbers (fractions cut toward zero,
// numeric text parsed, anything else 0), padded with 0; a palette keeps the entries whose first three
// elements read as finite numbers; a step is the value read as a finite number, else the fallback.
NumberBank number_bank_normal_form(const Json& stored);
PaletteList palette_normal_form(const Json& stored);
double step_normal_form(const Json& stored, double fallback);

// The stored values. Without a file, the seed values are written to it first (with a "[shared]"
// line); a file that does not parse is reported and left as it is, and the seed values are used.
SharedEditorValues load_shared_ui(const SharedValuesFiles& files = {});

// Copies the stored values onto the settings: the bank and the palette, and the six Move steps.
void apply_shared_ui(EditorSettings& settings, const SharedValuesFiles& files = {});

// Writes the settings' values as the shared file (a step of 0 is written as 5). A file there that
// does not parse is moved aside first, so nothing a user could recover is overwritten.
void save_shared_ui(const EditorSettings& settings, const SharedValuesFiles& files = {});

}  // namespace morlo::model
